// The PDF engine's writer and the file it is made in, below the component: a
// file past 10^10 bytes that qpdf, poppler and mupdf read without repair (made
// sparse, so that it takes no disk), a write that fails once ending the writing
// though later writes would succeed, pictures coded on the writer's worker read
// back whole under every coding, and a directory not flushed to disk after the
// file took its name told, the file written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/pdf/engine/outputfile.h"
#include "platform/pdf/engine/pdfdocument.h"
#include "platform/pdf/engine/pdfwriter.h"
#include "tests/pdf/mupdfreader.h"
#include "tests/support/tempdir.h"

namespace {

// While set, fsync fails for directories (the engine's objects are linked here
// with --wrap=fsync).
bool FailDirectorySync = false;

}  // namespace

extern "C" int __real_fsync(int Descriptor);
extern "C" int __wrap_fsync(int Descriptor)
{
    struct stat status { };
    if (FailDirectorySync && ::fstat(Descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EIO;
        return -1;
    }
    return __real_fsync(Descriptor);
}

namespace {

// A new file written through an unbuffered stream whose writes the test
// steers: bytes of Gap leave a hole (the file sparse), and the write numbered
// FailAt (from 0) fails, those after it succeeding again.
class TSteeredFile {
public:
    std::string Gap;
    int Writes = 0;
    int FailAt = -1;

    explicit TSteeredFile(const std::string& Path)
        : FDescriptor(::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {
        const cookie_io_functions_t io {nullptr, &TSteeredFile::Write, nullptr, nullptr};
        FStream = ::fopencookie(this, "w", io);
        std::setvbuf(FStream, nullptr, _IONBF, 0);
    }
    ~TSteeredFile() { Close(); }
    bool IsOpen() const { return FDescriptor >= 0; }
    std::FILE* Stream() const { return FStream; }
    void Close()
    {
        if (FStream)
            std::fclose(FStream);
        if (FDescriptor >= 0)
            ::close(FDescriptor);
        FStream = nullptr;
        FDescriptor = -1;
    }

private:
    static ssize_t Write(void* Cookie, const char* Data, size_t Size)
    {
        auto* file = static_cast<TSteeredFile*>(Cookie);
        if (file->Writes++ == file->FailAt) {
            errno = ENOSPC;
            return -1;
        }
        if (Data >= file->Gap.data() && Data + Size <= file->Gap.data() + file->Gap.size())
            return ::lseek(file->FDescriptor, static_cast<off_t>(Size), SEEK_CUR) < 0
                           ? -1
                           : static_cast<ssize_t>(Size);
        return ::write(file->FDescriptor, Data, Size);
    }

    int FDescriptor;
    std::FILE* FStream = nullptr;
};

std::string Reference(int Number) { return std::to_string(Number) + " 0 R"; }

// What a reader says of a file, its warnings included.
std::string Said(const std::string& Command, const std::string& Pdf)
{
    return poppler::Run(Command + " " + poppler::Quoted(Pdf), true);
}

TEST(PdfWriterTest, AFilePastTenBillionBytesIsReadWithoutRepair)
{
    TempDir dir("pdfwriter");
    const std::string pdf = dir / "far.pdf";
    TSteeredFile steered(pdf);
    ASSERT_TRUE(steered.IsOpen());
    steered.Gap.assign(64 << 20, '\0');
    {
        TPdfWriter writer(steered.Stream(), {}, nullptr);
        const int tree = writer.Reserve(), page = writer.Reserve(), content = writer.Reserve();
        const int font = writer.Reserve(), catalogue = writer.Reserve(), info = writer.Reserve();
        const int thumbnail = writer.Reserve(), unused = writer.Reserve(), far = writer.Reserve();
        writer.Object(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        // Past 10^10 bytes of a stream nothing refers to, which no reader reads.
        const int64_t gaps = 10'000'000'000 / static_cast<int64_t>(steered.Gap.size()) + 1;
        writer.Begin(far);
        writer.Append("<< /Length " + std::to_string(gaps * static_cast<int64_t>(steered.Gap.size())) +
                      " >>\nstream\n");
        for (int64_t i = 0; i < gaps; ++i)
            writer.Append(steered.Gap);
        writer.Append("\nendstream");
        writer.End();
        writer.Stream(content, "", "BT /F1 24 Tf 72 700 Td (FAR INTO THE FILE) Tj ET");
        writer.Object(page, "<< /Type /Page /Parent " + Reference(tree) +
                                    " /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + Reference(font) +
                                    " >> >> /Contents " + Reference(content) + " /Thumb " +
                                    Reference(thumbnail) + " >>");
        writer.Object(tree, "<< /Type /Pages /Count 1 /Kids [" + Reference(page) + "] >>");
        writer.Object(catalogue, "<< /Type /Catalog /Pages " + Reference(tree) + " >>");
        writer.Object(info, "<< /Title (Far) >>");
        // Written last before the cross-reference stream, as thumbnails are.
        writer.Stream(thumbnail, "/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                      std::string("\x20\xE0", 2));
        writer.Finish(catalogue, info);
        ASSERT_EQ(unused, 8);
    }
    steered.Close();
    struct stat status { };
    ASSERT_EQ(::stat(pdf.c_str(), &status), 0);
    EXPECT_GT(status.st_size, 10'000'000'000);
    EXPECT_LT(status.st_blocks * 512, 1 << 20);  // the gap takes no disk

    // qpdf: no warning; offsets of eleven digits.
    const std::string checked = Said("qpdf --check", pdf);
    EXPECT_NE(checked.find("No syntax or stream encoding errors found"), std::string::npos) << checked;
    EXPECT_EQ(checked.find("WARNING"), std::string::npos) << checked;
    const std::string xref = Said("qpdf --show-xref", pdf);
    EXPECT_TRUE(std::regex_search(xref, std::regex("\\b7/0: uncompressed; offset = 1\\d{10}\\n"))) << xref;
    EXPECT_EQ(Said("qpdf --show-object=7 --filtered-stream-data", pdf), std::string("\x20\xE0", 2));
    // poppler and mupdf: the text, and not a word of warning; the number left
    // unused in the free list.
    const std::string text = Said("pdftotext", pdf + "' '-");
    EXPECT_NE(text.find("FAR INTO THE FILE"), std::string::npos) << text;
    EXPECT_FALSE(mupdf::Complains(text)) << text;
    const std::string said = mupdf::Said(pdf);
    EXPECT_NE(said.find("Pages: 1"), std::string::npos) << said;
    EXPECT_NE(said.find("FAR INTO THE FILE"), std::string::npos) << said;
    EXPECT_FALSE(mupdf::Complains(said)) << said;
    EXPECT_TRUE(mupdf::FreeListWhole(pdf));
    EXPECT_NE(poppler::Run("mutool show " + poppler::Quoted(pdf) + " xref").find("00008: 0000000000 00000 f"),
              std::string::npos);  // the number left unused, last in the list
}

TEST(PdfWriterTest, AWriteThatFailsOnceEndsTheWriting)
{
    TempDir dir("pdfwriter");
    const std::string pdf = dir / "failed.pdf";
    TSteeredFile steered(pdf);
    ASSERT_TRUE(steered.IsOpen());
    {
        TPdfWriter writer(steered.Stream(), {}, nullptr);
        const int first = writer.Reserve(), second = writer.Reserve(), third = writer.Reserve();
        writer.Object(first, "(FIRST)");
        // The second object's body is not written; the file could take more.
        steered.FailAt = steered.Writes + 1;
        EXPECT_THROW(writer.Object(second, "(SECOND)"), std::runtime_error);
        EXPECT_THROW(writer.Object(third, "(THIRD)"), std::runtime_error);
        EXPECT_THROW(writer.Finish(first, first), std::runtime_error);
    }
    steered.Close();
    const std::string written = dir.Read("failed.pdf");
    EXPECT_NE(written.find("(FIRST)"), std::string::npos);
    EXPECT_EQ(written.find("THIRD"), std::string::npos);
    EXPECT_EQ(written.find("startxref"), std::string::npos);
}

TEST(PdfWriterTest, PicturesCodedWhileTheDocumentGoesOnAreWrittenWholeUnderEveryCoding)
{
    // More pictures than are kept pending, among other objects; under each
    // coding each picture's samples read back as given, and a write that fails
    // while pictures are pending fails the document.
    struct TCase {
        int Compress, Encode;
    };
    for (const TCase coding : {TCase {1, 0}, TCase {2, 0}, TCase {0, 1}, TCase {1, 2}, TCase {2, 1}}) {
        for (const bool failing : {false, true}) {
            SCOPED_TRACE(std::to_string(coding.Compress) + " " + std::to_string(coding.Encode) +
                         (failing ? " failing" : ""));
            TempDir dir("pdfwriter");
            const std::string pdf = dir / "pictures.pdf";
            TSteeredFile steered(pdf);
            ASSERT_TRUE(steered.IsOpen());
            std::vector<std::pair<int, std::string>> pictures;
            bool failed = false;
            try {
                TPdfWriter writer(steered.Stream(), {.Compress = coding.Compress, .Encode = coding.Encode},
                                  nullptr);
                const int tree = writer.Reserve(), catalogue = writer.Reserve(), info = writer.Reserve();
                std::string kids;
                for (int n = 0; n < 12; ++n) {
                    std::string samples(3 * 40 * 30, '\xFF');
                    for (size_t at = static_cast<size_t>(n); at < samples.size(); at += 97)
                        samples[at] = static_cast<char>(at * 7 + static_cast<size_t>(n));
                    const int picture = writer.Reserve(), content = writer.Reserve(), page = writer.Reserve();
                    writer.Stream(
                            picture,
                            "/Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace /DeviceRGB "
                            "/BitsPerComponent 8",
                            samples, {}, true);
                    pictures.emplace_back(picture, samples);
                    writer.Stream(content, "", "q 400 0 0 300 100 400 cm /Im Do Q");
                    writer.Object(page, "<< /Type /Page /Parent " + Reference(tree) +
                                                " /MediaBox [0 0 612 792] /Resources << /XObject << /Im " +
                                                Reference(picture) + " >> >> /Contents " +
                                                Reference(content) + " >>");
                    kids += " " + Reference(page);
                }
                writer.Object(tree, "<< /Type /Pages /Count 12 /Kids [" + kids + " ] >>");
                writer.Object(catalogue, "<< /Type /Catalog /Pages " + Reference(tree) + " >>");
                if (failing)
                    steered.FailAt = steered.Writes;  // the next write, pictures still pending
                writer.Object(info, "<< /Title (Pictures) >>");
                writer.Finish(catalogue, info);
            } catch (const std::runtime_error&) {
                failed = true;
            }
            steered.Close();
            EXPECT_EQ(failed, failing);
            if (failing) {
                EXPECT_EQ(dir.Read("pictures.pdf").find("startxref"), std::string::npos);
                continue;
            }
            const std::string checked = Said("qpdf --check", pdf);
            EXPECT_NE(checked.find("No syntax or stream encoding errors found"), std::string::npos)
                    << checked;
            EXPECT_EQ(checked.find("WARNING"), std::string::npos) << checked;
            for (const auto& [number, samples] : pictures)
                EXPECT_EQ(
                        Said("qpdf --show-object=" + std::to_string(number) + " --filtered-stream-data", pdf),
                        samples)
                        << number;
            EXPECT_FALSE(mupdf::Complains(mupdf::Said(pdf)));
        }
    }
}

TEST(PdfWriterTest, ADirectoryNotFlushedToDiskIsToldWithTheFileInItsPlace)
{
    TempDir dir("pdfwriter");
    const std::string target = dir / "target.PDF";
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails);
        std::string problem;
        const std::unique_ptr<TPendingFile> pending = TPendingFile::Beside(target, problem);
        ASSERT_TRUE(pending) << problem;
        ASSERT_EQ(::write(pending->Descriptor(), "%PDF-1.7\n", 9), 9);
        FailDirectorySync = fails;
        const TPendingFile::TCommitted committed = pending->Commit();
        FailDirectorySync = false;
        EXPECT_EQ(committed.Failure, "");
        EXPECT_EQ(committed.Unsynced, fails ? std::strerror(EIO) : "");
        EXPECT_EQ(dir.Read("target.PDF"), "%PDF-1.7\n");  // its name taken all the same
    }
}

// The engine's messages, as the component's callback gets them.
void Collect(void* Messages, int32_t Message, intptr_t Number, void* Text)
{
    if (Message == 1)
        static_cast<std::vector<std::pair<int, std::string>>*>(Messages)->emplace_back(
                static_cast<int>(Number), static_cast<const char*>(Text));
}

TEST(PdfWriterTest, AFileWrittenWhoseFolderIsNotFlushedIsWrittenWithAWarning)
{
    // A document's file takes its target's place, or a copy of it takes another
    // name's, and then the directory's flush fails: written (0, as the component
    // takes for success), told as written, and the file whole for qpdf.
    TempDir dir("pdfwriter");
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "copied to another name" : "where it was made");
        std::vector<std::pair<int, std::string>> messages;
        const std::string target = dir / "made.PDF";
        const std::string written = elsewhere ? dir / "copy.PDF" : target;
        TPdfDocument document(&Collect, &messages);
        ASSERT_EQ(document.Action(PXPDF_BEGINDOC, 0, const_cast<char*>(target.c_str())), 0);
        TPXPDF_InitRec page {};
        page.Width = 12240;
        page.Height = 15840;
        page.ResolutionX = page.ResolutionY = 1440;
        document.StartPage(page);
        document.Action(PXPDF_NEWPAGE, 0, nullptr);
        document.Action(PXPDF_ENDPAGE, 0, nullptr);
        ASSERT_EQ(document.Action(PXPDF_ENDDOC, 0, nullptr), 0);
        FailDirectorySync = true;
        const int64_t result = document.Action(PXPDF_WRITEFILE, 0, const_cast<char*>(written.c_str()));
        FailDirectorySync = false;
        document.Action(PXPDF_RELEASEDOC, 0, nullptr);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, 0);
        EXPECT_EQ(messages[0].second,
                  "Written " + written + ", but its folder could not be synced: " + std::strerror(EIO));
        const std::string checked = Said("qpdf --check", written);
        EXPECT_NE(checked.find("No syntax or stream encoding errors found"), std::string::npos) << checked;
    }
}

}  // namespace

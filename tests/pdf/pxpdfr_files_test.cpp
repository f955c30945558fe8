// Where the PDF export component's file goes, each file read back by qpdf and
// poppler: a name's UTF-8 spelling is the file's name and what the desktop's
// opener is given (a stand-in xdg-open on the PATH records it), names up to the system's
// limit, a relative name taken where BeginDoc found it, scratch files without
// names where TMPDIR says, and a run killed while it writes leaving nothing
// that the next run on that target does not remove.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/pdf/pxpdfr2.h"
#include "platform/rtl/fileops.h"
#include "platform/vcl/graphics/metafile.h"
#include "platform/vcl/qt/qapp.h"
#include "tests/pdf/pdfreaders.h"
#include "tests/support/popplerreader.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::unique_ptr<TMetafile> CaptionMetafile(const String& Caption)
{
    auto metafile = std::make_unique<TMetafile>();
    metafile->SetWidth(2550);
    metafile->SetHeight(3300);
    TMetafileCanvas canvas(metafile.get());
    canvas.Font()->SetName("Liberation Sans");
    canvas.Font()->SetSize(36);
    canvas.TextOut(300, 300, Caption);
    return metafile;
}

// Pages pages saying Caption to Name; false when the component set its error flag.
bool WritePdf(const String& Name, const String& Caption, int Pages = 1, bool AutoLaunch = false,
              std::vector<String>* Messages = nullptr)
{
    TPXPDFPrinter* pdf = new TPXPDFPrinter(nullptr);
    if (Messages)
        pdf->OnError = [Messages](TObject*, int, const String& Text) { Messages->push_back(Text); };
    pdf->SetFilename(Name);
    pdf->SetAutoLaunch(AutoLaunch);
    pdf->BeginDoc();
    const auto caption = CaptionMetafile(Caption);
    for (int page = 0; page < Pages && !pdf->Error(); ++page) {
        pdf->StartPage(12240, 15840, 1440, 1440, 0);
        pdf->DrawMetafile(0, 0, caption.get());
        pdf->EndPage();
    }
    pdf->EndDoc();
    const bool written = !pdf->Error();
    pdf->Free();
    return written;
}

// The names in Dir, hidden ones included.
std::vector<std::string> Entries(const std::string& Dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string PercentDecoded(const std::string& Text)
{
    std::string out;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '%' && i + 2 < Text.size()) {
            out += static_cast<char>(std::stoi(Text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += Text[i];
        }
    }
    return out;
}

class PdfFilesTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQApplication(); }
    TempDir Dir;
};

TEST_F(PdfFilesTest, ANamesUtf8SpellingIsTheFilesNameAndWhatTheOpenerIsGiven)
{
    // A stand-in for the desktop's opener, first on the PATH, writes down the
    // bytes of its argument.
    TempDir opener;
    const std::string bin = opener / "bin";
    const std::string said = opener / "said";
    opener.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + said + ".part' && mv '" + said +
                                         ".part' '" + said + "'\n");
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    // The component is given the program's Windows-1252 text; the file and the
    // opener get the UTF-8 name the desktop shows.
    const struct {
        const char* what;
        String given;
        std::string onDisk;
    } cases[] = {
            {"plain", "Copy B 12-15-2008.PDF", "Copy B 12-15-2008.PDF"},
            {"Windows-1252 accents and the euro", "J\xFCrgen \x80 M\xFCller.PDF",
             "J\xC3\xBCrgen \xE2\x82\xAC M\xC3\xBCller.PDF"},
            {"the bytes the code page leaves undefined", "\x81\x8D\x8F\x90\x9D.PDF",
             "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D.PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(said);
        const std::string pdf = Dir / c.onDisk;
        ASSERT_TRUE(WritePdf(Dir / c.given, "OPENED", 1, true));
        // The file is there under the UTF-8 name, whole.
        EXPECT_EQ(Entries(Dir.Path()), std::vector<std::string> {c.onDisk});
        EXPECT_TRUE(pdfcheck::Checks(pdf));
        EXPECT_EQ(pdfcheck::Words(pdfcheck::RawText(pdf)), "OPENED");
        // The opener is given that same file.
        for (int wait = 0; wait < 500 && !fs::exists(said); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string opened = opener.Read("said");
        const std::string file = opened.rfind("file://", 0) == 0 ? PercentDecoded(opened.substr(7)) : opened;
        EXPECT_EQ(file, pdf) << opened;
        EXPECT_EQ(poppler::PageCount(file), 1);
        fs::remove(pdf);
    }
    ::setenv("PATH", path.c_str(), 1);
}

TEST_F(PdfFilesTest, AnyNameTheSystemAllowsIsWrittenAndALongerOneRefusedAtBeginDoc)
{
    for (const size_t length : {248, 250, 255}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'N') + ".PDF";
        ASSERT_TRUE(WritePdf(Dir / name, "LONG NAME"));
        EXPECT_EQ(Entries(Dir.Path()), std::vector<std::string> {name});
        EXPECT_TRUE(pdfcheck::Checks(Dir / name));
        EXPECT_EQ(pdfcheck::Words(pdfcheck::RawText(Dir / name)), "LONG NAME");
        fs::remove(Dir / name);
    }
    // A name longer than the system allows is refused before any page is made.
    const String tooLong = Dir / (std::string(252, 'N') + ".PDF");
    std::vector<String> messages;
    TPXPDFPrinter* pdf = new TPXPDFPrinter(nullptr);
    pdf->OnError = [&messages](TObject*, int, const String& Text) { messages.push_back(Text); };
    pdf->SetFilename(tooLong);
    pdf->BeginDoc();
    EXPECT_TRUE(pdf->Error());
    EXPECT_EQ(pdfcheck::ErrorOf([&] { pdf->StartPage(12240, 15840, 1440, 1440, 0); }),
              "StartPage is only allowed within StartDoc and EndDoc!");
    pdf->Free();
    EXPECT_EQ(messages, std::vector<String> {"Cannot create " + tooLong});
    EXPECT_TRUE(Entries(Dir.Path()).empty());
}

TEST_F(PdfFilesTest, ARelativeNameIsTakenWhereBeginDocFoundIt)
{
    fs::create_directories(Dir / "first/out");
    fs::create_directories(Dir / "second/out");
    const fs::path before = fs::current_path();
    fs::current_path(Dir / "first");
    TPXPDFPrinter* pdf = new TPXPDFPrinter(nullptr);
    pdf->SetFilename("out/relative.PDF");
    pdf->BeginDoc();
    fs::current_path(Dir / "second");
    pdf->StartPage(12240, 15840, 1440, 1440, 0);
    pdf->DrawMetafile(0, 0, CaptionMetafile("WHERE BEGUN").get());
    pdf->EndPage();
    pdf->EndDoc();
    EXPECT_FALSE(pdf->Error());
    EXPECT_EQ(pdf->Filename(), "out/relative.PDF");
    pdf->Free();
    fs::current_path(before);
    EXPECT_TRUE(Entries(Dir / "second/out").empty());
    EXPECT_EQ(pdfcheck::Words(pdfcheck::RawText(Dir / "first/out/relative.PDF")), "WHERE BEGUN");
}

// The files the process holds open under Dir, by the names /proc gives them.
std::vector<std::string> OpenUnder(const std::string& Dir)
{
    std::vector<std::string> open;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(fd.path(), error).string();
        if (!error && target.rfind(Dir, 0) == 0)
            open.push_back(target);
    }
    return open;
}

TEST_F(PdfFilesTest, ScratchFilesAreMadeWhereTmpdirSaysAndHaveNoName)
{
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    fs::create_directory(Dir / "scratch");
    ::setenv("TMPDIR", (Dir / "scratch").c_str(), 1);
    TPXPDFPrinter* pdf = new TPXPDFPrinter(nullptr);
    pdf->SetFilename(Dir / "scratch.PDF");
    pdf->SetCompressStreamMethod(pxCompressFlate);
    pdf->BeginDoc();
    pdf->StartPage(12240, 15840, 1440, 1440, 0);
    pdf->DrawMetafile(0, 0, CaptionMetafile("SCRATCH").get());
    pdf->EndPage();
    // The spool and the metafiles' file are open there, without a name.
    const std::vector<std::string> open = OpenUnder(Dir / "scratch");
    EXPECT_GE(open.size(), 2u);
    for (const std::string& file : open)
        EXPECT_NE(file.find("(deleted)"), std::string::npos) << file;
    EXPECT_TRUE(Entries(Dir / "scratch").empty());
    pdf->EndDoc();
    EXPECT_FALSE(pdf->Error());
    pdf->Free();
    EXPECT_TRUE(OpenUnder(Dir / "scratch").empty());
    EXPECT_EQ(pdfcheck::Words(pdfcheck::RawText(Dir / "scratch.PDF")), "SCRATCH");

    // Without room there the document is refused as it begins.
    ::setenv("TMPDIR", (Dir / "missing").c_str(), 1);
    std::vector<String> messages;
    EXPECT_FALSE(WritePdf(Dir / "refused.PDF", "REFUSED", 1, false, &messages));
    EXPECT_EQ(messages, std::vector<String> {"No room for the document's pages"});
    EXPECT_FALSE(fs::exists(Dir / "refused.PDF"));
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// The start of the names a run's pending files take beside Name: ".pxpdf-", the
// 64-bit FNV-1a hash of the file's name in hex, "-".
std::string PendingPrefix(const std::string& Name)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : Name)
        hash = (hash ^ c) * 1099511628211ull;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, ".pxpdf-%016llx-", static_cast<unsigned long long>(hash));
    return prefix;
}

// With PXPDF_KILLED_RUN set to a file name, writes PDFs of many pages to it until killed.
TEST_F(PdfFilesTest, DISABLED_WritesUntilKilled)
{
    const char* target = std::getenv("PXPDF_KILLED_RUN");
    ASSERT_NE(target, nullptr);
    for (int run = 1;; ++run)
        WritePdf(target, "KILLED RUN " + std::to_string(run), 200);
}

TEST_F(PdfFilesTest, ARunKilledWhileWritingLeavesNothingTheNextRunDoesNotRemove)
{
    const String pdf = Dir / "killed.PDF";
    ASSERT_TRUE(WritePdf(pdf, "FIRST"));
    // Runs killed at different moments of writing.
    for (const int ms : {150, 400, 700, 1100}) {
        SCOPED_TRACE(ms);
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const std::string variable = "PXPDF_KILLED_RUN=" + pdf;
        std::vector<std::string> args = {self, "--gtest_also_run_disabled_tests",
                                         "--gtest_filter=PdfFilesTest.DISABLED_WritesUntilKilled"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            env.push_back(*e);
        env.push_back(const_cast<char*>(variable.c_str()));
        env.push_back(nullptr);
        pid_t child = -1;
        ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), env.data()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // What the killed run left: the target whole, perhaps a pending file of it.
        for (const std::string& name : Entries(Dir.Path()))
            EXPECT_TRUE(name == "killed.PDF" || name.rfind(PendingPrefix("killed.PDF"), 0) == 0) << name;
        EXPECT_TRUE(pdfcheck::Checks(pdf));
    }
    // Pending files of runs that ended, one of a run still writing (its lock held),
    // and files of other names.
    const std::string prefix = PendingPrefix("killed.PDF");
    Dir.Write(prefix + "abcdefgh", "a killed run's");
    Dir.Write(prefix + "ijklmnop", "a live run's");
    Dir.Write(PendingPrefix("other.PDF") + "abcdefgh", "another target's");
    Dir.Write(".killed.PDF.Xy12Ab", "someone's own");
    const int live = ::open((Dir / (prefix + "ijklmnop")).c_str(), O_RDWR);
    struct flock lock { };
    lock.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(live, F_OFD_SETLK, &lock), 0);
    ASSERT_TRUE(WritePdf(pdf, "AGAIN"));
    std::vector<std::string> kept = {".killed.PDF.Xy12Ab", prefix + "ijklmnop",
                                     PendingPrefix("other.PDF") + "abcdefgh", "killed.PDF"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Entries(Dir.Path()), kept);
    ::close(live);
    EXPECT_TRUE(pdfcheck::Checks(pdf));
    EXPECT_EQ(pdfcheck::Words(pdfcheck::RawText(pdf)), "AGAIN");
}

}  // namespace

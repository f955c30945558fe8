// The PDF maker's work at 1,000, 10,000 and 30,000 pages, each with the stamp:
// form pages as page metafiles and report pages as 150 by 200 bitmaps, with the
// component's defaults and with the settings that change how the document is
// finished (stream filters, encryption, thumbnails, an outline entry, a
// destination and a link on every page, also at 100,000 pages); the bitmap pages
// also through Qt's own PDF writer to compare, which stores a colour picture as
// JPEG and a grey one with Flate (each page's bitmap here carries its number in
// a coloured pixel: lossless, the maker's take three bytes a pixel).
// Reports the peak memory of the run (the process's high-water mark, reset
// before it), the peak disk space of the files the process holds open meanwhile
// (temporaries and the file being written; the page images excepted), pages per
// second and the size of the PDF; with thumbnails, the seconds mutool takes to
// open the file and draw its last page. The page metafiles are 100 distinct pages repeated; every bitmap
// differs. Run one benchmark per process (--benchmark_filter) for a high-water
// mark of its own.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include "app/mainform.h"
#include "app/user.h"
#include "bench/benchsupport.h"
#include "platform/pdf/pxpdfr2.h"
#include "platform/rtl/fileops.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/graphics/metafile.h"
#include "printing/viewpcl.h"
#include "tests/support/pclfixture.h"

namespace {

constexpr int DistinctPages = 100;

std::string PageName(const char* Prefix, int Page, const char* Ext)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%05d%s", Prefix, Page, Ext);
    return name;
}

// A main window over a scratch program directory holding the stamp and the
// first 100 page metafiles and page bitmaps.
TFMain& RunWindow()
{
    static TFMain* window = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* main = new TFMain(nullptr);
        FMain = main;
        main->ProgramDir = ScratchDir("pdfmaker-bench");
        main->DataDir = main->ProgramDir;
        main->User = new TUser();
        main->MakePdf = true;
        TBitmap stamp;
        stamp.SetSize(26, 300);
        stamp.Canvas()->Brush()->SetColor(clRed);
        stamp.Canvas()->FillRect(Rect(0, 0, 26, 300));
        stamp.SaveToFile(main->ProgramDir + "archiveby.bmp");
        for (int page = 1; page <= DistinctPages; ++page) {
            std::string pcl = pcltest::SampleFormPage();
            pcl.insert(pcl.size() - 2, pcltest::At(40, 2, "PAGE " + std::to_string(page)));
            std::ofstream(main->ProgramDir + PageName("PRN", page, ".PRN"), std::ios::binary) << pcl;
            TBitmap bitmap;
            bitmap.SetSize(150, 200);
            bitmap.Canvas()->Brush()->SetColor(clWhite);
            bitmap.Canvas()->FillRect(Rect(0, 0, 150, 200));
            bitmap.Canvas()->TextOut(10, 10 + page, "REPORT PAGE " + std::to_string(page));
            bitmap.SaveToFile(main->ProgramDir + PageName("PRV", page, ".BMP"));
        }
        ViewPrintedPages(false);
        return main;
    }();
    return *window;
}

// The page images of a run of Pages pages, in a directory of their own.
std::string PageImages(int Pages, bool Metafiles)
{
    static std::map<std::pair<int, bool>, std::string> made;
    std::string& dir = made[{Pages, Metafiles}];
    if (dir.empty()) {
        const std::string source = RunWindow().ProgramDir;
        dir = ScratchDir("pdfmaker-pages");
        for (int page = 1; page <= Pages; ++page) {
            const int from = (page - 1) % DistinctPages + 1;
            const std::string name =
                    Metafiles ? PageName("WMF", page, ".WMF") : PageName("PRV", page, ".BMP");
            std::filesystem::copy_file(
                    source + (Metafiles ? PageName("WMF", from, ".WMF") : PageName("PRV", from, ".BMP")),
                    dir + name);
            // Each bitmap its own, as pictures drawn again are stored once: the
            // last pixels carry the page's number.
            if (!Metafiles) {
                std::fstream bitmap(dir + name, std::ios::binary | std::ios::in | std::ios::out);
                bitmap.seekp(-4, std::ios::end);
                bitmap.write(reinterpret_cast<const char*>(&page), sizeof page);
            }
        }
    }
    return dir;
}

// The process's peak resident memory in MB since the last reset.
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

void ResetPeak()
{
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Watches, while it lives, the disk space of the regular files the process holds
// open outside the page images' directories (deleted ones included).
class TOpenFileSpace {
public:
    TOpenFileSpace() : FThread([this] { Watch(); }) { }
    ~TOpenFileSpace()
    {
        FStop = true;
        FThread.join();
    }
    double PeakMegabytes() const { return static_cast<double>(FPeak) / 1e6; }

private:
    void Watch()
    {
        while (!FStop) {
            long long bytes = 0;
            std::set<std::pair<dev_t, ino_t>> seen;  // a file open twice counts once
            std::error_code error;
            for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
                std::error_code linkError;
                const std::string target = std::filesystem::read_symlink(fd.path(), linkError).string();
                struct stat status { };
                if (linkError || target.find("pdfmaker-pages") != std::string::npos ||
                    ::stat(fd.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
                    !seen.emplace(status.st_dev, status.st_ino).second)
                    continue;
                bytes += static_cast<long long>(status.st_blocks) * 512;
            }
            FPeak = std::max<long long>(FPeak, bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::atomic<bool> FStop {false};
    std::atomic<long long> FPeak {0};
    std::thread FThread;
};

struct TRunSettings {
    bool Metafiles = true;
    TPXCompressStreamMethod Compress = pxCompressNone;
    TPXEncodeStreamMethod Encode = pxEncodeNone;
    TPXEncryption Encryption = 0;
    bool Thumbnails = false;
    bool Outlines = false;  // an outline entry, a destination and a link on every page
    bool QtWriter = false;  // the bitmap pages through Qt's PDF writer instead
};

// The maker's calls: a page each, the page image and the stamp.
void WriteDocument(const std::string& Dir, const String& FileName, const TRunSettings& Settings,
                   TBitmap& Stamp)
{
    TPXPDFPrinter* pdf = new TPXPDFPrinter(nullptr);
    pdf->SetFilename(FileName);
    pdf->SetCompressStreamMethod(Settings.Compress);
    pdf->SetEncodeStreamMethod(Settings.Encode);
    pdf->SetEncryption(Settings.Encryption);
    pdf->SetCreateThumbnails(Settings.Thumbnails);
    pdf->BeginDoc();
    for (const String& page : ListFiles(Dir, Settings.Metafiles ? "WMF*.WMF" : "PRV*.BMP")) {
        if (Settings.Metafiles) {
            pdf->StartPage(15120, 20160, 1440, 1440, 0);
            TMetafile metafile;
            metafile.LoadFromFile(Dir + page);
            pdf->DrawMetafile(0, 0, &metafile);
        } else {
            pdf->StartPage(11520, 15840, 1440, 1440, 0);
            TBitmap bitmap;
            bitmap.LoadFromFile(Dir + page);
            pdf->DrawTGraphic(100, 100, 225000, 300000, &bitmap);
        }
        pdf->DrawTGraphic(100, Settings.Metafiles ? 385000 : 295000, 6500, 75000, &Stamp);
        if (Settings.Outlines) {
            pdf->SetOutline(page);
            pdf->SetBookmark(page, 0, 0);
            pdf->SetLinkArea(page, Rect(100, 100, 20000, 20000));
        }
        pdf->EndPage();
    }
    pdf->EndDoc();
    const bool failed = pdf->Error();
    pdf->Free();
    if (failed)
        throw std::runtime_error("The PDF was not written");
}

// The same bitmap pages and stamp through Qt's PDF writer: 8 by 11 inch pages,
// the page image in the box the component's units give it (1440 a inch; its
// drawing units 1/20 of those), the stamp below it.
void WriteDocumentWithQt(const std::string& Dir, const String& FileName, TBitmap& Stamp)
{
    QPdfWriter writer(QString::fromStdString(FileName));
    writer.setPageSize(QPageSize(QSizeF(8, 11), QPageSize::Inch));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(1440 * 20);
    QPainter painter(&writer);
    bool first = true;
    for (const String& page : ListFiles(Dir, "PRV*.BMP")) {
        if (!first)
            writer.newPage();
        first = false;
        TBitmap bitmap;
        bitmap.LoadFromFile(Dir + page);
        painter.drawImage(QRect(100, 100, 225000, 300000), bitmap.Image());
        painter.drawImage(QRect(100, 295000, 6500, 75000), Stamp.Image());
    }
}

// The seconds mutool takes to open a file and draw its last page.
double MutoolOpenSeconds(const String& FileName, int Pages)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(("mutool draw -N -F txt -o /dev/null '" + FileName + "' " + std::to_string(Pages) +
                     " > /dev/null 2>&1")
                            .c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MakePdf(benchmark::State& State, TRunSettings Settings)
{
    TFMain& main = RunWindow();
    const int pages = static_cast<int>(State.range(0));
    const std::string dir = PageImages(pages, Settings.Metafiles);
    TBitmap stamp;
    stamp.LoadFromFile(main.ProgramDir + "archiveby.bmp");
    const String file = main.DataDir + "bench.PDF";
    double peak = 0, disk = 0;
    for (auto _ : State) {
        ResetPeak();
        TOpenFileSpace space;
        if (Settings.QtWriter)
            WriteDocumentWithQt(dir, file, stamp);
        else
            WriteDocument(dir, file, Settings, stamp);
        peak = std::max(peak, PeakMegabytes());
        disk = std::max(disk, space.PeakMegabytes());
    }
    State.counters["pages/s"] =
            benchmark::Counter(static_cast<double>(State.iterations()) * pages, benchmark::Counter::kIsRate);
    State.counters["peak MB"] = peak;
    State.counters["disk MB"] = disk;
    State.counters["file MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    if (Settings.Thumbnails)
        State.counters["mutool open s"] = MutoolOpenSeconds(file, pages);
    std::filesystem::remove(file);
}

void Sizes(benchmark::internal::Benchmark* Bench)
{
    Bench->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
}

void BM_FormPages(benchmark::State& State) { MakePdf(State, {}); }
BENCHMARK(BM_FormPages)->Apply(Sizes);

void BM_ReportBitmaps(benchmark::State& State) { MakePdf(State, {.Metafiles = false}); }
BENCHMARK(BM_ReportBitmaps)->Apply(Sizes)->Arg(100000);

void BM_FormPagesFlateAscii85(benchmark::State& State)
{
    MakePdf(State, {.Compress = pxCompressFlate, .Encode = pxASCII85Encode});
}
BENCHMARK(BM_FormPagesFlateAscii85)->Apply(Sizes);

void BM_ReportBitmapsFlate(benchmark::State& State)
{
    MakePdf(State, {.Metafiles = false, .Compress = pxCompressFlate});
}
BENCHMARK(BM_ReportBitmapsFlate)->Apply(Sizes);

void BM_ReportBitmapsQtWriter(benchmark::State& State)
{
    MakePdf(State, {.Metafiles = false, .QtWriter = true});
}
BENCHMARK(BM_ReportBitmapsQtWriter)->Apply(Sizes);

void BM_ReportBitmapsOutlinesLinks(benchmark::State& State)
{
    MakePdf(State, {.Metafiles = false, .Outlines = true});
}
BENCHMARK(BM_ReportBitmapsOutlinesLinks)->Apply(Sizes)->Arg(100000);

void BM_FormPagesEncrypted(benchmark::State& State)
{
    MakePdf(State, {.Encryption = pxEncryptFile | pxEnablePrinting});
}
BENCHMARK(BM_FormPagesEncrypted)->Apply(Sizes);

void BM_FormPagesThumbnails(benchmark::State& State) { MakePdf(State, {.Thumbnails = true}); }
BENCHMARK(BM_FormPagesThumbnails)->Apply(Sizes);

}  // namespace

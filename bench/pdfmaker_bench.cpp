// The PDF maker over a print run of 1,000 pages with the stamp: form pages as
// page metafiles, and report pages as 300 by 400 bitmaps. Reports the peak
// memory of the run (the process's high-water mark, reset before it), pages
// per second and the size of the PDF.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/mainform.h"
#include "app/user.h"
#include "bench/benchsupport.h"
#include "platform/vcl/dialogs/scripteddialogs.h"
#include "platform/vcl/graphics/bitmap.h"
#include "printing/pdfmaker.h"
#include "printing/viewpcl.h"
#include "tests/support/pclfixture.h"

namespace {

constexpr int PagesPerRun = 1000;

std::string PageName(const char* Prefix, int Page, const char* Ext)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%05d%s", Prefix, Page, Ext);
    return name;
}

// A main window over a scratch program directory holding the stamp, the page
// metafiles of 1,000 form pages and 1,000 report page bitmaps.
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
        for (int page = 1; page <= PagesPerRun; ++page) {
            std::string pcl = pcltest::SampleFormPage();
            pcl.insert(pcl.size() - 2, pcltest::At(40, 2, "PAGE " + std::to_string(page)));
            std::ofstream(main->ProgramDir + PageName("PRN", page, ".PRN"), std::ios::binary) << pcl;
        }
        ViewPrintedPages(false);
        for (int page = 1; page <= PagesPerRun; ++page) {
            TBitmap bitmap;
            bitmap.SetSize(300, 400);
            bitmap.Canvas()->Brush()->SetColor(clWhite);
            bitmap.Canvas()->FillRect(Rect(0, 0, 300, 400));
            bitmap.Canvas()->TextOut(20, 20 + page % 300, "REPORT PAGE " + std::to_string(page));
            bitmap.SaveToFile(main->ProgramDir + PageName("PRV", page, ".BMP"));
        }
        return main;
    }();
    return *window;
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

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void MakePdf(benchmark::State& State, TPdfPageKind Kind)
{
    TFMain& main = RunWindow();
    TScriptedDialogs dialogs;
    const String stem = main.DataDir + (Kind == pkFormPages ? "forms" : "reports");
    double peak = 0;
    for (auto _ : State) {
        dialogs.AnswerMessage(mrNo);
        ResetPeak();
        MakePdfFromPages(stem, Kind);
        peak = std::max(peak, PeakMegabytes());
    }
    State.counters["pages/s"] = benchmark::Counter(static_cast<double>(State.iterations()) * PagesPerRun,
                                                   benchmark::Counter::kIsRate);
    State.counters["peak MB"] = peak;
    State.counters["file MB"] = static_cast<double>(std::filesystem::file_size(stem + ".PDF")) / 1e6;
}

void BM_PdfOfFormPages(benchmark::State& State) { MakePdf(State, pkFormPages); }
BENCHMARK(BM_PdfOfFormPages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PdfOfReportBitmaps(benchmark::State& State) { MakePdf(State, pkReportBitmaps); }
BENCHMARK(BM_PdfOfReportBitmaps)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

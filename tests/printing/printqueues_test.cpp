// What the print queues get. Every print dialog of the program opens on the
// system's default queue, whatever queue the print before it took: the print
// selection's runs, Print Page in the page viewer, the transactions listing of the
// payment grid, the missing-items listing and the soft fonts, each reached by keys
// from the main menu. A form run reaches the queue as one job, of the pages the page
// viewer shows for it. A private print system with two queues, the default one and
// another.

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include "app/smalldialogs.h"
#include "datacontrols/lookup/dwidlg.h"
#include "efile/efilerejects.h"
#include "efile/transmitterinfo.h"
#include "maintenance/configuration.h"
#include "maintenance/transactions.h"
#include "platform/rtl/fileops.h"
#include "platform/vcl/printing/printers.h"
#include "printing/print.h"
#include "printing/viewpcl.h"
#include "program/programforms.h"
#include "tests/printing/programfixture.h"
#include "tests/support/cupsdfixture.h"
#include "tests/support/popplerreader.h"

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Both queues take the listings' PDF and the forms' raw PCL alike.
constexpr const char* AnyJobPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ANYJOB.PPD"
*Manufacturer: "Test"
*Product: "(Any Job)"
*ModelName: "Any Job"
*ShortNickName: "Any Job"
*NickName: "Any Job"
*PSVersion: "(3010.000) 0"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*cupsFilter: "application/pdf 0 gziptoany"
)ppd";

// The scripted dialogs, noting the queue each print dialog opens on.
class TOpenedQueues : public TScriptedDialogs {
public:
    bool PrintDialog(TPrintDialogRequest& Request) override
    {
        Opened.push_back(Request.PrinterIndex);
        return TScriptedDialogs::PrintDialog(Request);
    }
    std::vector<int> Opened;
};

// Enter on each line of the date range: every date.
void AnyDates()
{
    WhenUp<TFGetDateRange>([](TFGetDateRange* Range) {
        for (int i = 0; i < 3; ++i)
            PressKey(Range, Qt::Key_Return);
    });
}

class PrintQueuesTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Dir.Write("annex.ppd", AnyJobPpd);
        const std::string why = Cupsd.Start("Office", AnyJobPpd);
        if (!why.empty())
            GTEST_SKIP() << "this machine cannot run a private cupsd: " << why;
        ASSERT_EQ(Cupsd.RunTool({"/usr/sbin/lpadmin", "-p", "Annex", "-E", "-v", "file:///dev/null", "-P",
                                 Dir / "annex.ppd"}),
                  0)
                << Cupsd.Log();
        Dir.Write("FONT1.PRN", "\x1b)s64Wfont one");
        Dir.Write("FONT2.PRN", "\x1b)s64Wfont two");
        StartOnClient("08ACME", "ACME SUPPLY");
        InstallForms();
        // One recipient, for the payment grid and Copy B.
        TDaroruTable* recipients = DClientDataBase->tblEmployee;
        recipients->Append();
        recipients->FieldByName("ID")->SetAsString("M1");
        recipients->FieldByName("NAME1")->SetAsString("CAROL YOUNG");
        recipients->Post();
        FMain->User->PrintCopyB = true;
        FMain->Preview = false;
    }
    // 06, All Employees collated, printed on the queue the print dialog opens on.
    void PrintAllCollated()
    {
        Dialogs.AnswerMessage(mrYes);
        Dialogs.AnswerPrinter(-1, 1);
        WhenUp<TFPrint>([](TFPrint* Form) {
            TypeText(Form, "04");
            TypeText(Form, "/");
        });
        TypeText(FTotStart, "06");
    }
    static int QueueIndex(const String& Name)
    {
        const std::vector<String> names = Printer()->Printers();
        const auto at = std::find(names.begin(), names.end(), Name);
        return at == names.end() ? -1 : static_cast<int>(at - names.begin());
    }

    PrivateCupsd Cupsd;
};

TEST_F(PrintQueuesTest, EveryPrintDialogOpensOnTheDefaultQueue)
{
    const int office = QueueIndex("Office");
    const int annex = QueueIndex("Annex");
    ASSERT_GE(office, 0);
    ASSERT_GE(annex, 0);
    TOpenedQueues dialogs;
    // Each dialog but the last chooses the other queue; the last is taken as it opens.
    for (int i = 0; i < 4; ++i)
        dialogs.AnswerPrinter(annex, 1);
    dialogs.AnswerPrinter(-1, 1);
    dialogs.AnswerMessage(mrYes);  // the missing items, viewed
    dialogs.AnswerMessage(mrNo);   // not collated

    // 06: Employee Totals; Electronically File, its missing items printed; Copy B of
    // every recipient in the page viewer, whose Print Page prints the page.
    WhenUp<TFPrint>([](TFPrint* Form) {
        AnyDates();
        TypeText(Form, "02");
        WhenUp<TFTransmitterInfo>([](TFTransmitterInfo* Transmitter) {
            WhenUp<TFEFileRejects>([](TFEFileRejects* Rejects) {
                ClickControl(Rejects->BitBtn2);
                ClickControl(Rejects->BitBtn1);
            });
            TypeText(Transmitter, "/");
        });
        TypeText(Form, "05");
        TypeText(Form, "13");
        TypeText(Form, "04");
        for (TFViewPCL* viewer : Viewers())
            ClickControl(viewer->SpeedButton5);
        TypeText(Form, "13");
        TypeText(Form, "/");
    });
    TypeText(FTotStart, "06");

    // 03: the recipient's payments, Print Trans.
    WhenUp<TdwLookupDlg>([](TdwLookupDlg* Lookup) {
        TypeText(Lookup, "M1");
        PressKey(Lookup, Qt::Key_Return);
    });
    WhenUp<TFTransactions>([](TFTransactions* Grid) {
        AnyDates();
        ClickControl(Grid->BitBtn4);
        TypeText(Grid, "/");
    });
    TypeText(FTotStart, "03");

    // 05: Soft Fonts, to the queue the dialog opens on.
    WhenUp<TFConfiguration>([](TFConfiguration* Form) {
        TypeText(Form, "12");
        TypeText(Form, "/");
    });
    TypeText(FTotStart, "05");

    // Two dialogs in the print selection (the listing's and the missing items'), Print
    // Page, the transactions listing and the soft fonts.
    EXPECT_THAT(dialogs.Opened, ElementsAre(office, office, office, office, office));
    // Only the last print reached the default queue: the fonts, as they were sent.
    EXPECT_EQ(Cupsd.PrintedBytes(), Dir.Read("FONT1.PRN") + Dir.Read("FONT2.PRN"));
    EXPECT_THAT(Cupsd.FinishedJobs(), ElementsAre("Korvane Soft Fonts"));
    EXPECT_EQ(FMain->PrinterName, "Office");
}

// The bytes of the page files the run just made, in page order.
std::string PagesOfTheRun(const TempDir& Dir)
{
    std::string pages;
    for (const String& name : ListFiles(Dir.Path(), "PRN*.PRN"))
        pages += Dir.Read(name);
    return pages;
}

TEST_F(PrintQueuesTest, AFormRunIsOneJobOfThePagesThePreviewShows)
{
    // The form overlays lie in the program directory, as the program ships them.
    for (const auto& entry : std::filesystem::directory_iterator(SHIPPED_FORMS_DIR))
        if (entry.path().extension() == ".HP")
            std::filesystem::copy_file(entry.path(), Dir / entry.path().filename());
    const char* const others[][3] = {
            {"M2", "ANN MILLER", "R"}, {"I1", "FIRST BANK", "I"}, {"M3", "DAN BAKER", "N"}};
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    for (const auto& [id, name, type] : others) {
        recipients->Append();
        recipients->FieldByName("ID")->SetAsString(id);
        recipients->FieldByName("NAME1")->SetAsString(name);
        recipients->FieldByName("LAST")->SetAsString(name);
        recipients->FieldByName("TRANS_TYPE")->SetAsString(type);
        recipients->Post();
    }
    FMain->User->PrintFederalCopy = true;
    FMain->User->PrintCopyC = true;

    struct TRun {
        bool Collated;
        int Pages;  // a page per copy and recipient; copy by copy, two 1099-MISC to a red or C sheet
    };
    for (const TRun& run : {TRun {true, 12}, TRun {false, 10}}) {
        SCOPED_TRACE(run.Collated ? "collated" : "copy by copy");
        const size_t jobsBefore = Cupsd.FinishedJobs().size();
        Dialogs.AnswerMessage(run.Collated ? mrYes : mrNo);
        Dialogs.AnswerPrinter(-1, 1);
        Dialogs.AnswerMessage(run.Collated ? mrYes : mrNo);
        std::string previewed;
        size_t pageFiles = 0;
        // "04" printed, then "13" (Preview) and "04" again, into the page viewer.
        WhenUp<TFPrint>([&](TFPrint* Form) {
            TypeText(Form, "04");
            TypeText(Form, "13");
            TypeText(Form, "04");
            previewed = PagesOfTheRun(Dir);
            pageFiles = ListFiles(Dir.Path(), "PRN*.PRN").size();
            for (TFViewPCL* viewer : Viewers())
                viewer->Free();
            TypeText(Form, "13");
            TypeText(Form, "/");
        });
        TypeText(FTotStart, "06");

        EXPECT_EQ(pageFiles, static_cast<size_t>(run.Pages));
        // The queue's device holds the last job.
        EXPECT_TRUE(Cupsd.PrintedBytes() == previewed) << "the job is not the previewed pages";
        EXPECT_EQ(Cupsd.FinishedJobs().size(), jobsBefore + 1);
    }
    EXPECT_THAT(Shown(), Each(HasSubstr("collated")));

    // Forms drawn for the desktop printer: one printer document, a PDF of every page.
    FMain->User->NoLaserPrint = true;
    FMain->User->PrintFederalCopy = false;
    const size_t jobsBefore = Cupsd.FinishedJobs().size();
    PrintAllCollated();
    Dir.Write("drawn.pdf", Cupsd.PrintedBytes());
    EXPECT_EQ(poppler::PageCount(Dir / "drawn.pdf"), 8);
    EXPECT_EQ(Cupsd.FinishedJobs().size(), jobsBefore + 1);
    FMain->User->NoLaserPrint = false;

    // A queue that refuses the run says so once, not once a page.
    ASSERT_EQ(Cupsd.RunTool({"/usr/sbin/cupsreject", "Office"}), 0) << Cupsd.Log();
    Dialogs.Messages.clear();
    PrintAllCollated();
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_THAT(Shown()[1], HasSubstr("not accepting jobs"));
}

}  // namespace

// Every print dialog of the program opens on the system's default queue, whatever
// queue the print before it took: the print selection's runs, Print Page in the page
// viewer, the transactions listing of the payment grid, the missing-items listing
// and the soft fonts, each reached by keys from the main menu. A private print
// system with two queues, the default one and another.

#include <gmock/gmock.h>

#include <algorithm>

#include "app/smalldialogs.h"
#include "datacontrols/lookup/dwidlg.h"
#include "efile/efilerejects.h"
#include "efile/transmitterinfo.h"
#include "maintenance/configuration.h"
#include "maintenance/transactions.h"
#include "platform/vcl/printing/printers.h"
#include "printing/print.h"
#include "printing/viewpcl.h"
#include "program/programforms.h"
#include "tests/printing/programfixture.h"
#include "tests/support/cupsdfixture.h"

using ::testing::ElementsAre;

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

}  // namespace

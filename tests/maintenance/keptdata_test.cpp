// What the user keeps across the commands that touch the whole of a client or
// the program, driven with keys offscreen: the two years of a client through
// year-end update, back-up and restore; the settings of two programs on one
// computer; a data directory out of reach at start-up. The tables are read
// back with python3-dbfread.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "app/smalldialogs.h"
#include "maintenance/configuration.h"
#include "platform/rtl/fileops.h"
#include "tests/maintenance/clientformsfixture.h"
#include "tests/xbengine/commandoutput.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Each live record of a table as "ID|AMOUNT" (EMP_ID for payments), then its count.
String ReadWithDbfread(const String& Table)
{
    const String script = ExtractFilePath(Table) + "read.py";
    std::ofstream(script)
            << "import sys, dbfread\n"
               "table = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
               "for r in table.records:\n"
               "    print(r.get('EMP_ID', r.get('ID')), r.get('AMOUNT', r.get('NAME1')), sep='|')\n"
               "print('count', table.header.numrecords)\n";
    const String output = CommandOutput("/usr/bin/python3 " + script + " " + Table + " 2>&1");
    DeleteFile(script);
    return output;
}

class KeptDataTest : public ClientFormsFixture {
protected:
    void SetUp() override
    {
        ClientFormsFixture::SetUp();
        MenuForms.Configuration = ShowConfiguration;
    }
    static void AddPayment(const char* Recipient, double Amount)
    {
        TDaroruTable* t = DClientDataBase->tblTransactions;
        t->Append();
        t->FieldByName("EMP_ID")->SetAsString(Recipient);
        t->FieldByName("AMOUNT")->SetAsFloat(Amount);
        t->Post();
    }
    // Chooses Directory in the next directory dialog.
    static void Choose(const String& Directory)
    {
        WhenShown<TFPathDialog>([Directory](TFPathDialog* d) {
            d->DirectoryListBox1->SetDirectory(Directory);
            d->Button1->Click();
        });
    }
};

// 08OAKS is updated into 09OAKS, whose payer record keeps the ID 08OAKS. The
// back-up of 09OAKS restored goes back into 09OAKS, which is proposed: the question
// names it, and 2008 keeps every payment.
TEST_F(KeptDataTest, TheNewYearsBackupRestoresIntoTheNewYearAndLeavesTheOldOne)
{
    StartMain();
    OpenClient("08OAKS", {{"NAME1", "OAKRIDGE DENTAL"}, {"ID", "08OAKS"}});
    StartMenu();
    for (const char* id : {"R1", "R2"}) {
        DClientDataBase->tblEmployee->Append();
        DClientDataBase->tblEmployee->FieldByName("ID")->SetAsString(id);
        DClientDataBase->tblEmployee->Post();
    }
    AddPayment("R1", 100.25);
    AddPayment("R2", 50);
    WhenShown<TFGetFileID>([](TFGetFileID* Form) {
        TypeText(Form, "09OAKS");
        PressKey(Form, Qt::Key_Return);
    });
    Dialogs.AnswerMessage(mrYes);
    TypeText(FTotStart, "07");
    // The new year made current, as Change Client does.
    DClientDataBase->CloseClient();
    FMain->User->ClientID = "09OAKS";
    DClientDataBase->ReindexClient("09OAKS");
    DClientDataBase->OpenClient();
    AddPayment("R1", 7);
    FTotStart->ShowCurrentClient();
    ASSERT_EQ(FTotStart->Label1->Caption(), "Current Client -- OAKRIDGE DENTAL");
    ASSERT_EQ(Payer("ID"), "08OAKS");
    const String oldYear = Dir.Read("08OAKS/TOTTRANS.DBF");
    ForceDirectories(Dir / "Bak");
    Dialogs.Messages.clear();

    WhenShown<TFConfiguration>([this](TFConfiguration* f) {
        Choose(Dir / "Bak");
        TypeText(f, "05");
        Dialogs.AnswerMessage(mrYes);
        Choose(Dir / "Bak/09OAKS");
        // The payer record names 08OAKS: asked, the user takes the proposed 09OAKS.
        WhenShown<TFGetFileID>([](TFGetFileID* Form) {
            EXPECT_EQ(Form->KVEdit1->Text(), "09OAKS");
            PressKey(Form, Qt::Key_Return);
        });
        TypeText(f, "06");
        TypeText(f, "/");
    });
    TypeText(FTotStart, "05");
    EXPECT_THAT(Shown(),
                ElementsAre("Back up complete",
                            "Client files already exist.  By continuing you will overwrite all existing "
                            "data for 09OAKS (OAKRIDGE DENTAL) at the selected path location.  Do you "
                            "want to continue?",
                            "Re-index complete for - 09OAKS", "Restoration for 09OAKS complete"));
    EXPECT_EQ(FMain->User->ClientID, "09OAKS");
    EXPECT_EQ(Dir.Read("08OAKS/TOTTRANS.DBF"), oldYear);
    DClientDataBase->CloseClient();
    EXPECT_EQ(ReadWithDbfread(Dir / "08OAKS/TOTTRANS.DBF"), "R1|100.25\nR2|50.0\ncount 2\n");
    EXPECT_EQ(ReadWithDbfread(Dir / "09OAKS/TOTTRANS.DBF"), "R1|7.0\ncount 1\n");
    EXPECT_EQ(ReadWithDbfread(Dir / "09OAKS/CLIENT.DBF"), "08OAKS|OAKRIDGE DENTAL\ncount 1\n");
}

// A payment table an older build left with a record of zero bytes amid its
// records: the client is refused with the record named, and its reindex
// removes it and keeps every payment.
TEST_F(KeptDataTest, ARecordOfZeroBytesIsNamedAndTheReindexRemovesIt)
{
    StartOnClient("08OAKS", "OAKRIDGE DENTAL");
    AddPayment("R1", 100.25);
    AddPayment("R2", 50);
    DClientDataBase->CloseClient();
    String bytes = Dir.Read("08OAKS/TOTTRANS.DBF");
    const size_t header = Byte(bytes[8]) | (Byte(bytes[9]) << 8),
                 length = Byte(bytes[10]) | (Byte(bytes[11]) << 8);
    String phantom(length, '\0');
    phantom[0] = 0x1A;
    bytes.insert(header + length, phantom);
    bytes[4] = 3;
    Dir.Write("08OAKS/TOTTRANS.DBF", bytes);
    DClientDataBase->OpenClient();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_THAT(Shown()[0], HasSubstr("record 2 of " + Dir / "08OAKS/TOTTRANS.DBF is no record"));
    EXPECT_EQ(FMain->User->ClientID, "");

    EXPECT_TRUE(DClientDataBase->ReindexClient("08OAKS"));
    EXPECT_EQ(ReadWithDbfread(Dir / "08OAKS/TOTTRANS.DBF"), "R1|100.25\nR2|50.0\ncount 2\n");
    FMain->User->ClientID = "08OAKS";
    DClientDataBase->OpenClient();
    EXPECT_TRUE(DClientDataBase->tblTransactions->Active());
    EXPECT_EQ(Shown().size(), 1u);
}

// A second program refused its client because the first holds it, then both
// closed, the second last: the settings file keeps what the first saved, its
// current client among them, and what the second changed itself.
TEST_F(KeptDataTest, AProgramWritesBackOnlyTheSettingsItChanged)
{
    StartMain();
    MakeClient("08OAKS", "OAKRIDGE DENTAL");
    FMain->User->ClientID = "08OAKS";
    FMain->SaveUserSettings();
    const String settings = Dir / "TOTUSER.USR";
    {
        TOtherWorkstation first(Dir / "08OAKS/TOTTRANS.DBF", true);
        StartMenu();
    }
    EXPECT_THAT(Shown(), ElementsAre(String(ClientInUseMessage)));
    EXPECT_EQ(FMain->User->ClientID, "");

    // Meanwhile the first program ends and saves its settings.
    TUser first;
    first.Load(settings);
    first.RedCopyOffsetY = 2;
    first.RedCopyOffsetX = -1;
    first.PrintCopyB = true;
    first.Save(settings);

    // This one changes a setting of its own on the configuration form.
    WhenShown<TFConfiguration>([](TFConfiguration* f) {
        TypeText(f, "14");
        TypeText(f, "/");
    });
    TypeText(FTotStart, "05");
    ASSERT_TRUE(FMain->User->NoLaserPrint);
    // What either way of closing the program does.
    FMain->SaveUserSettings();

    TUser saved;
    saved.Load(settings);
    EXPECT_FLOAT_EQ(saved.RedCopyOffsetY, 2);
    EXPECT_FLOAT_EQ(saved.RedCopyOffsetX, -1);
    EXPECT_TRUE(saved.PrintCopyB);
    EXPECT_TRUE(saved.NoLaserPrint);
    EXPECT_EQ(saved.ClientID, "08OAKS");
    EXPECT_EQ(FMain->User->ClientID, "");
    // The layout: the 166 bytes of an empty record with the texts held.
    size_t texts = saved.ClientID.size();
    for (const String& s : saved.Strings)
        texts += s.size();
    EXPECT_EQ(Dir.Read(settings).size(), 166 + texts);
}

// The data directory the settings name is gone (a share not mounted) or
// cannot be written: start-up names it, the program starts without a client
// and offers to create nothing, and the configuration names another one.
TEST_F(KeptDataTest, ADataDirectoryOutOfReachIsNamedAndAnotherCanBeChosen)
{
    struct Case {
        const char* Name;
        const char* Problem;
        bool Missing;
    } cases[] = {{"missing", "does not exist.", true}, {"read-only", "cannot be written to.", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const String data = Dir / (String(c.Name) + "/");
        ForceDirectories(data + "08OAKS");
        {
            TUser stored;
            stored.DataDir = data;
            stored.ClientID = "08OAKS";
            stored.Save(Dir / "TOTUSER.USR");
        }
        if (c.Missing)
            std::filesystem::remove_all(data);
        else
            ::chmod(data.c_str(), 0555);
        const bool writable = !c.Missing && DirectoryWritable(data);
        StartMain();
        StartMenu();
        if (writable) {
            // Run as a user whom permissions do not stop: nothing to show.
            ::chmod(data.c_str(), 0755);
            TearDown();
            SetUp();
            continue;
        }
        ASSERT_EQ(Shown().size(), 1u) << ::testing::PrintToString(Shown());
        EXPECT_THAT(Shown()[0], HasSubstr("The data directory " + data + " " + c.Problem));
        EXPECT_THAT(Shown()[0], HasSubstr("starts without a current client"));
        EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- ");
        EXPECT_EQ(c.Missing, !DirectoryExists(data));

        const String other = Dir / "other/";
        ForceDirectories(other);
        WhenShown<TFConfiguration>([other](TFConfiguration* f) {
            TypeText(f, "07");
            f->KVEdit7->SetText("");
            TypeText(f, other.c_str());
            PressKey(f, Qt::Key_Return);
            TypeText(f, "/");
        });
        TypeText(FTotStart, "05");
        EXPECT_EQ(Shown().back(),
                  "The data directory " + other + " is used from the next start of the program.");
        FMain->SaveUserSettings();
        TUser saved;
        saved.Load(Dir / "TOTUSER.USR");
        EXPECT_EQ(saved.DataDir, other);
        // The client stays named for when its directory is back.
        EXPECT_EQ(saved.ClientID, "08OAKS");
        ::chmod(data.c_str(), 0755);
        TearDown();
        SetUp();
    }
}

}  // namespace

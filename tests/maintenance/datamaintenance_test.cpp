// Reindex, pick-list rebuild, back-up and restore on real client directories, with
// a second process playing another workstation.

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/pendingrestore.h"
#include "app/smalldialogs.h"
#include "maintenance/datamaintenance.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sharelocks.h"
#include "tests/maintenance/clientformsfixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Runs the data maintenance commands (reindex, pick-list rebuild, back-up and restore) against
// client directories made by ClientFormsFixture, and checks the messages shown, the bytes left on
// disk and whether a client stays open. DataMaintenanceTest makes 08ACME, makes it current and
// lists it. RestoreTest adds 08OLD and backs it up to bak/08OLD/. RestoreCutTest replays a
// restore's own steps up to a chosen point, then checks that the next opening either finishes or
// drops that restore. RestoreIDTest removes 08OLD so that a restore must settle which client ID it
// goes to. Expected messages rely on Dialogs.Messages being cleared between calls, because Shown()
// returns everything gathered since the last clear.
const char* const Tables[] = {"CLIENT.DBF", "EMPLOYEE.DBF", "TOTTRANS.DBF"};

// Each test starts with 08ACME made, its payer ID set, chosen as the user's client, the menu
// started and one pick-list row for it. Reader is the table handed to the rebuild and restore
// calls.
class DataMaintenanceTest : public ClientFormsFixture {
protected:
    void SetUp() override
    {
        ClientFormsFixture::SetUp();
        StartMain();
        MakeClient("08ACME", "ACME SUPPLY");
        SetPayerID("08ACME");
        // SetPayerID puts back whatever ClientID was current before it ran, so 08ACME is chosen
        // explicitly afterwards.
        FMain->User->ClientID = "08ACME";
        StartMenu();
        AddPickListRows({{"08ACME", "ACME SUPPLY"}});
        // Reader is made with FMain passed to its constructor and is never deleted in this
        // fixture.
        Reader = new TDaroruTable(FMain);
    }
    // The ID stored in the client's payer record, as a new client gets it.
    static void SetPayerID(const String& ID)
    {
        // The client tables open for whatever User->ClientID names, so the ID is swapped in around
        // a close and reopen; the caller's ID is restored and its client reopened at the end.
        const String previous = FMain->User->ClientID;
        DClientDataBase->CloseClient();
        FMain->User->ClientID = ID;
        DClientDataBase->OpenClient();
        DClientDataBase->tblClient->Edit();
        DClientDataBase->tblClient->FieldByName("ID")->SetAsString(ID);
        DClientDataBase->tblClient->Post();
        DClientDataBase->CloseClient();
        FMain->User->ClientID = previous;
        DClientDataBase->OpenClient();
    }
    // The bytes of the client's three tables.
    std::vector<String> TableBytes(const String& ClientDir) const
    {
        // The order follows Tables, so element i holds Tables[i]. ClientDir must end in a
        // separator, because table names are appended to it directly.
        std::vector<String> bytes;
        for (const char* table : Tables)
            bytes.push_back(Dir.Read(ClientDir + table));
        return bytes;
    }
    // Checks only the client table; RestoreCutTest::WhollyOpen checks all three.
    bool ClientOpen() const { return DClientDataBase->tblClient->Active(); }

    TDaroruTable* Reader = nullptr;
};

// ---- Reindex

TEST_F(DataMaintenanceTest, ReindexRebuildsTheCurrentClientsIndexes)
{
    // The client is closed so its index file can be deleted; reopening then leaves it without
    // EMPLOYEE.CDX for the reindex to rebuild.
    DClientDataBase->CloseClient();
    DeleteFile(Dir / "08ACME/EMPLOYEE.CDX");
    DClientDataBase->OpenClient();
    ReindexCurrentClient();
    EXPECT_THAT(Shown(), ElementsAre("Re-index complete for - 08ACME"));
    EXPECT_TRUE(FileExists(Dir / "08ACME/EMPLOYEE.CDX"));
    EXPECT_TRUE(ClientOpen());
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    // A positive TagArea for LAST is taken as proof that the rebuilt index holds its tags and is
    // not just an empty file.
    EXPECT_GT(recipients->TagArea("LAST"), 0);

    // Cleared so that Shown holds only the second call's message. With an empty ClientID the
    // reindex refuses to run.
    Dialogs.Messages.clear();
    FMain->User->ClientID.clear();
    ReindexCurrentClient();
    EXPECT_THAT(Shown(), ElementsAre("A current client has not been selected."));
}

TEST_F(DataMaintenanceTest, ReindexLeavesATableInUseElsewhereAndItsIndexAlone)
{
    // Closed so that the other workstation alone holds TOTTRANS.DBF.
    DClientDataBase->CloseClient();
    // The index bytes are taken first, to show the refused reindex leaves TOTTRANS.CDX untouched.
    const String index = Dir.Read("08ACME/TOTTRANS.CDX");
    {
        // The inner scope ends the other workstation's hold before anything is checked.
        TOtherWorkstation other(Dir / "08ACME/TOTTRANS.DBF", false);
        ReindexCurrentClient();
    }
    // The refusal names the held table, and ClientInUseMessage follows it.
    EXPECT_THAT(Shown(), ElementsAre("Unable to perform re-index\nThe file " + Dir / "08ACME/TOTTRANS.DBF" +
                                             " is in use by another user.",
                                     ClientInUseMessage));
    EXPECT_EQ(Dir.Read("08ACME/TOTTRANS.CDX"), index);
}

TEST_F(DataMaintenanceTest, ReindexOfAClientMissingATableNamesIt)
{
    DClientDataBase->CloseClient();
    DeleteFile(Dir / "08ACME/TOTTRANS.DBF");
    ReindexCurrentClient();
    const String missing = "The file " + Dir / "08ACME/TOTTRANS.DBF" + " does not exist.";
    // The second message joins ClientInUseMessage to the same missing-file line, so both messages
    // name the absent table.
    EXPECT_THAT(Shown(), ElementsAre("Unable to perform re-index\n" + missing,
                                     String(ClientInUseMessage) + "\n" + missing));
}

// ---- Rebuilding the pick list

TEST_F(DataMaintenanceTest, RebuildListsTheClientDirectoriesByName)
{
    // A1 is a valid second client. Its CLIENT.DBF is copied into the directories below, so those
    // differ from a client only in their names or place.
    MakeClient("A1", "ALPHA");
    // OLD has no client file, so it is dropped without being named.
    ForceDirectories(Dir / "OLD");
    // LONGNAME01 has a readable client file, but its name is not taken as a client ID, so it is
    // the one directory the message names.
    ForceDirectories(Dir / "LONGNAME01");
    std::filesystem::copy_file(Dir / "A1/CLIENT.DBF", Dir / "LONGNAME01/CLIENT.DBF");
    // A.B also holds a client file, yet it is left out of both the list and the message.
    ForceDirectories(Dir / "A.B");
    std::filesystem::copy_file(Dir / "A1/CLIENT.DBF", Dir / "A.B/CLIENT.DBF");
    // A client file lying in Dir itself is no client directory.
    std::filesystem::copy_file(Dir / "A1/CLIENT.DBF", Dir / "CLIENT.DBF");
    // ZZ has no directory, so the rebuilt list drops it.
    AddPickListRows({{"ZZ", "GONE"}});
    // The caption is checked after the call to be the one set here.
    FTotStart->SetCaption("Configuration");

    ReconstructClientList(FTotStart, Reader);

    // Rows read ID|name|directory, in the order of the directory names.
    EXPECT_THAT(PickList(), ElementsAre("08ACME|ACME SUPPLY|" + Dir / "08ACME", "A1|ALPHA|" + Dir / "A1"));
    EXPECT_THAT(Shown(),
                ElementsAre("Client List Reconstruct Finished.\n\nThese directories were left out: their "
                            "names are no client IDs or their client file cannot be read:\nLONGNAME01"));
    EXPECT_EQ(FTotStart->Caption(), "Configuration");
    EXPECT_TRUE(ClientOpen());
    // The rebuild closes the pick-list table it used, while the client stays open.
    EXPECT_FALSE(DClientDataBase->tblClientList->Active());
}

TEST_F(DataMaintenanceTest, RebuildKeepsAListInUseElsewhere)
{
    // The list's bytes are kept so they can be compared after the refused rebuild.
    const String list = Dir.Read("CLIENTLIST.DBF");
    {
        TOtherWorkstation other(Dir / "CLIENTLIST.DBF", false);
        ReconstructClientList(FTotStart, Reader);
    }
    EXPECT_THAT(Shown(), ElementsAre("File in use unable to reconstruct at this time."));
    EXPECT_EQ(Dir.Read("CLIENTLIST.DBF"), list);
    EXPECT_TRUE(ClientOpen());
    // With no caption set beforehand, the refused rebuild leaves the main caption as the fixture
    // started it.
    EXPECT_EQ(FTotStart->Caption(), "1099 Totamund Main");
}

// ---- Back-up

TEST_F(DataMaintenanceTest, BackUpCopiesTheThreeTablesIntoTheClientsFolder)
{
    // A stale CLIENT.DBF already in the target must be replaced by the current table.
    Dir.Write("bak/08ACME/CLIENT.DBF", "an older copy");
    // The client's ID becomes a subfolder of the root either way; the later tests pass bak/ with
    // the separator.
    BackupClientTo(Dir / "bak");  // no "/" at the end
    EXPECT_THAT(Shown(), ElementsAre("Back up complete"));
    EXPECT_EQ(TableBytes(Dir / "bak/08ACME/"), TableBytes(Dir / "08ACME/"));
    // Only the tables are copied. Index files stay behind, and a restore rebuilds them (see
    // RestoreIntoAnEmptyPlace).
    EXPECT_FALSE(FileExists(Dir / "bak/08ACME/EMPLOYEE.CDX"));
    EXPECT_TRUE(ClientOpen());
}

// The set put in place keeps the back-up folder's mode (others on a shared
// back-up folder read it still), and a first back-up gets a plain folder's.
TEST_F(DataMaintenanceTest, BackUpKeepsTheBackUpFoldersMode)
{
    // A umask of 022 fixes what a newly made folder gets, so the first case expects 0755. The
    // caller's mask is put back when the test ends.
    const mode_t mask = ::umask(022);
    const ScopeExit restoreMask([mask] { ::umask(mask); });
    const struct {
        const char* Name;
        mode_t Before;  // 0: no earlier back-up
        mode_t After;
    } cases[] = {{"readable by all", 0755, 0755}, {"group shared", 02770, 02770}, {"first", 0, 0755}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const String root = Dir / (String("bak-") + c.Name);
        ForceDirectories(root + "/08ACME");
        // The folder is made in every case, then removed again for the first case, so that case's
        // back-up has to create it.
        if (c.Before == 0)
            std::filesystem::remove(root + "/08ACME");
        else
            ::chmod((root + "/08ACME").c_str(), c.Before);
        Dialogs.Messages.clear();
        BackupClientTo(root);
        EXPECT_THAT(Shown(), ElementsAre("Back up complete"));
        struct stat st { };
        ASSERT_EQ(::stat((root + "/08ACME").c_str(), &st), 0);
        // Masking with 07777 keeps the permission, set-ID and sticky bits and drops the file-type
        // bits.
        EXPECT_EQ(st.st_mode & 07777, c.After);
        EXPECT_EQ(TableBytes(root + "/08ACME/"), TableBytes(Dir / "08ACME/"));
    }
}

// The program run from a folder a file manager made, with an accent in its UTF-8
// name: the client is made, opened, written and backed up there under that name.
TEST_F(DataMaintenanceTest, AClientInAFolderWithAnAccentIsMadeOpenedAndBackedUp)
{
    // The program is ended so it can start again with ProgramDirOverride in force.
    EndProgram();
    // onDisk is the folder name exactly as the file manager wrote it.
    const std::string onDisk = "A\xC3\xB1o fiscal 2008/";
    std::filesystem::create_directory(Dir / onDisk);
    // The override spells the same folder with another byte sequence. The checks below expect
    // every file under onDisk and none under this spelling, so the program must map one to the
    // other.
    TFMain::ProgramDirOverride = Dir / "A\xF1o fiscal 2008/";
    StartOnClient("08ACME", "ACME SUPPLY");
    ASSERT_TRUE(ClientOpen());
    EXPECT_EQ(Payer("NAME1"), "ACME SUPPLY");
    // The back-up root is also given in the single-byte spelling, and its files are read back
    // under a three-byte name.
    BackupClientTo(Dir / "Copia de seguridad \x80");
    EXPECT_THAT(Shown(), ElementsAre("Back up complete"));
    for (const char* table : Tables) {
        EXPECT_EQ(Dir.Read("Copia de seguridad \xE2\x82\xAC/08ACME/" + String(table)),
                  Dir.Read(onDisk + "08ACME/" + table))
                << table;
    }
    // The index stays in the client's folder under onDisk; it is not part of the back-up.
    EXPECT_TRUE(std::filesystem::exists(Dir / onDisk + "08ACME/TOTTRANS.CDX"));
    EXPECT_FALSE(std::filesystem::exists(Dir / "A\xF1o fiscal 2008"));
}

// A back-up that cannot copy every table leaves the back-up folder as it was:
// no folder, or the earlier back-up whole, never some tables of each.
TEST_F(DataMaintenanceTest, BackUpReportsEachTableItCouldNotCopyAndChangesNothing)
{
    // Runs once with no earlier back-up and once over an earlier one; the expected messages and
    // folder state differ between the two.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier back-up" : "into no back-up");
        Dialogs.Messages.clear();
        // Each round starts with no bak folder at all.
        std::filesystem::remove_all(Dir / "bak");
        if (earlier) {
            // In the second round a full back-up is made first; the failing back-up must then
            // leave it byte for byte.
            BackupClientTo(Dir / "bak/");
            Dialogs.Messages.clear();
        }
        const auto before = TableBytes(Dir / "bak/08ACME/");
        // The client is closed so its recipient table can be deleted, which makes the back-up
        // unable to copy EMPLOYEE.DBF.
        DClientDataBase->CloseClient();
        const String recipients = Dir.Read("08ACME/EMPLOYEE.DBF");
        DeleteFile(Dir / "08ACME/EMPLOYEE.DBF");
        BackupClientTo(Dir / "bak/");
        // Three messages in order: the failed copy with the system's error text, what became of
        // the back-up folder, and ClientInUseMessage naming the missing table.
        EXPECT_THAT(
                Shown(),
                ElementsAre("Back up of " + Dir / "08ACME/EMPLOYEE.DBF failed: No such file or directory.",
                            earlier ? "Nothing was changed in " + Dir / "bak/08ACME/" +
                                              ": it holds the earlier back-up still."
                                    : "No back-up of 08ACME was made in " + Dir / "bak/" + ".",
                            ClientInUseMessage + ("\nThe file " + Dir / "08ACME/EMPLOYEE.DBF") +
                                    " does not exist."));
        EXPECT_EQ(TableBytes(Dir / "bak/08ACME/"), before);
        EXPECT_EQ(DirectoryExists(Dir / "bak/08ACME"), earlier);
        // Nothing half made is left beside it.
        EXPECT_EQ(ListFiles(Dir / "bak/", "*", lkAll),
                  earlier ? std::vector<String> {"08ACME"} : std::vector<String> {});
        // The table is written back and 08ACME reopened, so the next round starts as the fixture
        // left things.
        Dir.Write("08ACME/EMPLOYEE.DBF", recipients);
        FMain->User->ClientID = "08ACME";
        DClientDataBase->OpenClient();
    }
}

TEST_F(DataMaintenanceTest, BackUpWaitsForAClientNoOneElseUses)
{
    {
        // Holding CLIENT.DBF elsewhere stops the back-up before any folder is made.
        TOtherWorkstation other(Dir / "08ACME/CLIENT.DBF", false);
        BackupClientTo(Dir / "bak/");
    }
    EXPECT_THAT(Shown(),
                ElementsAre("The client 08ACME is in use on another workstation.  Nothing was backed up."));
    EXPECT_FALSE(DirectoryExists(Dir / "bak/08ACME"));
    EXPECT_TRUE(ClientOpen());

    Dialogs.Messages.clear();
    // With no current client the back-up refuses before any copying.
    FMain->User->ClientID.clear();
    BackupClientTo(Dir / "bak/");
    EXPECT_THAT(Shown(), ElementsAre("A current client is not active to backup."));
}

TEST_F(DataMaintenanceTest, TheDirectoryDialogChoosesAndItsCloseBoxStops)
{
    // bak exists, so the path typed later names an existing folder.
    ForceDirectories(Dir / "bak");
    // A leftover DialogResult must not be used when the box is closed without a choice.
    FMain->DialogResult = Dir / "stale/";
    WhenShown<TFPathDialog>([](TFPathDialog* Form) {
        EXPECT_EQ(Form->Label4->Caption(), "Select Data Path To Backup Files To");
        Form->Close();
    });
    BackupClient();
    EXPECT_THAT(Shown(), IsEmpty());
    EXPECT_FALSE(DirectoryExists(Dir / "stale"));
    EXPECT_TRUE(ClientOpen());

    // Typed without a trailing separator, like the root in BackUpCopiesTheThreeTables.
    const String typed = Dir / "bak";
    WhenShown<TFPathDialog>([typed](TFPathDialog* Form) {
        Form->Edit1->SetFocus();
        TypeText(Form, typed.c_str());
        PressKey(Form, Qt::Key_Return);
    });
    BackupClient();
    EXPECT_THAT(Shown(), ElementsAre("Back up complete"));
    EXPECT_TRUE(FileExists(Dir / "bak/08ACME/TOTTRANS.DBF"));

    Dialogs.Messages.clear();
    // The restore shows the same dialog with its own caption; closing it runs nothing.
    WhenShown<TFPathDialog>([](TFPathDialog* Form) {
        EXPECT_EQ(Form->Label4->Caption(), "Select Data Path To Restore Files From");
        Form->Close();
    });
    RestoreClient(Reader);
    EXPECT_THAT(Shown(), IsEmpty());
}

// Esc leaves the dialog and nothing runs; Enter on an empty line waits for a path.
TEST_F(DataMaintenanceTest, EscLeavesThePathDialogAndAnEmptyLineRunsNothing)
{
    // Set so it can be shown that Escape does not fall back on an old result.
    FMain->DialogResult = Dir / "stale/";
    bool stillOpen = false;
    WhenShown<TFPathDialog>([&stillOpen](TFPathDialog* Form) {
        Form->Edit1->SetFocus();
        PressKey(Form, Qt::Key_Return);
        // Return on the empty line leaves ModalResult at mrNone, so the dialog is still up when
        // Escape is pressed.
        stillOpen = Form->ModalResult() == mrNone;
        PressKey(Form, Qt::Key_Escape);
    });
    BackupClient();
    EXPECT_TRUE(stillOpen);
    EXPECT_THAT(Shown(), IsEmpty());
    EXPECT_FALSE(DirectoryExists(Dir / "stale"));
    EXPECT_TRUE(ClientOpen());

    WhenShown<TFPathDialog>([](TFPathDialog* Form) {
        // A line of blanks is handled like an empty one: Return runs no restore, and Escape then
        // leaves.
        TypeText(Form, "   ");
        PressKey(Form, Qt::Key_Return);
        PressKey(Form, Qt::Key_Escape);
    });
    RestoreClient(Reader);
    EXPECT_THAT(Shown(), IsEmpty());
    // The current client is unchanged after the abandoned restore.
    EXPECT_EQ(FMain->User->ClientID, "08ACME");
}

// ---- Restore

class RestoreTest : public DataMaintenanceTest {
protected:
    void SetUp() override
    {
        DataMaintenanceTest::SetUp();
        // 08OLD gets its own ID in its payer record, so the back-up names it.
        MakeClient("08OLD", "OLD CO");
        SetPayerID("08OLD");
        BackUpOld();
    }
    // Backs 08OLD up to bak/08OLD/; 08ACME stays current.
    void BackUpOld()
    {
        // The back-up acts on the current client, so 08ACME is closed and 08OLD chosen just for
        // the call.
        DClientDataBase->CloseClient();
        FMain->User->ClientID = "08OLD";
        BackupClientTo(Dir / "bak/");
        // The back-up leaves the client it copied open, so 08OLD is closed before 08ACME is made
        // current and reopened; the back-up's message is then cleared.
        DClientDataBase->CloseClient();
        FMain->User->ClientID = "08ACME";
        DClientDataBase->OpenClient();
        Dialogs.Messages.clear();
    }
    // Ends in a separator so table names can be appended.
    String Backup() const { return Dir / "bak/08OLD/"; }
};

TEST_F(RestoreTest, RestoreDropsTheJournalOfTheTablesItReplaces)
{
    DClientDataBase->CloseClient();
    // A journal beside 08OLD's TOTTRANS belongs to the tables being replaced, so the restore must
    // remove it.
    Dir.Write("08OLD/TOTTRANS.JNL", "left by a write that never finished");
    // Answers the one overwrite question, since 08OLD already exists.
    Dialogs.AnswerMessage(mrYes);  // overwrite 08OLD
    RestoreClientFrom(Backup(), Reader);
    // Only the last message is checked; the re-index message comes before it.
    EXPECT_EQ(Shown().back(), "Restoration for 08OLD complete");
    EXPECT_FALSE(FileExists(Dir / "08OLD/TOTTRANS.JNL"));
    EXPECT_EQ(TableBytes(Dir / "08OLD/"), TableBytes(Backup()));
    // Neither the marker nor any .NEW copy, the restore's own working files, may remain after it.
    EXPECT_FALSE(FileExists(Dir / "08OLD/" + PendingRestoreMarker));
    EXPECT_THAT(ListFiles(Dir / "08OLD/", "*.NEW"), IsEmpty());
}

TEST_F(RestoreTest, RestoreIntoAnEmptyPlaceMakesTheClientCurrentAndListsIt)
{
    // With no 08OLD directory, no overwrite question is asked.
    std::filesystem::remove_all(Dir / "08OLD");
    RestoreClientFrom(Backup(), Reader);
    // Re-index comes first and builds the indexes the back-up does not carry.
    EXPECT_THAT(Shown(), ElementsAre("Re-index complete for - 08OLD", "Restoration for 08OLD complete"));
    EXPECT_EQ(FMain->User->ClientID, "08OLD");
    EXPECT_TRUE(ClientOpen());
    EXPECT_EQ(Payer("NAME1"), "OLD CO");
    EXPECT_EQ(TableBytes(Dir / "08OLD/"), TableBytes(Backup()));
    EXPECT_TRUE(FileExists(Dir / "08OLD/TOTTRANS.CDX"));
    EXPECT_THAT(PickList(),
                ElementsAre("08ACME|ACME SUPPLY|" + Dir / "08ACME", "08OLD|OLD CO|" + Dir / "08OLD"));
}

TEST_F(RestoreTest, RestoreWorksWithNoClientOpen)
{
    std::filesystem::remove_all(Dir / "08OLD");
    DClientDataBase->CloseClient();
    FMain->User->ClientID.clear();
    RestoreClientFrom(Backup(), Reader);
    EXPECT_THAT(Shown(), ElementsAre("Re-index complete for - 08OLD", "Restoration for 08OLD complete"));
    EXPECT_EQ(FMain->User->ClientID, "08OLD");
}

TEST_F(RestoreTest, RestoreOverAClientAsksFirst)
{
    const std::vector<String> before = TableBytes(Dir / "08OLD/");
    // The backed-up payer has another name than the one in the data directory now.
    FMain->User->ClientID = "08OLD";
    DClientDataBase->CloseClient();
    DClientDataBase->OpenClient();
    DClientDataBase->tblClient->Edit();
    DClientDataBase->tblClient->FieldByName("NAME1")->SetAsString("RENAMED CO");
    DClientDataBase->tblClient->Post();
    DClientDataBase->CloseClient();
    FMain->User->ClientID = "08ACME";
    DClientDataBase->OpenClient();
    const std::vector<String> renamed = TableBytes(Dir / "08OLD/");
    ASSERT_NE(renamed, before);
    // The pick list is brought in line with the renamed payer.
    AddPickListRows({{"08OLD", "RENAMED CO"}});

    // Refusing the question must leave 08OLD and the current client as they were.
    Dialogs.AnswerMessage(mrNo);
    RestoreClientFrom(Backup(), Reader);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0],
              "Client files already exist.  By continuing you will overwrite all existing data for 08OLD "
              "(RENAMED CO) at the selected path location.  Do you want to continue?");
    EXPECT_EQ(TableBytes(Dir / "08OLD/"), renamed);
    EXPECT_EQ(FMain->User->ClientID, "08ACME");

    Dialogs.Messages.clear();
    Dialogs.AnswerMessage(mrYes);
    RestoreClientFrom(Backup(), Reader);
    // Three messages: the question, the re-index and the completion.
    EXPECT_EQ(Shown().size(), 3u);
    EXPECT_EQ(TableBytes(Dir / "08OLD/"), TableBytes(Backup()));
    // The renamed row is replaced by the back-up's payer name, not added beside it.
    EXPECT_THAT(PickList(),
                ElementsAre("08ACME|ACME SUPPLY|" + Dir / "08ACME", "08OLD|OLD CO|" + Dir / "08OLD"));
}

TEST_F(RestoreTest, RestoreOverwritesNothingUnlessItCanTakeEverything)
{
    const std::vector<String> before = TableBytes(Dir / "08OLD/");
    const std::vector<String> list = PickList();
    struct Case {
        const char* Name;
        std::function<void()> Spoil;
        String Message;
    } cases[] = {
            {"a missing table", [this] { DeleteFile(Backup() + "TOTTRANS.DBF"); },
             "Unable to restore " + Backup() + "TOTTRANS.DBF"},
            {"no client there", [this] { DeleteFile(Backup() + "CLIENT.DBF"); },
             "A valid client was not found at the selected path.  No restoration took place."},
            // Tables of two moments: payments whose recipient the back-up does not hold.
            {"a back-up of two moments",
             [this] {
                 // Opened straight on the back-up folder, apart from the client module's tables.
                 TDaroruTable payments(nullptr);
                 payments.SetDatabaseName(Backup());
                 payments.SetTableName(Backup() + "TOTTRANS.DBF");
                 payments.Open();
                 // Two payments to R9, a recipient the back-up does not hold, make the count in
                 // the message 2.
                 for (int i = 0; i < 2; ++i) {
                     payments.Append();
                     payments.FieldByName("EMP_ID")->SetAsString("R9");
                     payments.Post();
                 }
                 payments.Close();
             },
             "The back-up in " + Backup() +
                     " is not of one moment: 2 payments name a recipient the back-up does not hold (R9).  "
                     "No restoration took place."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh back-up each round, so only this case's damage is present.
        BackUpOld();
        c.Spoil();
        Dialogs.AnswerMessage(mrYes);
        RestoreClientFrom(Backup(), Reader);
        EXPECT_EQ(Shown().back(), c.Message);
        // The old files, the current client, its open state and the pick list must all survive a
        // refused restore.
        EXPECT_EQ(TableBytes(Dir / "08OLD/"), before);
        EXPECT_EQ(FMain->User->ClientID, "08ACME");
        EXPECT_TRUE(ClientOpen());
        EXPECT_EQ(PickList(), list);
    }
}

TEST_F(RestoreTest, RestoreLeavesAClientInUseElsewhere)
{
    const std::vector<String> before = TableBytes(Dir / "08OLD/");
    Dialogs.AnswerMessage(mrYes);
    {
        TOtherWorkstation other(Dir / "08OLD/CLIENT.DBF", false);
        // The other workstation holds 08OLD's client file while the restore runs; its hold ends
        // with the scope.
        RestoreClientFrom(Backup(), Reader);
    }
    EXPECT_EQ(Shown().back(),
              "The client 08OLD is in use on another workstation.  No restoration took place.");
    EXPECT_EQ(TableBytes(Dir / "08OLD/"), before);
    EXPECT_EQ(FMain->User->ClientID, "08ACME");
    EXPECT_TRUE(ClientOpen());
}

// ---- A restore cut short, as by a power cut, and the client's next opening

class RestoreCutTest : public RestoreTest {
protected:
    void SetUp() override
    {
        RestoreTest::SetUp();
        // Every table of 08OLD comes to differ from its back-up: a renamed payer, a
        // recipient and a payment to it.
        OpenOld();
        DClientDataBase->tblClient->Edit();
        DClientDataBase->tblClient->FieldByName("NAME1")->SetAsString("RENAMED CO");
        DClientDataBase->tblClient->Post();
        TDaroruTable* recipients = DClientDataBase->tblEmployee;
        recipients->Append();
        recipients->FieldByName("ID")->SetAsString("R1");
        recipients->Post();
        TDaroruTable* payments = DClientDataBase->tblTransactions;
        payments->Append();
        payments->FieldByName("EMP_ID")->SetAsString("R1");
        payments->FieldByName("AMOUNT")->SetAsString("100.00");
        payments->Post();
        // Recipient totals are brought up to date after the new payment, before the client is
        // closed and its bytes taken.
        recipients->First();
        DClientDataBase->RecalcRecipientTotals();
        DClientDataBase->CloseClient();
        // Old holds the tables and then the index files, in ClientBytes' order.
        Old = ClientBytes();
        const std::vector<String> backedUp = TableBytes(Backup());
        // Every table must differ from its back-up; otherwise a restored table and an old one
        // could not be told apart below.
        for (size_t i = 0; i < backedUp.size(); ++i)
            ASSERT_NE(Old[i], backedUp[i]) << Tables[i];
    }
    String OldDir() const { return Dir / "08OLD/"; }
    // The bytes of 08OLD's tables, then of its index files.
    std::vector<String> ClientBytes() const
    {
        std::vector<String> bytes = TableBytes(OldDir());
        for (const char* index : Indexes)
            bytes.push_back(Dir.Read(OldDir() + index));
        return bytes;
    }
    // 08OLD's files as they were before any restore.
    void PutBackOld()
    {
        DClientDataBase->CloseClient();
        for (size_t i = 0; i < std::size(Tables); ++i)
            Dir.Write("08OLD/" + String(Tables[i]), Old[i]);
        // The index bytes sit in Old after the tables, at std::size(Tables) + i.
        for (size_t i = 0; i < std::size(Indexes); ++i)
            Dir.Write("08OLD/" + String(Indexes[i]), Old[std::size(Tables) + i]);
    }
    // The restore's own steps, stopped where a power cut would stop them: the
    // copies (the last one half written when there is no marker yet), the marker,
    // the first Renames renames and, with Removed, the old index files' removal;
    // with HalfBuilt, an index build cut half way.
    void CutRestore(bool Marked, size_t Renames, bool Removed, bool HalfBuilt = false)
    {
        // Replaced lists the tables and Removed the index files, in the order this replay steps
        // through them.
        const TPendingRestore steps {{std::begin(Tables), std::end(Tables)},
                                     {std::begin(Indexes), std::end(Indexes)}};
        // Each copy lands beside its live table as table + PendingCopySuffix; the live tables are
        // untouched at this point.
        for (const String& table : steps.Replaced)
            ASSERT_TRUE(CopyFile(Backup() + table, OldDir() + table + PendingCopySuffix, false));
        if (!Marked) {
            // Without a marker, the last copy is cut to half its bytes, as a cut during copying
            // would leave it.
            const String last = steps.Replaced.back();
            const String bytes = Dir.Read(Backup() + last);
            Dir.Write("08OLD/" + last + PendingCopySuffix, bytes.substr(0, bytes.size() / 2));
            return;
        }
        // Once the marker is written, every copy is whole and the next opening is expected to
        // finish the restore.
        ASSERT_TRUE(BeginPendingRestore(OldDir(), steps));
        // Renames follow Replaced's order; Renames = 1 puts only CLIENT.DBF in place.
        for (size_t i = 0; i < Renames; ++i) {
            const String table = OldDir() + steps.Replaced[i];
            ASSERT_TRUE(RenameFile(table + PendingCopySuffix, table));
        }
        // Removed decides whether steps.Removed or an empty list is walked.
        for (const String& index : Removed ? steps.Removed : std::vector<String>()) {
            ASSERT_TRUE(DeleteFile(OldDir() + index));
        }
        if (HalfBuilt)
            Dir.Write("08OLD/TOTTRANS.CDX", Old.back().substr(0, Old.back().size() / 2));
    }
    // Makes 08OLD the current client and opens it, as the program does.
    static void OpenOld()
    {
        DClientDataBase->CloseClient();
        FMain->User->ClientID = "08OLD";
        DClientDataBase->OpenClient();
    }
    // Whether the recipient R1 and the payment to it are found through the
    // indexes: an index left beside a table it does not describe gives another
    // answer than the table.
    static std::pair<bool, bool> SeeksR1()
    {
        TDaroruTable* recipients = DClientDataBase->tblEmployee;
        // Seek then looks recipients up by ID and payments by EMP_ID.
        recipients->SetOrder(recipients->TagArea("ID"));
        TDaroruTable* payments = DClientDataBase->tblTransactions;
        payments->SetOrder(payments->TagArea("EMP_ID"));
        // R1 exists only in the old tables. So (false, false) means the restored tables have
        // indexes made for them, while (true, true) means the old client is whole.
        return {recipients->Seek("R1"), payments->Seek("R1")};
    }
    static bool WhollyOpen()
    {
        return DClientDataBase->tblClient->Active() && DClientDataBase->tblEmployee->Active() &&
               DClientDataBase->tblTransactions->Active();
    }
    bool LeftoversGone() const
    {
        // An index left over from the old tables is caught by SeeksR1, not here.
        return !FileExists(OldDir() + PendingRestoreMarker) && ListFiles(OldDir(), "*.NEW").empty();
    }

    static constexpr const char* Indexes[] = {"EMPLOYEE.CDX", "TOTTRANS.CDX"};
    std::vector<String> Old;
};

TEST_F(RestoreCutTest, TheNextOpeningHasTheClientWhollyRestoredOrWhollyOld)
{
    const struct Case {
        const char* Name;
        bool Marked;
        size_t Renames;
        bool Removed;
        bool HalfBuilt;
        bool Restored;  // the cut came after every copy was complete
    } cases[] = {
            {"cut while copying", false, 0, false, false, false},
            {"cut after the marker", true, 0, false, false, true},
            {"cut after 1 of 3 renames", true, 1, false, false, true},
            {"cut after 2 of 3 renames", true, 2, false, false, true},
            {"cut after every rename", true, 3, false, false, true},
            {"cut after the old indexes' removal", true, 3, true, false, true},
            {"cut while the indexes were built", true, 3, true, true, true},
    };
    // Only the cut before the marker leaves the old client; every later cut must end with the
    // back-up's tables.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each round starts from the untouched old files, whatever the previous round left.
        PutBackOld();
        Dialogs.Messages.clear();
        CutRestore(c.Marked, c.Renames, c.Removed, c.HalfBuilt);
        // Opening 08OLD is what finishes or drops the cut restore.
        OpenOld();
        EXPECT_THAT(Shown(), IsEmpty());
        ASSERT_TRUE(WhollyOpen());
        EXPECT_TRUE(LeftoversGone());
        if (c.Restored) {
            EXPECT_EQ(TableBytes(OldDir()), TableBytes(Backup()));
            EXPECT_EQ(Payer("NAME1"), "OLD CO");
            EXPECT_EQ(SeeksR1(), std::make_pair(false, false));
        } else {
            EXPECT_EQ(ClientBytes(), Old);
            EXPECT_EQ(Payer("NAME1"), "RENAMED CO");
            EXPECT_EQ(SeeksR1(), std::make_pair(true, true));
        }
    }
}

TEST_F(RestoreCutTest, ACutRestoreIsFinishedOnceItsTablesAreFree)
{
    // Marker and one rename: CLIENT.DBF is already the back-up's, and the other two tables still
    // wait as .NEW copies.
    CutRestore(true, 1, false);
    {
        // With TOTTRANS.DBF held elsewhere, the opening cannot finish; it shows CutRestoreMessage
        // and leaves the client closed, with the marker and copies in place.
        TOtherWorkstation other(OldDir() + "TOTTRANS.DBF", false);
        OpenOld();
        EXPECT_THAT(Shown(), ElementsAre(String(CutRestoreMessage)));
        EXPECT_FALSE(WhollyOpen());
        EXPECT_TRUE(FileExists(OldDir() + PendingRestoreMarker));
        EXPECT_TRUE(FileExists(OldDir() + "TOTTRANS.DBF.NEW"));
    }
    Dialogs.Messages.clear();
    // Once the hold ends, the next opening finishes silently.
    OpenOld();
    EXPECT_THAT(Shown(), IsEmpty());
    ASSERT_TRUE(WhollyOpen());
    EXPECT_EQ(TableBytes(OldDir()), TableBytes(Backup()));
    EXPECT_EQ(SeeksR1(), std::make_pair(false, false));
    EXPECT_TRUE(LeftoversGone());
}

// A restore on another workstation holds its copies until its marker is written.
TEST_F(RestoreCutTest, ACopyARestoreStillHoldsIsNoLeftover)
{
    // Copies without a marker, the last one cut short, as a restore still copying would leave
    // them.
    CutRestore(false, 0, false);
    sharelocks::FileClaim copying;
    // The claim on CLIENT.DBF.NEW stands for a restore on another workstation that is still
    // copying.
    ASSERT_TRUE(copying.Claim(ResolvePath(OldDir() + "CLIENT.DBF.NEW")));
    OpenOld();
    EXPECT_THAT(Shown(), IsEmpty());
    EXPECT_TRUE(WhollyOpen());
    EXPECT_EQ(ClientBytes(), Old);
    // The held copy is not removed as a leftover, and the old client opens unchanged.
    EXPECT_TRUE(FileExists(OldDir() + "CLIENT.DBF.NEW"));
}

// A marker is written whole or not at all; one that reads otherwise, or names a
// file outside the client's directory, is not acted on.
TEST_F(RestoreCutTest, AMarkerThatCannotBeTrustedChangesNothing)
{
    CutRestore(true, 0, false);
    // The marker's text names a file outside 08OLD, so the opening must act on none of it.
    Dir.Write("08OLD/" + String(PendingRestoreMarker), "NEW ../08ACME/CLIENT.DBF\n");
    const std::vector<String> acme = TableBytes(Dir / "08ACME/");
    OpenOld();
    EXPECT_THAT(Shown(), ElementsAre(String(CutRestoreMessage)));
    EXPECT_FALSE(WhollyOpen());
    EXPECT_EQ(ClientBytes(), Old);
    EXPECT_EQ(TableBytes(Dir / "08ACME/"), acme);
    // All three copies stay; none is renamed into place.
    EXPECT_THAT(ListFiles(OldDir(), "*.NEW"), ::testing::SizeIs(3));
}

class RestoreIDTest : public RestoreTest {
protected:
    void SetUp() override
    {
        RestoreTest::SetUp();
        // 08OLD's directory is removed, so the back-up is the only copy of it.
        std::filesystem::remove_all(Dir / "08OLD");
    }
    void SetBackedUpID(const String& ID)
    {
        // Reader is reused, opened exclusively on the back-up's CLIENT.DBF to change the payer ID
        // recorded there, and closed again before the restore uses it.
        Reader->Close();
        Reader->SetDatabaseName(Backup());
        Reader->SetTableName(Backup() + "CLIENT.DBF");
        Reader->SetExclusive(WordTrue);
        Reader->Open();
        Reader->Edit();
        Reader->FieldByName("ID")->SetAsString(ID);
        Reader->Post();
        Reader->Close();
    }
};

// Answers the client ID prompt: Keys typed over the proposal, which Proposal receives.
void WhenAskedForClientID(const char* Keys, String* Proposal = nullptr, String* Prompt = nullptr,
                          const char* Screenshot = nullptr)
{
    WhenShown<TFGetFileID>([Keys, Proposal, Prompt, Screenshot](TFGetFileID* Form) {
        // Proposal and Prompt are read before any key is pressed, so they hold what the program
        // offered.
        if (Proposal)
            *Proposal = Form->KVEdit1->Text();
        if (Prompt)
            *Prompt = Form->Label1->Caption();
        if (Screenshot)
            SaveScreenshot(Form, Screenshot);
        if (*Keys) {
            // Eight Backspaces clear a proposal of up to eight characters before Keys are typed;
            // with empty Keys the proposal is accepted as it stands.
            for (int i = 0; i < 8; ++i)
                PressKey(Form, Qt::Key_Backspace);
            TypeText(Form, Keys);
        }
        PressKey(Form, Qt::Key_Return);
    });
}

// A back-up moved into a directory whose name is not its client's asks for the
// client; what is typed must name a client directory.
TEST_F(RestoreIDTest, RestoreRefusesAnIDThatNamesNoClientDirectory)
{
    // The payer ID points outside the data directory.
    SetBackedUpID("../X");
    const String renamed = Dir / "bak/old copy/";
    // The folder no longer has the client's name, so the ID prompt is shown.
    std::filesystem::rename(Backup(), renamed);
    String proposal;
    WhenAskedForClientID("", &proposal);
    RestoreClientFrom(renamed, Reader);
    EXPECT_EQ(proposal, "../X");
    EXPECT_THAT(Shown(), ElementsAre(UnusableIDMessage("../X", "No restoration took place.")));
    // Neither the directory the ID points at nor 08OLD may be created.
    EXPECT_FALSE(DirectoryExists(Dir / "X"));
    EXPECT_FALSE(DirectoryExists(Dir / "08OLD"));

    Dialogs.Messages.clear();
    WhenAskedForClientID("");
    std::filesystem::rename(renamed, Backup());
    // With no ID in the back-up and a folder name that is no client ID, the proposal is empty, and
    // accepting it restores nothing.
    SetBackedUpID("");
    std::filesystem::rename(Backup(), renamed);
    RestoreClientFrom(renamed, Reader);
    EXPECT_THAT(Shown(), ElementsAre("A client ID was not entered.  No restoration took place."));
    EXPECT_EQ(FMain->User->ClientID, "08ACME");
}

// A copy of a back-up in a folder of another name, chosen by keys in the path dialog:
// the user is asked which client it restores, its payer's ID proposed, and the
// overwrite question names the client chosen. No client takes the folder's name.
TEST_F(RestoreIDTest, ABackupInAFolderOfAnotherNameAsksWhichClientItRestores)
{
    std::filesystem::rename(Backup(), Dir / "bak/tuesday/");
    const String folder = Dir / "bak/tuesday";
    // Runs the full restore command, choosing the folder by typing its path into the dialog.
    const auto restoreByKeys = [this, folder] {
        WhenShown<TFPathDialog>([folder](TFPathDialog* Form) {
            Form->Edit1->SetFocus();
            TypeText(Form, folder.c_str());
            PressKey(Form, Qt::Key_Return);
        });
        RestoreClient(Reader);
    };
    String proposal, prompt;
    WhenAskedForClientID("", &proposal, &prompt, "restore-which-client.png");
    restoreByKeys();
    // The prompt names the folder by its last part and the client by its payer ID.
    EXPECT_EQ(prompt, "The back-up in tuesday holds the client 08OLD.  Restore it into client ID");
    EXPECT_EQ(proposal, "08OLD");
    EXPECT_THAT(Shown(), ElementsAre("Re-index complete for - 08OLD", "Restoration for 08OLD complete"));
    EXPECT_EQ(FMain->User->ClientID, "08OLD");
    // The folder's name, in either case, becomes no client.
    EXPECT_FALSE(DirectoryExists(Dir / "tuesday"));
    EXPECT_FALSE(DirectoryExists(Dir / "TUESDAY"));

    // Again: now the proposed client is there, and the question names it.
    Dialogs.Messages.clear();
    // This answers the overwrite question, which now names 08OLD and its payer.
    Dialogs.AnswerMessage(mrNo);
    WhenAskedForClientID("");
    restoreByKeys();
    EXPECT_THAT(Shown(),
                ElementsAre("Client files already exist.  By continuing you will overwrite all existing "
                            "data for 08OLD (OLD CO) at the selected path location.  Do you want to "
                            "continue?"));

    // Another client typed in lower case is stored in capitals.
    Dialogs.Messages.clear();
    // 09old is typed over the proposal, and the client is made in capitals.
    WhenAskedForClientID("09old");
    restoreByKeys();
    EXPECT_THAT(Shown(), ElementsAre("Re-index complete for - 09OLD", "Restoration for 09OLD complete"));
    EXPECT_EQ(FMain->User->ClientID, "09OLD");
    // The new client's tables are the back-up's own bytes, so the payer record there still names
    // 08OLD.
    EXPECT_EQ(TableBytes(Dir / "09OLD/"), TableBytes(Dir / "bak/tuesday/"));
    EXPECT_THAT(PickList(), ElementsAre("08ACME|ACME SUPPLY|" + Dir / "08ACME",
                                        "08OLD|OLD CO|" + Dir / "08OLD", "09OLD|OLD CO|" + Dir / "09OLD"));
}

// The year-end update copies the payer record, its ID too, into the new year's
// client: the back-up of the new year names the old year's ID. The user is asked,
// with the back-up directory's name proposed; the old year is not touched.
TEST_F(RestoreIDTest, ABackupWhosePayerNamesTheOldYearGoesWhereTheUserSays)
{
    // 08OLD is made again as the old year, whose tables must stay untouched.
    MakeClient("08OLD", "OLD CO");
    const std::vector<String> oldYear = TableBytes(Dir / "08OLD/");
    // The back-up's payer names 08OLD, while its folder is named 09OLD.
    SetBackedUpID("08OLD");
    std::filesystem::rename(Backup(), Dir / "bak/09OLD/");
    String proposal, prompt;
    WhenAskedForClientID("", &proposal, &prompt);
    RestoreClientFrom(Dir / "bak/09OLD/", Reader);
    // The proposal is the folder's name, not the payer's ID.
    EXPECT_EQ(proposal, "09OLD");
    EXPECT_EQ(prompt, "The back-up in 09OLD holds the client 08OLD.  Restore it into client ID");
    EXPECT_THAT(Shown(), ElementsAre("Re-index complete for - 09OLD", "Restoration for 09OLD complete"));
    EXPECT_EQ(FMain->User->ClientID, "09OLD");
    EXPECT_EQ(TableBytes(Dir / "09OLD/"), TableBytes(Dir / "bak/09OLD/"));
    EXPECT_EQ(TableBytes(Dir / "08OLD/"), oldYear);
    // The payer record keeps the ID it was backed up with.
    EXPECT_EQ(Payer("ID"), "08OLD");
}

// A client made by the program's New command has no ID in its payer record.
TEST_F(RestoreIDTest, APayerRecordWithoutIDIsRestoredUnderItsBackupDirectoryName)
{
    SetBackedUpID("");
    // No prompt handler is set: a folder named after a client ID needs no question when the payer
    // record has no ID.
    RestoreClientFrom(Backup(), Reader);
    EXPECT_THAT(Shown(), ElementsAre("Re-index complete for - 08OLD", "Restoration for 08OLD complete"));
    EXPECT_EQ(FMain->User->ClientID, "08OLD");
    EXPECT_EQ(TableBytes(Dir / "08OLD/"), TableBytes(Backup()));
}

}  // namespace

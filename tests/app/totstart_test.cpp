// The main menu: its states with and without a client, its keyboard commands,
// the change to a new client and the close that ends the program.

#include <gmock/gmock.h>

#include <QImage>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "app/clientmaking.h"
#include "app/smalldialogs.h"
#include "app/user.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/sharelocks.h"
#include "platform/rtl/strutils.h"
#include "tests/support/screenshots.h"
#include "tests/support/shellfixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

using MainMenuTest = ShellFixture;

std::vector<bool> Enabled()
{
    std::vector<bool> states;
    for (TControl* c :
         {FTotStart->KVButton1, FTotStart->KVButton2, FTotStart->KVButton3, FTotStart->KVButton4,
          FTotStart->KVButton5, FTotStart->KVButton6, FTotStart->KVButton7})
        states.push_back(c->Enabled());
    states.push_back(FTotStart->BitBtn1->Enabled());
    return states;
}

// The pick list's rows as "ID|NAME|PATH|YEAR".
std::vector<String> PickList()
{
    std::vector<String> rows;
    DClientDataBase->OpenClientList();
    TDaroruTable* list = DClientDataBase->tblClientList;
    for (list->First(); !list->Eof(); list->Next()) {
        String row;
        for (const char* field : {"ID", "NAME", "PATH", "YEAR"})
            row += (row.empty() ? "" : "|") + Trim(list->FieldByName(field)->AsString());
        rows.push_back(row);
    }
    DClientDataBase->CloseClientList();
    return rows;
}

TEST_F(MainMenuTest, FirstStartOffersOnlyTheCommandsWithoutAClient)
{
    Start();
    EXPECT_EQ(FTotStart->Caption(), "1099 Totamund Main");
    EXPECT_TRUE(FTotStart->Widget()->isVisible());
    EXPECT_THAT(Enabled(), ElementsAre(false, false, false, true, true, false, true, false));
    EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- ");
    EXPECT_TRUE(FileExists(Dir / "CLIENTLIST.DBF"));
    EXPECT_THAT(PickList(), IsEmpty());
    EXPECT_EQ(FTotStart->KVLabel1->Caption(), "[01]  Client Information");
    EXPECT_EQ(FTotStart->KVLabel7->Caption(), "[07]  Year-End-Update");
    EXPECT_THAT(Shown(), IsEmpty());
}

// What a start or a command stopped half-way left in the program directory: a
// write test's file (one this user cannot even write), the temporaries of
// copies, a pick list being made, and a pick list whose index was being built.
// The next start is not stopped by any of it, removes it, and gives the pick
// list its tags again. A user's own hidden files there, and in a client's folder
// when the client opens, stay, whatever their names look like.
TEST_F(MainMenuTest, AStartAfterAStoppedOneTidiesUpAndGivesThePickListItsTags)
{
    Start();
    MakeClient("08ACME", "ACME SUPPLY");
    DClientDataBase->OpenClientList();
    DClientDataBase->tblClientList->Append();
    DClientDataBase->tblClientList->FieldByName("ID")->SetAsString("08ACME");
    DClientDataBase->tblClientList->Post();
    DClientDataBase->CloseClientList();
    const String index = Dir.Read("CLIENTLIST.CDX");
    const std::vector<String> users {".1099 letter.draft1", ".budget.new-2025", ".CLIENT.DBF.saved1",
                                     ".notes.backup"};
    for (const String& name : users) {
        Dir.Write(name, "the user's");
        Dir.Write("08ACME/" + name, "the user's");
    }
    for (const char* damage : {"missing", "cut short"}) {
        SCOPED_TRACE(damage);
        EndProgram();
        if (String(damage) == "missing")
            DeleteFile(Dir / "CLIENTLIST.CDX");
        else
            Dir.Write("CLIENTLIST.CDX", index.substr(0, 700));
        for (const char* left :
             {"WRITABLE.TMP", ".TOTUSER.USR.totamund-a1B2c3", ".CLIENTLIST_NEW.DBF.totamund-new-999999",
              "CLIENTLIST_NEW.DBF", "CLIENTLIST_NEW.JNL"})
            Dir.Write(left, "left by a stopped program");
        ::chmod((Dir / "WRITABLE.TMP").c_str(), 0);
        Start();
        EXPECT_THAT(Shown(), IsEmpty());
        // An old write test's file stands in nobody's way and is left.
        EXPECT_THAT(ListFiles(Dir.Path(), "*"),
                    ElementsAre(".1099 letter.draft1", ".budget.new-2025", ".CLIENT.DBF.saved1",
                                ".notes.backup", "CLIENTLIST.CDX", "CLIENTLIST.DBF", "WRITABLE.TMP"));
        DeleteFile(Dir / "WRITABLE.TMP");
        DClientDataBase->OpenClientList();
        TDaroruTable* list = DClientDataBase->tblClientList;
        EXPECT_GT(list->TagArea("ID"), 0);
        EXPECT_GT(list->TagArea("NAME"), 0);
        list->SetOrder(list->TagArea("NAME"));
        list->First();
        EXPECT_EQ(Trim(list->FieldByName("ID")->AsString()), "08ACME");
        DClientDataBase->CloseClientList();
    }
    Dir.Write("08ACME/.EMPLOYEE.BAK.totamund-Qq1Ww2", "left by a stopped copy");
    FMain->User->ClientID = "08ACME";
    DClientDataBase->OpenClient();
    ASSERT_TRUE(DClientDataBase->tblClient->Active());
    EXPECT_EQ(ListFiles(Dir / "08ACME/", ".*"), users);
}

TEST_F(MainMenuTest, TypedNumbersPressTheEnabledButtons)
{
    Start();
    int configurations = 0;
    MenuForms.Configuration = [&] { ++configurations; };
    TypeText(FTotStart, "01");  // no client: disabled
    TypeText(FTotStart, "05");
    TypeText(FTotStart, "06");  // disabled as well
    TypeText(FTotStart, "02");
    EXPECT_EQ(configurations, 1);
    EXPECT_THAT(Shown(), IsEmpty());
    // A command whose form this build lacks says so.
    MenuForms.Configuration = nullptr;
    TypeText(FTotStart, "05");
    EXPECT_THAT(Shown(), ElementsAre(NotAvailableMessage));
}

TEST_F(MainMenuTest, StoredClientIsOpenedAndNamedInTheBanner)
{
    StartOnClient("08ACME", "ACME SUPPLY");
    EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- ACME SUPPLY");
    EXPECT_THAT(Enabled(), ElementsAre(true, true, true, true, true, true, true, true));
    EXPECT_TRUE(DClientDataBase->tblClient->Active());
}

TEST_F(MainMenuTest, StoredClientWithoutTablesIsOfferedForCreation)
{
    StartMain();
    FMain->User->ClientID = "08GONE";
    for (int i = 0; i < 3; ++i)
        Dialogs.AnswerMessage(mrYes);
    StartMenu();
    EXPECT_FALSE(Shown().empty());
    for (const char* table : {"CLIENT.DBF", "EMPLOYEE.DBF", "TOTTRANS.DBF"})
        EXPECT_TRUE(FileExists(Dir / "08GONE/" + table)) << table;
    EXPECT_EQ(FMain->User->ClientID, "08GONE");
    EXPECT_TRUE(DClientDataBase->tblClient->Active());
    EXPECT_TRUE(FTotStart->KVButton1->Enabled());
}

TEST_F(MainMenuTest, StoredClientThatCannotBeOpenedLeavesNoClient)
{
    StartMain();
    FMain->User->ClientID = "08GONE";
    for (int i = 0; i < 3; ++i)
        Dialogs.AnswerMessage(mrNo);
    StartMenu();
    EXPECT_FALSE(DirectoryExists(Dir / "08GONE"));
    EXPECT_THAT(Enabled(), ElementsAre(false, false, false, true, true, false, true, false));
    EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- ");
}

class NewClientTest : public MainMenuTest {
protected:
    void SetUp() override
    {
        MainMenuTest::SetUp();
        StartOnClient("08ACME", "ACME SUPPLY");
        MenuForms.ClientSelection = [](bool& NewClient) {
            NewClient = true;
            return true;
        };
        MenuForms.ClientBasic = [this](bool NewClient) {
            BasicShown.push_back(NewClient);
            DClientDataBase->tblClient->FieldByName("NAME1")->SetAsString("NEW CO");
        };
    }
    // Runs Change Client with ID typed into the prompt.
    void ChangeTo(const char* ID)
    {
        WhenShown<TFGetFileID>([this, ID](TFGetFileID* Form) {
            Prompt = Form->Label1->Caption();
            TypeText(Form, ID);
            PressKey(Form, Qt::Key_Return);
        });
        TypeText(FTotStart, "04");
    }
    std::vector<bool> BasicShown;
    String Prompt;
};

TEST_F(NewClientTest, NewClientGetsItsTablesAndItsPickListRow)
{
    ChangeTo("08new");
    EXPECT_EQ(Prompt, "Enter Unique File ID (i.e. 08CLIENT)");
    EXPECT_THAT(BasicShown, ElementsAre(true));
    EXPECT_EQ(FMain->User->ClientID, "08NEW");
    EXPECT_TRUE(FileExists(Dir / "08NEW/CLIENT.DBF"));
    EXPECT_EQ(Trim(DClientDataBase->tblClient->FieldByName("ID")->AsString()), "08NEW");
    EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- NEW CO");
    EXPECT_THAT(PickList(), ElementsAre("08NEW|NEW CO|" + Dir / "08NEW|"));
    EXPECT_THAT(Shown(), IsEmpty());
}

// The progress form of the new client's tables starts at one step of three.
TEST_F(NewClientTest, NewClientsProgressStartsAtOneOfThree)
{
    // The progress form is modeless: what it shows is looked at as it shows it.
    std::vector<String> shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto* status = dynamic_cast<TFCreateStatus*>(Screen()->Forms(i));
                status && status->Visible()) {
                const String now = IntToStr(status->ProgressBar1->Position()) + "/" +
                                   IntToStr(status->ProgressBar1->Max());
                if (shown.empty() || shown.back() != now)
                    shown.push_back(now);
            }
    });
    watch.start(0);
    ChangeTo("08NEW");
    watch.stop();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "1/3");
    EXPECT_EQ(shown.back(), "3/3");
    EXPECT_EQ(FMain->User->ClientID, "08NEW");
    for (int i = 0; i < Screen()->FormCount(); ++i)
        EXPECT_EQ(dynamic_cast<TFCreateStatus*>(Screen()->Forms(i)), nullptr) << "the progress form is gone";
}

TEST_F(NewClientTest, NoIDOrAnIDInUseLeavesTheCurrentClient)
{
    MakeClient("08OLD", "OLD CO");
    const String payer = Dir.Read("08OLD/CLIENT.DBF");
    for (const char* id : {"", "08old", "../x"}) {
        Dialogs.Messages.clear();
        ChangeTo(id);
        ASSERT_EQ(Shown().size(), 1u) << id;
        EXPECT_EQ(FMain->User->ClientID, "08ACME");
        EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- ACME SUPPLY");
    }
    EXPECT_EQ(Dir.Read("08OLD/CLIENT.DBF"), payer);
    EXPECT_THAT(BasicShown, IsEmpty());
    EXPECT_FALSE(DirectoryExists(Dir / "x"));
    Dialogs.Messages.clear();
    ChangeTo("");
    EXPECT_THAT(Shown(), ElementsAre("A file name was not entered.  Create was aborted."));
}

TEST_F(NewClientTest, AnIDWhoseDirectoryHoldsPartOfAClientIsRefusedBeforeTheClientChanges)
{
    MakeClient("08OLD", "OLD CO");
    for (const char* table : {"EMPLOYEE.DBF", "TOTTRANS.DBF"}) {
        SCOPED_TRACE(table);
        Dir.Write(String("08HALF/") + table, Dir.Read(String("08OLD/") + table));
        Dialogs.Messages.clear();
        ChangeTo("08half");
        EXPECT_THAT(Shown(), ElementsAre("That client ID is already in use.  Create was aborted."));
        EXPECT_EQ(FMain->User->ClientID, "08ACME");
        EXPECT_TRUE(DClientDataBase->tblClient->Active());
        EXPECT_TRUE(DClientDataBase->tblTransactions->Active());
        EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- ACME SUPPLY");
        EXPECT_EQ(ListFiles(Dir / "08HALF/", "*"), std::vector<String> {table});
        DeleteFile(Dir / "08HALF/" + table);
    }
    // Nor does a new client whose directory cannot take its name.
    Dir.Write("08FILE", "a file where the directory would go");
    Dialogs.Messages.clear();
    ChangeTo("08file");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_THAT(Shown()[0], StartsWith("The new client 08FILE could not be made: "));
    EXPECT_THAT(Shown()[0], HasSubstr("Nothing of it was kept"));
    EXPECT_EQ(Dir.Read("08FILE"), "a file where the directory would go");
    EXPECT_THAT(ListFiles(Dir.Path(), ".*", lkDirectories), IsEmpty()) << "nothing is left aside";
    EXPECT_EQ(FMain->User->ClientID, "08ACME");
    EXPECT_TRUE(DClientDataBase->tblClient->Active());
    for (int i = 0; i < Screen()->FormCount(); ++i)
        EXPECT_EQ(dynamic_cast<TFCreateStatus*>(Screen()->Forms(i)), nullptr) << "the progress stays up";
    EXPECT_THAT(BasicShown, IsEmpty());
    EXPECT_THAT(PickList(), IsEmpty());
}

TEST_F(NewClientTest, ChoosingAClientFromTheListMakesItCurrent)
{
    MakeClient("08OLD", "OLD CO");
    String chosen;
    MenuForms.ClientSelection = [&chosen](bool& NewClient) {
        NewClient = false;
        TDaroruTable* list = DClientDataBase->tblClientList;
        list->Append();
        list->FieldByName("ID")->SetAsString(chosen);
        list->Post();
        return true;
    };
    // A row that cannot name a client directory keeps the current client.
    chosen = "../08OLD";
    TypeText(FTotStart, "04");
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(FMain->User->ClientID, "08ACME");
    EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- ACME SUPPLY");

    chosen = "08OLD";
    DeleteFile(Dir / "08OLD/EMPLOYEE.CDX");
    TypeText(FTotStart, "04");
    EXPECT_EQ(FMain->User->ClientID, "08OLD");
    EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- OLD CO");
    // Every change of client rebuilds its index files.
    EXPECT_TRUE(FileExists(Dir / "08OLD/EMPLOYEE.CDX"));
}

// A client another workstation holds cannot be chosen: the user is told, and the
// client current before stays current and open. A client chosen is in the
// settings file at once, so a program that is stopped starts again on it.
TEST_F(NewClientTest, AClientHeldElsewhereKeepsTheCurrentOneAndAChosenOneIsSavedAtOnce)
{
    MakeClient("08OLD", "OLD CO");
    MenuForms.ClientSelection = [](bool& NewClient) {
        NewClient = false;
        TDaroruTable* list = DClientDataBase->tblClientList;
        list->Append();
        list->FieldByName("ID")->SetAsString("08OLD");
        list->Post();
        return true;
    };
    const auto saved = [this] {
        TUser settings;
        settings.Load(Dir / "TOTUSER.USR");
        return settings.ClientID;
    };
    {
        sharelocks::FileClaim elsewhere;
        ASSERT_TRUE(elsewhere.Claim(Dir / "08OLD/TOTTRANS.DBF"));
        TypeText(FTotStart, "04");
    }
    EXPECT_THAT(Shown(), ElementsAre(HasSubstr(ClientInUseMessage)));
    EXPECT_EQ(FMain->User->ClientID, "08ACME");
    EXPECT_TRUE(DClientDataBase->tblEmployee->Active());
    EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- ACME SUPPLY");
    EXPECT_NE(saved(), "08OLD");

    TypeText(FTotStart, "04");
    EXPECT_EQ(FMain->User->ClientID, "08OLD");
    EXPECT_EQ(saved(), "08OLD");
}

// A second program on the same folder, refused the client the first one works in,
// changes none of the settings they share: the next start is on that client again.
TEST_F(MainMenuTest, AProgramRefusedTheClientInUseKeepsItInTheSettings)
{
    StartOnClient("08H9", "HOLDER CO");
    FMain->SaveUserSettings();
    EndProgram();
    const auto saved = [this] {
        TUser settings;
        settings.Load(Dir / "TOTUSER.USR");
        return settings.ClientID;
    };
    {
        // The first program has the client open.
        sharelocks::FileClaim first;
        ASSERT_TRUE(first.Claim(Dir / "08H9/TOTTRANS.DBF"));
        Start();
        EXPECT_THAT(Shown(), ElementsAre(HasSubstr(ClientInUseMessage)));
        EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- ");
        // The second program ends, saving its settings.
        FMain->SaveUserSettings();
        EXPECT_EQ(saved(), "08H9");
        EndProgram();
    }
    Start();
    EXPECT_EQ(FTotStart->Label1->Caption(), "Current Client -- HOLDER CO");
}

// Client Information gives the pick list the payer's new name; one stopped after
// the payer's write, before the list's, has it given at the next start.
TEST_F(NewClientTest, ThePickListTakesThePayersNameAlsoAfterAStop)
{
    DClientDataBase->OpenClientList();
    DClientDataBase->tblClientList->Append();
    DClientDataBase->tblClientList->FieldByName("ID")->SetAsString("08ACME");
    DClientDataBase->tblClientList->FieldByName("NAME")->SetAsString("ACME SUPPLY");
    DClientDataBase->tblClientList->Post();
    DClientDataBase->CloseClientList();
    MenuForms.ClientBasic = [](bool) {
        DClientDataBase->tblClient->FieldByName("NAME1")->SetAsString("ACME HOLDINGS");
    };
    TypeText(FTotStart, "01");
    EXPECT_THAT(PickList(), ElementsAre(StartsWith("08ACME|ACME HOLDINGS|")));
    // Stopped between the two writes: the payer has its new name, the list the old.
    TDaroruTable* client = DClientDataBase->tblClient;
    client->Edit();
    client->FieldByName("NAME1")->SetAsString("ACME GROUP");
    client->Post();
    EndProgram();
    StartMain();
    FMain->User->ClientID = "08ACME";
    StartMenu();
    EXPECT_THAT(Shown(), IsEmpty());
    EXPECT_THAT(PickList(), ElementsAre(StartsWith("08ACME|ACME GROUP|")));
}

// Files named like the markers of an earlier build's makings, found in finished
// clients (a copy of the data folder taken while another workstation made a
// client, a sync tool, a user's note), are no sign of a half-made client: the
// current client, another listed one and an unlisted old year keep every table
// and their rows, open as they are, and nothing is said.
TEST_F(NewClientTest, AStrayMarkerInAFinishedClientRemovesNothing)
{
    MakeClient("08OAKS", "OAKS LLC");
    MakeClient("07OLD", "OLD YEAR");
    DClientDataBase->OpenClientList();
    for (const char* id : {"08ACME", "08OAKS"}) {
        DClientDataBase->tblClientList->Append();
        DClientDataBase->tblClientList->FieldByName("ID")->SetAsString(id);
        DClientDataBase->tblClientList->Post();
    }
    DClientDataBase->CloseClientList();
    TDaroruTable* payments = DClientDataBase->tblTransactions;
    for (int i = 0; i < 6; ++i) {
        payments->Append();
        payments->FieldByName("EMP_ID")->SetAsString("R1");
        payments->FieldByName("AMOUNT")->SetAsFloat(10 + i);
        payments->Post();
    }
    DClientDataBase->CloseClient();
    const std::vector<String> tables {"CLIENT.DBF", "EMPLOYEE.CDX", "EMPLOYEE.DBF", "TOTTRANS.CDX",
                                      "TOTTRANS.DBF"};
    const struct {
        const char* Marker;
        const char* Bytes;
    } markers[] = {
            {"YEAREND.PND", ""}, {"NEWCLIENT.PND", "junk\r\n"}, {"yearend.pnd", ""}, {"NEWCLIENT.PND", ""}};
    for (const auto& m : markers) {
        SCOPED_TRACE(m.Marker);
        std::map<String, String> before;
        for (const char* id : {"08ACME", "08OAKS", "07OLD"}) {
            Dir.Write(String(id) + "/" + m.Marker, m.Bytes);
            for (const String& table : tables)
                before[String(id) + "/" + table] = Dir.Read(String(id) + "/" + table);
        }
        EndProgram();
        StartMain();
        FMain->User->ClientID = "08ACME";
        StartMenu();
        EXPECT_THAT(Shown(), IsEmpty());
        EXPECT_TRUE(DClientDataBase->tblClient->Active());
        EXPECT_EQ(FMain->User->ClientID, "08ACME");
        EXPECT_EQ(DClientDataBase->tblTransactions->RecordCount(), 6);
        EXPECT_THAT(PickList(), ElementsAre(StartsWith("08ACME|"), StartsWith("08OAKS|")));
        DClientDataBase->CloseClient();
        for (const auto& [file, bytes] : before)
            EXPECT_EQ(Dir.Read(file), bytes) << file;
        for (const char* id : {"08ACME", "08OAKS", "07OLD"})
            EXPECT_TRUE(FileExists(Dir / (String(id) + "/" + m.Marker))) << "the user's file is left";
        // The other listed client is chosen and opened as it is.
        FMain->User->ClientID = "08OAKS";
        DClientDataBase->OpenClient();
        EXPECT_TRUE(DClientDataBase->tblClient->Active());
        EXPECT_THAT(Shown(), IsEmpty());
        DClientDataBase->CloseClient();
        FMain->User->ClientID = "08ACME";
        DClientDataBase->OpenClient();
        for (const char* id : {"08ACME", "08OAKS", "07OLD"})
            DeleteFile(Dir / (String(id) + "/" + m.Marker));
    }
}

// What a making stopped half-way left is its folder aside: the next start
// removes it when its maker is gone, and leaves the making folders of a program
// that runs, or of another computer, and a user's own hidden folders.
TEST_F(NewClientTest, AStartRemovesOnlyTheMakingFoldersOfStoppedMakers)
{
    const String running = std::to_string(::getpid());
    const String ended = "999999999";
    const struct {
        String Folder;
        bool Removed;
    } folders[] = {
            {".08GONE.totamund-making-ACCT2-" + ended, true},
            {".08RUN.totamund-making-ACCT2-" + running, false},
            {".08FAR.totamund-making-ACCT9-" + ended, false},
            {".08MINE.backup-" + ended, false},
            {".08MINE.new-" + ended, false},
    };
    for (const auto& f : folders) {
        ForceDirectories(Dir / f.Folder);
        Dir.Write(f.Folder + "/CLIENT.DBF", "part of a client");
    }
    EndProgram();
    StartMain();
    StartMenu();
    EXPECT_THAT(Shown(), IsEmpty());
    for (const auto& f : folders)
        EXPECT_NE(DirectoryExists(Dir / f.Folder), f.Removed) << f.Folder;
}

// The transaction grid shows the chosen recipient's transactions only, not those
// of recipients whose IDs begin with the same characters.
TEST_F(NewClientTest, TransactionsShowOnlyTheChosenRecipient)
{
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    TDaroruTable* transactions = DClientDataBase->tblTransactions;
    for (const char* id : {"A", "AB"}) {
        recipients->Append();
        recipients->FieldByName("ID")->SetAsString(id);
        recipients->Post();
    }
    for (const char* id : {"A", "AB", "AB", "A"}) {
        transactions->Append();
        transactions->FieldByName("EMP_ID")->SetAsString(id);
        transactions->Post();
    }
    bool cancel = true;
    MenuForms.RecipientLookup = [&] {
        recipients->Locate("ID", Variant("A"), TLocateOptions());
        return !cancel;
    };
    std::vector<String> shown;
    MenuForms.Transactions = [&] {
        for (transactions->First(); !transactions->Eof(); transactions->Next())
            shown.push_back(Trim(transactions->FieldByName("EMP_ID")->AsString()));
    };
    TypeText(FTotStart, "03");
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_FALSE(transactions->Filtered());
    cancel = false;
    TypeText(FTotStart, "03");
    EXPECT_THAT(shown, ElementsAre("A", "A"));
}

// The command line takes numbers; Enter there moves nothing and closes nothing, however
// often it is pressed, and a number typed afterwards still runs its command.
TEST_F(MainMenuTest, EnterOnTheCommandLineStaysThere)
{
    StartOnClient("08ACME", "ACME SUPPLY");
    TEdit* entry = FTotStart->KVCommander1->MouseFreeEdit();
    ASSERT_EQ(FTotStart->ActiveControl(), entry);
    for (int i = 0; i < 3; ++i)
        PressKey(FTotStart, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(FTotStart->ActiveControl(), entry);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(FTotStart->Widget()->isVisible());
    int configurations = 0;
    MenuForms.Configuration = [&] { ++configurations; };
    TypeText(FTotStart, "05");
    EXPECT_EQ(configurations, 1);
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(MainMenuTest, ClosingWith99SavesTheSettingsAndEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
            {
                Start();
                FMain->Networking = true;
                FMain->User->ClientID = "08ACME";
                TypeText(FTotStart, "99");
                QCoreApplication::processEvents();
                TUser saved;
                saved.Load(Dir / "ACCT2.USR");
                std::exit(Application->Terminated() && saved.ClientID == "08ACME" &&
                                          Dir.Read("NETWORK.DTA") == "ACCT2\r\n"
                                  ? 7
                                  : 1);
            },
            ::testing::ExitedWithCode(7), "");
}

// The main window with the main menu, for a person to look at.
TEST_F(MainMenuTest, Screenshot)
{
    Start();
    FMain->SetWindowState(wsNormal);
    FMain->SetBounds(0, 0, 1024, 700);
    QCoreApplication::processEvents();
    const QImage image = FMain->Widget()->window()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    KeepScreenshot(image, "main-menu.png");
}

}  // namespace

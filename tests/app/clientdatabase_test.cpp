// The client data module on real tables in a temporary directory; the files it
// writes are read back by an independent DBF reader.

#include "app/clientdatabase.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "app/user.h"
#include "platform/db/fieldkinds.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/variant.h"
#include "tables/droenv.h"
#include "tables/droerror.h"
#include "tables/enginelibrary.h"
#include "tests/app/clientmodule.h"
#include "tests/support/tempdir.h"

namespace {

// Runs Command through the shell and returns its standard output as lines without their newline;
// empty when popen fails.
std::vector<String> Lines(const String& Command)
{
    std::vector<String> lines;
    FILE* pipe = popen(Command.c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[4096];
    // fgets reads at most 4095 characters at a time, so a longer line arrives as several entries.
    while (fgets(buffer, sizeof buffer, pipe)) {
        String line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

// What the independent reader sees of a table: "fields" gives NAME|TYPE|LENGTH|DECIMALS
// per field, "records" the raw field texts of each live record joined by "|".
std::vector<String> Reader(const String& FileName, const char* What)
{
    // dbfread in raw mode gives each field's stored bytes with their padding, decoded as latin-1;
    // standard error is merged, so a reader failure shows up as lines that fail the comparison.
    // FileName and What go into the command unquoted and must hold no blanks or shell characters.
    return Lines(String("/usr/bin/python3 -c '\n"
                        "import sys, dbfread\n"
                        "t = dbfread.DBF(sys.argv[1], raw=True, encoding=\"latin-1\")\n"
                        "if sys.argv[2] == \"fields\":\n"
                        "    for f in t.fields: print(\"%s|%s|%d|%d\" % (f.name, f.type, f.length, "
                        "f.decimal_count))\n"
                        "else:\n"
                        "    for r in t: print(\"|\".join(v.decode(\"latin-1\") for v in r.values()))\n"
                        "' ") +
                 FileName + " " + What + " 2>&1");
}

// The lines Reader gives for a table of this schema; a date field is reported with length 8
// whatever its Width, so a 'D' field of width 10 named DATE gives "DATE|D|8|0".
std::vector<String> SchemaLines(const TTableSchema& Schema)
{
    std::vector<String> lines;
    for (const TFieldSchema& f : Schema.Fields)
        lines.push_back(String(f.Name) + "|" + f.Type + "|" + std::to_string(f.Type == 'D' ? 8 : f.Width) +
                        "|" + std::to_string(f.Decimals));
    return lines;
}

// Sorted, so a listing compares equal however the directory returns its entries.
std::vector<String> Names(const String& Dir)
{
    std::vector<String> names;
    for (const auto& entry : std::filesystem::directory_iterator(Dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Another process that holds a table open until it is destroyed.
class Peer {
public:
    // The forked child opens the table, writes 'y' on ready and then blocks reading done until the
    // parent closes its end; a failure to open writes 'n' instead. The constructor waits for that
    // byte and throws unless it is 'y'.
    Peer(const String& Dir, const String& Name, bool Exclusive)
    {
        int ready[2], done[2];
        if (pipe(ready) != 0 || pipe(done) != 0)
            throw std::runtime_error("pipe");
        FPid = fork();
        if (FPid == 0) {
            // The child keeps only the write end of ready and the read end of done.
            close(done[1]);
            close(ready[0]);
            char ok = 'n';
            try {
                TDaroruTable table(nullptr);
                table.SetDatabaseName(Dir);
                table.SetTableName(Dir + Name);
                table.SetExclusive(Exclusive ? WordTrue : WordFalse);
                table.Open();
                ok = 'y';
                (void)!write(ready[1], &ok, 1);
                (void)!read(done[0], &ok, 1);
            } catch (...) {
                (void)!write(ready[1], &ok, 1);
            }
            // _exit leaves out the parent's static destructors and stdio flushing in the child.
            _exit(0);
        }
        char ok = 'n';
        (void)!read(ready[0], &ok, 1);
        // Kept open: closing it is the child's signal to let the table go.
        FDone = done[1];
        close(ready[0]);
        close(ready[1]);
        close(done[0]);
        if (ok != 'y')
            throw std::runtime_error("the peer could not open " + Name);
    }
    ~Peer()
    {
        // Closing the write end gives the child end of file; waitpid then waits until it has
        // exited, so the table is released before the test goes on.
        close(FDone);
        waitpid(FPid, nullptr, 0);
    }

private:
    pid_t FPid = -1;
    int FDone = -1;
};

class ClientDataBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own program and data directories under Temp; messages and questions
        // are recorded, and each question is answered with Answer.
        ASSERT_TRUE(LoadEngineAsTheProgramDoes());
        std::filesystem::create_directories(Temp / "prog");
        std::filesystem::create_directories(Temp / "data");
        Module = NewClientModule(Temp / "prog/", Temp / "data/", User);
        Module->OnShowMessage = [this](const String& m) { Messages.push_back(m); };
        Module->OnAskYesNo = [this](const String& q) {
            Questions.push_back(q);
            return Answer;
        };
    }
    void TearDown() override
    {
        Module->Free();
        // SetDeleted belongs to the process-wide engine, so it is reset to 0 after each test to
        // keep tests apart.
        XBE_CALL(xb_SetDeleted, 0);
    }

    String ClientDir(const String& ID) const { return Temp / ("data/" + ID + "/"); }

    // A new client, open and current.
    void NewClient(const String& ID)
    {
        Module->CreateClientTables(ID);
        User.ClientID = ID;
        Module->OpenClient();
        ASSERT_TRUE(Module->tblEmployee->Active());
    }

    static void Add(TDaroruTable* Table, const std::map<String, String>& Values)
    {
        // Fields are set in the map's order, sorted by name, and the record is posted at once.
        Table->Append();
        for (const auto& [name, value] : Values)
            Table->FieldByName(name)->SetAsString(value);
        Table->Post();
    }

    static std::vector<String> Tags(TDaroruTable* Table)
    {
        TStringList list;
        Table->GetIndexNames(&list);
        std::vector<String> tags;
        for (int i = 0; i < list.Count(); ++i)
            tags.push_back(list[i]);
        return tags;
    }

    // The values of Field in the table's current order, from the first record.
    static std::vector<String> Column(TDaroruTable* Table, const String& Field)
    {
        // Leaves the table at its end of file.
        std::vector<String> values;
        for (Table->First(); !Table->Eof(); Table->Next())
            values.push_back(Table->FieldByName(Field)->AsString());
        return values;
    }

    TempDir Temp;
    TUser User;
    TDClientDataBase* Module = nullptr;
    std::vector<String> Messages;
    std::vector<String> Questions;
    bool Answer = false;
};

// ---- IDs

TEST(ClientIDTest, OnlyShortPlainNamesServeAsIDs)
{
    // Valid IDs run from one to eight characters of letters, digits, '-' and '_'; empty, nine
    // characters, path separators, quotes, a blank, a dot and a wildcard are all refused.
    for (const char* good : {"08ACME", "A", "12345678", "r-1_b"})
        EXPECT_TRUE(IsValidID(good)) << good;
    for (const char* bad : {"", "123456789", "..", "A/B", "A\\B", "A'B", "A\"B", "A B", "A.B", "A*"})
        EXPECT_FALSE(IsValidID(bad)) << bad;
    EXPECT_THROW(CheckID("../X"), EInvalidID);
}

// ---- Creation

TEST_F(ClientDataBaseTest, NewClientHasItsFiveFilesWithTheSchemasTagsAndPayerRecord)
{
    std::vector<std::pair<int, int>> progress;
    Module->OnProgress = [&](int position, int maximum) { progress.emplace_back(position, maximum); };
    Module->CreateClientTables("08ACME");
    const String dir = ClientDir("08ACME");
    EXPECT_EQ(Names(dir), (std::vector<String> {"CLIENT.DBF", "EMPLOYEE.CDX", "EMPLOYEE.DBF", "TOTTRANS.CDX",
                                                "TOTTRANS.DBF"}));
    // Four progress reports, each against a maximum of 3.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>> {{1, 3}, {2, 3}, {3, 3}, {4, 3}}));
    // Creating the tables leaves them closed.
    EXPECT_FALSE(Module->tblClient->Active());
    EXPECT_FALSE(Module->tblEmployee->Active());
    EXPECT_FALSE(Module->tblTransactions->Active());

    for (const TTableSchema* schema : {&ClientSchema, &EmployeeSchema, &TransactionSchema}) {
        SCOPED_TRACE(schema->Name);
        EXPECT_EQ(Reader(dir + schema->Name + ".DBF", "fields"), SchemaLines(*schema));
    }
    const std::vector<String> payer = Reader(dir + "CLIENT.DBF", "records");
    ASSERT_EQ(payer.size(), 1u);
    // The payer record holds 1 right-aligned in its first field's five characters and every other
    // field blank to its full width, so a field of width 3 adds "|   ".
    String expected = "    1";
    for (size_t i = 1; i < ClientSchema.Fields.size(); ++i)
        expected += "|" + String(static_cast<size_t>(ClientSchema.Fields[i].Width), ' ');
    EXPECT_EQ(payer[0], expected);
    EXPECT_TRUE(Reader(dir + "EMPLOYEE.DBF", "records").empty());

    User.ClientID = "08ACME";
    Module->OpenClient();
    EXPECT_EQ(Tags(Module->tblEmployee), (std::vector<String> {"ID", "NAME1", "LAST"}));
    EXPECT_EQ(Tags(Module->tblTransactions),
              (std::vector<String> {"ACCNO", "DESCR", "PAYEE", "NUMBER", "EMP_ID", "DATE"}));
    // Ordering by LAST sorts on the whole blank-padded name.
    Add(Module->tblEmployee, {{"ID", "R1"}, {"LAST", "SMITHSON"}});
    Add(Module->tblEmployee, {{"ID", "R2"}, {"LAST", "SMITH"}});
    Add(Module->tblEmployee, {{"ID", "R3"}, {"LAST", "ADAMS"}});
    Module->tblEmployee->SetOrder(Module->tblEmployee->TagArea("LAST"));
    // ADAMS, SMITH, SMITHSON: SMITH's trailing blank sorts before the O of SMITHSON.
    EXPECT_EQ(Column(Module->tblEmployee, "ID"), (std::vector<String> {"R3", "R2", "R1"}));
}

TEST_F(ClientDataBaseTest, PrintHasTheRecipientLayout)
{
    EXPECT_EQ(SchemaLines(PrintSchema), SchemaLines(EmployeeSchema));
}

TEST_F(ClientDataBaseTest, CreatingOverAnExistingClientIsRefusedAndKeepsItsData)
{
    NewClient("C1");
    Add(Module->tblEmployee, {{"ID", "KEEP"}, {"NAME1", "KEPT RECIPIENT"}});
    Module->CloseClient();
    const String before = Temp.Read(ClientDir("C1") + "EMPLOYEE.DBF");
    // An existing client is refused and its file is left byte for byte as it was; an invalid ID is
    // refused before any file is touched.
    EXPECT_THROW(Module->CreateClientTables("C1"), EDatabaseError);
    EXPECT_EQ(Temp.Read(ClientDir("C1") + "EMPLOYEE.DBF"), before);
    EXPECT_THROW(Module->CreateClientTables("../C1"), EInvalidID);
}

TEST_F(ClientDataBaseTest, AStaleIndexInAnExistingDirectoryIsReplaced)
{
    // A 1024-byte junk index left in the directory before creation.
    Temp.Write("data/C2/EMPLOYEE.CDX", String(1024, 'x'));
    Module->CreateClientTables("C2");
    User.ClientID = "C2";
    Module->OpenClient();
    ASSERT_TRUE(Module->tblEmployee->Active());
    EXPECT_EQ(Tags(Module->tblEmployee), (std::vector<String> {"ID", "NAME1", "LAST"}));
}

TEST_F(ClientDataBaseTest, EnsureAsksOnlyForMissingTablesAndCreatesOnYes)
{
    Module->CreateClientTables("C3");
    User.ClientID = "C3";
    Module->OpenClient();
    Add(Module->tblTransactions, {{"EMP_ID", "R1"}, {"AMOUNT", "5.00"}});
    Module->CloseClient();

    // With all files present nothing is asked.
    Module->EnsureClientTables("C3");
    EXPECT_TRUE(Questions.empty());

    const String dir = ClientDir("C3");
    std::filesystem::remove(dir + "EMPLOYEE.DBF");
    std::filesystem::remove(dir + "EMPLOYEE.CDX");
    const std::vector<String> asked = {
            "The employee database does not exist at this data location.  Would you like to create it now?"};
    // Answering no leaves the missing table uncreated; answering yes creates only it, and the
    // transactions file keeps its one record.
    Answer = false;
    Module->EnsureClientTables("C3");
    EXPECT_EQ(Questions, asked);
    EXPECT_FALSE(FileExists(dir + "EMPLOYEE.DBF"));
    Questions.clear();
    Answer = true;
    Module->EnsureClientTables("C3");
    EXPECT_EQ(Questions, asked);
    EXPECT_EQ(Reader(dir + "EMPLOYEE.DBF", "fields"), SchemaLines(EmployeeSchema));
    EXPECT_EQ(Reader(dir + "TOTTRANS.DBF", "records").size(), 1u);
    Module->OpenClient();
    EXPECT_EQ(Tags(Module->tblEmployee), (std::vector<String> {"ID", "NAME1", "LAST"}));

    // A client without a directory yet: all three questions, in order.
    Questions.clear();
    Answer = false;
    Module->EnsureClientTables("C4");
    EXPECT_EQ(Questions, (std::vector<String> {"The client database does not exist at this data location.  "
                                               "Would you like to create it now?",
                                               "The employee database does not exist at this data location.  "
                                               "Would you like to create it now?",
                                               "The transactions database does not exist at this data "
                                               "location.  Would you like to create it "
                                               "now?"}));
}

// ---- Opening and closing

TEST_F(ClientDataBaseTest, OpenClientOpensAllThreeOnTheirFirstRecords)
{
    // With no current client nothing opens and nothing is reported.
    Module->OpenClient();
    EXPECT_FALSE(Module->tblClient->Active());
    EXPECT_TRUE(Messages.empty());

    Module->CreateClientTables("C5B");
    NewClient("C5");
    Add(Module->tblEmployee, {{"ID", "R1"}});
    Add(Module->tblEmployee, {{"ID", "R2"}});
    // A restriction set before closing is gone once the client opens again.
    Module->tblTransactions->SetSxQuery("EMP_ID='R1'");
    Module->tblTransactions->SetFiltered(true);
    Module->CloseClient();
    EXPECT_FALSE(Module->tblTransactions->Active());

    Module->OpenClient();
    // The client table opens shared, the other two exclusively.
    EXPECT_TRUE(Module->tblClient->Exclusive() == WordFalse);
    EXPECT_TRUE(Module->tblEmployee->Exclusive() != WordFalse);
    EXPECT_TRUE(Module->tblTransactions->Exclusive() != WordFalse);
    EXPECT_EQ(Module->tblEmployee->FieldByName("ID")->AsString(), "R1");
    EXPECT_EQ(Module->tblClient->FieldByName("DATA_VER")->AsInteger(), 1);
    EXPECT_FALSE(Module->tblTransactions->Filtered());
    EXPECT_EQ(Module->tblTransactions->Filter(), "");

    // Opening the open client again leaves it where it stands.
    Module->tblEmployee->Next();
    Module->OpenClient();
    EXPECT_EQ(Module->tblEmployee->FieldByName("ID")->AsString(), "R2");
    EXPECT_EQ(User.ClientID, "C5");
    EXPECT_TRUE(Messages.empty());

    // Another current client replaces the open one.
    User.ClientID = "C5B";
    Module->OpenClient();
    EXPECT_EQ(Module->tblEmployee->DatabaseName(), ClientDir("C5B"));
    EXPECT_TRUE(Module->tblEmployee->IsEmpty());
}

// Every client that cannot be opened is reported with the same first line; a missing
// or unreadable file is named after it.
TEST(ClientOpenFailureMessage, NamesTheFileAfterTheUsualText)
{
    const String file = "/data/08ACME/TOTTRANS.DBF";
    const struct {
        TDaroruOpenFailure Why;
        const char* Reason;
        String Shown;
    } cases[] = {
            {TDaroruOpenFailure::InUse, "", ClientInUseMessage},
            {TDaroruOpenFailure::Missing, "",
             String(ClientInUseMessage) + "\nThe file " + file + " does not exist."},
            {TDaroruOpenFailure::Other, "Permission denied",
             String(ClientInUseMessage) + "\nThe file " + file + " cannot be opened.\nPermission denied"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientOpenFailureMessage(EDaroruOpenError("open failed", c.Why, file, c.Reason)), c.Shown);
    EXPECT_EQ(ClientOpenFailureMessage(EDatabaseError("anything else")), ClientInUseMessage);
    EXPECT_STREQ(ClientInUseMessage, "Unable to open client - the client may be in use by another user");
}

TEST_F(ClientDataBaseTest, AClientInUseElsewhereIsNotOpenedAtAll)
{
    Module->CreateClientTables("C6");
    struct Case {
        const char* Held;
        bool Exclusive;
    };
    // Each case holds one table in another process; CLIENT is held exclusively because this module
    // opens it shared, and the other two are held shared against its exclusive opens.
    for (const Case c : {Case {"TOTTRANS", false}, Case {"EMPLOYEE", false}, Case {"CLIENT", true}}) {
        SCOPED_TRACE(c.Held);
        Messages.clear();
        User.ClientID = "C6";
        // The peer lives only for this iteration, so each case starts with the files free.
        Peer peer(ClientDir("C6"), c.Held, c.Exclusive);
        Module->OpenClient();
        EXPECT_EQ(Messages, std::vector<String> {ClientInUseMessage});
        EXPECT_EQ(User.ClientID, "");
        EXPECT_FALSE(Module->tblClient->Active());
        EXPECT_FALSE(Module->tblEmployee->Active());
        EXPECT_FALSE(Module->tblTransactions->Active());
    }
    Messages.clear();
    // An invalid ID gives the same message and clears the client.
    User.ClientID = "../C6";
    Module->OpenClient();
    EXPECT_EQ(Messages, std::vector<String> {ClientInUseMessage});
    EXPECT_EQ(User.ClientID, "");
}

// A client that could not be opened is no current client any more, in the settings
// file too; a data directory that is gone leaves the file naming it, so that it opens
// once the directory is back, and so does a client another program holds, whose
// current client it is. The file is read back as the next start reads it.
TEST_F(ClientDataBaseTest, AClientThatCannotBeOpenedIsSavedAsNoClientUnlessItsDataDirectoryIsGone)
{
    Module->CreateClientTables("C8");
    const String settings = Temp / "prog/TOTUSER.USR";
    const auto storedClient = [&settings] {
        TUser stored;
        stored.Load(settings);
        return stored.ClientID;
    };
    User.ClientID = "C8";
    User.Save(settings);
    {
        // Another process holds the transactions: the in-memory client is cleared, yet the saved
        // file still names C8.
        Peer peer(ClientDir("C8"), "TOTTRANS", false);
        Module->OpenClient();
    }
    EXPECT_EQ(User.ClientID, "");
    User.Save(settings);
    EXPECT_EQ(storedClient(), "C8");

    User.ClientID = "C8";
    User.Save(settings);
    const std::filesystem::path payments = Temp / "data/C8/TOTTRANS.DBF";
    // The transactions file is away only while OpenClient runs; this missing file does clear the
    // stored client.
    std::filesystem::rename(payments, Temp / "TOTTRANS.DBF");
    Module->OpenClient();
    std::filesystem::rename(Temp / "TOTTRANS.DBF", payments);
    EXPECT_EQ(User.ClientID, "");
    User.Save(settings);
    EXPECT_EQ(storedClient(), "");

    User.ClientID = "C8";
    User.Save(settings);
    // With the whole data directory gone, the stored client stays C8; each of the three failures
    // gave one message.
    std::filesystem::rename(Temp / "data", Temp / "away");
    Module->OpenClient();
    std::filesystem::rename(Temp / "away", Temp / "data");
    EXPECT_EQ(User.ClientID, "");
    User.Save(settings);
    EXPECT_EQ(storedClient(), "C8");
    EXPECT_EQ(Messages.size(), 3u);
}

// ---- Reindexing

TEST_F(ClientDataBaseTest, ReindexBuildsCompleteIndexesFromMissingOrDamagedFiles)
{
    NewClient("C7");
    Add(Module->tblEmployee, {{"ID", "R2"}, {"NAME1", "BETA"}, {"LAST", "ZED"}});
    Add(Module->tblEmployee, {{"ID", "R1"}, {"NAME1", "ALPHA"}, {"LAST", "AB"}});
    Module->CloseClient();
    const String dir = ClientDir("C7");
    // One index is removed and the other overwritten with 2048 junk bytes.
    std::filesystem::remove(dir + "TOTTRANS.CDX");
    Temp.Write("data/C7/EMPLOYEE.CDX", String(2048, '\x7f'));

    EXPECT_TRUE(Module->ReindexClient("C7"));
    EXPECT_EQ(Names(dir), (std::vector<String> {"CLIENT.DBF", "EMPLOYEE.CDX", "EMPLOYEE.DBF", "TOTTRANS.CDX",
                                                "TOTTRANS.DBF"}));
    EXPECT_FALSE(Module->tblEmployee->Active());
    Module->OpenClient();
    EXPECT_EQ(Tags(Module->tblTransactions),
              (std::vector<String> {"ACCNO", "DESCR", "PAYEE", "NUMBER", "EMP_ID", "DATE"}));
    Module->tblEmployee->SetOrder(Module->tblEmployee->TagArea("NAME1"));
    // ALPHA before BETA, so the rebuilt NAME1 tag puts R1 first though it was added second.
    EXPECT_EQ(Column(Module->tblEmployee, "ID"), (std::vector<String> {"R1", "R2"}));

    // A client open here is open again afterwards.
    EXPECT_TRUE(Module->ReindexClient("C7"));
    EXPECT_TRUE(Module->tblEmployee->Active());
    EXPECT_EQ(User.ClientID, "C7");
}

TEST_F(ClientDataBaseTest, ReindexRefusesWithoutTouchingAnything)
{
    Module->CreateClientTables("C8");
    const String dir = ClientDir("C8");
    const String employeeIndex = Temp.Read(dir + "EMPLOYEE.CDX");
    const String transactionIndex = Temp.Read(dir + "TOTTRANS.CDX");
    {
        // The recipients are open on another computer.
        Peer peer(dir, "EMPLOYEE", false);
        EXPECT_FALSE(Module->ReindexClient("C8"));
    }
    EXPECT_EQ(Temp.Read(dir + "EMPLOYEE.CDX"), employeeIndex);
    EXPECT_EQ(Temp.Read(dir + "TOTTRANS.CDX"), transactionIndex);
    // Without CLIENT.DBF reindexing is refused, as it is for an invalid ID; the listing shows that
    // nothing was recreated.
    std::filesystem::remove(dir + "CLIENT.DBF");
    EXPECT_FALSE(Module->ReindexClient("C8"));
    EXPECT_EQ(Temp.Read(dir + "TOTTRANS.CDX"), transactionIndex);
    EXPECT_FALSE(Module->ReindexClient("../C8"));
    EXPECT_EQ(Names(dir),
              (std::vector<String> {"EMPLOYEE.CDX", "EMPLOYEE.DBF", "TOTTRANS.CDX", "TOTTRANS.DBF"}));
}

// ---- The pick list

TEST_F(ClientDataBaseTest, CreateClientListReplacesTheListWithAnEmptyIndexedOne)
{
    ASSERT_TRUE(Module->CreateClientList());
    Module->OpenClientList();
    Add(Module->tblClientList, {{"ID", "ZZ"}, {"NAME", "ZED CO"}, {"PATH", "/data/ZZ"}});
    Add(Module->tblClientList, {{"ID", "AA"}, {"NAME", "ALPHA CO"}, {"PATH", "/data/AA"}});
    Module->tblClientList->SetOrder(Module->tblClientList->TagArea("NAME"));
    // The NAME tag orders ALPHA CO before ZED CO.
    EXPECT_EQ(Column(Module->tblClientList, "ID"), (std::vector<String> {"AA", "ZZ"}));
    EXPECT_TRUE(Module->tblClientList->Locate("ID", Variant(String("ZZ")), {}));
    EXPECT_EQ(Module->tblClientList->FieldByName("NAME")->AsString(), "ZED CO");
    EXPECT_EQ(Reader(Module->ProgramDir + "CLIENTLIST.DBF", "fields"), SchemaLines(ClientListSchema));

    // Open here: the list is closed, replaced and opened again.
    ASSERT_TRUE(Module->CreateClientList());
    EXPECT_TRUE(Module->tblClientList->Active());
    EXPECT_TRUE(Module->tblClientList->Eof());
    EXPECT_EQ(Tags(Module->tblClientList), (std::vector<String> {"ID", "NAME"}));
    EXPECT_TRUE(Reader(Module->ProgramDir + "CLIENTLIST.DBF", "records").empty());
}

TEST_F(ClientDataBaseTest, CreateClientListIsRefusedWhileTheListIsOpenElsewhere)
{
    ASSERT_TRUE(Module->CreateClientList());
    Module->OpenClientList();
    Add(Module->tblClientList, {{"ID", "AA"}, {"NAME", "ALPHA CO"}});
    Module->CloseClientList();
    const String list = Module->ProgramDir + "CLIENTLIST.DBF";
    const std::vector<String> rows = Reader(list, "records");
    ASSERT_EQ(rows.size(), 1u);
    {
        Peer peer(Module->ProgramDir, "CLIENTLIST", false);
        // Refused while another process holds the list, whose record stays as it was.
        EXPECT_FALSE(Module->CreateClientList());
    }
    EXPECT_EQ(Reader(list, "records"), rows);
    Module->OpenClientList();
    EXPECT_EQ(Tags(Module->tblClientList), (std::vector<String> {"ID", "NAME"}));
}

// ---- Field layouts

struct Shown {
    String Field;
    String Label;
    int Width;
};

// The visible fields in the data set's field order with their label and display width.
std::vector<Shown> VisibleFields(TDataSet* DataSet)
{
    std::vector<Shown> shown;
    for (TField* f : DataSet->Fields())
        if (f->Visible())
            shown.push_back({f->FieldName(), f->DisplayLabel(), f->DisplayWidth()});
    return shown;
}

// operator== and PrintTo let gtest compare Shown values and print them on failure.
bool operator==(const Shown& a, const Shown& b)
{
    return a.Field == b.Field && a.Label == b.Label && a.Width == b.Width;
}

void PrintTo(const Shown& s, std::ostream* os) { *os << s.Field << "/" << s.Label << "/" << s.Width; }

// The display and edit formats of a numeric field.
String Formats(TDataSet* DataSet, const String& Field)
{
    // A field that is not a TFloatField gives "not numeric" instead of formats.
    auto* number = dynamic_cast<TFloatField*>(DataSet->FieldByName(Field));
    return number ? number->DisplayFormat() + " / " + number->EditFormat() : "not numeric";
}

TEST_F(ClientDataBaseTest, GridsShowTheirColumnsInOrder)
{
    NewClient("C9");
    EXPECT_EQ(VisibleFields(Module->tblEmployee), (std::vector<Shown> {{"ID", "Employee ID", 10},
                                                                       {"NAME1", "Employee Name", 39},
                                                                       {"LAST", "Employee Last Name", 25},
                                                                       {"SSN", "Employee SSN", 20}}));
    EXPECT_EQ(Formats(Module->tblEmployee, "TOTAMT"), "$#,.00 / #.00");
    EXPECT_EQ(VisibleFields(Module->tblTransactions),
              (std::vector<Shown> {{"NUMBER", "Reference~Number", 12},
                                   {"DATE", "Transaction~Date", 12},
                                   {"PAYEE", "Payee", 28},
                                   {"DESCR", "Transaction~Description", 32},
                                   {"AMOUNT", "Amount", 11}}));
    EXPECT_EQ(Formats(Module->tblTransactions, "NUMBER"), "######## / ########");
    EXPECT_EQ(Formats(Module->tblTransactions, "AMOUNT"), "$#,.00 / #.00");
    ASSERT_TRUE(Module->CreateClientList());
    Module->OpenClientList();
    EXPECT_EQ(VisibleFields(Module->tblClientList),
              (std::vector<Shown> {{"ID", "Client ID", 10}, {"NAME", "Client Name", 40}}));

    // The print table keeps its own fields as they opened.
    Module->BuildPrintTable(2, false);
    Module->tblEmployeePrint->Open();
    EXPECT_EQ(VisibleFields(Module->tblEmployeePrint).size(), EmployeeSchema.Fields.size());
    EXPECT_EQ(Module->tblEmployeePrint->FieldByName("ID")->DisplayLabel(), "ID");
    // Building the print table leaves the employee table's four visible columns alone.
    EXPECT_EQ(VisibleFields(Module->tblEmployee).size(), 4u);
}

// ---- Totals

class TotalsTest : public ClientDataBaseTest {
protected:
    void SetUp() override
    {
        ClientDataBaseTest::SetUp();
        NewClient("T1");
        // NONE starts with totals of 55.00 and 1.00 but has no transactions, so recalculating must
        // zero them.
        Add(Module->tblEmployee, {{"ID", "A1"}});
        Add(Module->tblEmployee, {{"ID", "A10"}});
        Add(Module->tblEmployee, {{"ID", "NONE"}, {"TOTAMT", "55.00"}, {"FWT", "1.00"}});
        // AMOUNT, FWT, SWT1, STATE_INC1, SWT2, STATE_INC2, DATE
        const std::vector<std::pair<String, std::vector<String>>> rows = {
                {"A1", {"100.10", "10.01", "3.30", "50.05", "1.10", "20.00", "01/15/2008"}},
                {"A1", {"-30.05", "-3.00", "0.00", "-10.00", "0.00", "0.00", "12/31/2008"}},
                {"A10", {"999.99", "99.99", "9.99", "9.99", "9.99", "9.99", "06/30/2008"}},
                {"a1", {"7.00", "7.00", "7.00", "7.00", "7.00", "7.00", "06/30/2008"}},
                {"A1", {"0.10", "0.20", "0.00", "0.00", "0.00", "0.00", "03/01/2007"}},
                {"A1", {"0.20", "0.10", "0.00", "0.00", "0.00", "0.00", "01/01/2009"}},
                {"A1", {"500.00", "50.00", "5.00", "5.00", "5.00", "5.00", "05/05/2008"}},
        };
        // The lower-case "a1" row tests that IDs match case-sensitively; the A10 row tests that A1
        // does not match it by prefix.
        for (const auto& [id, v] : rows)
            Add(Module->tblTransactions, {{"EMP_ID", id},
                                          {"AMOUNT", v[0]},
                                          {"FWT", v[1]},
                                          {"SWT1", v[2]},
                                          {"STATE_INC1", v[3]},
                                          {"SWT2", v[4]},
                                          {"STATE_INC2", v[5]},
                                          {"DATE", v[6]}});
        // The last one, still current, is deleted and no longer counts.
        Module->tblTransactions->Delete();
    }

    // The six totals as the file stores them, of the recipient on record Number.
    std::vector<String> StoredTotals(size_t Number)
    {
        // Row Number counts live records in file order; out of range gives no totals.
        const std::vector<String> rows = Reader(ClientDir("T1") + "EMPLOYEE.DBF", "records");
        std::vector<String> totals;
        if (Number >= rows.size())
            return totals;
        std::vector<String> values;
        String value;
        for (char c : rows[Number] + "|") {
            if (c == '|') {
                values.push_back(value);
                value.clear();
            } else {
                value += c;
            }
        }
        // Positions in the reader's field list, named by the trailing comment.
        for (int field : {19, 22, 24, 25, 27, 28})  // TOTAMT, FWT, SWT1, STATE_INC1, SWT2, STATE_INC2
            totals.push_back(values[static_cast<size_t>(field)]);
        return totals;
    }

    void GoToRecipient(const String& ID) { ASSERT_TRUE(Module->tblEmployee->Locate("ID", Variant(ID), {})); }
};

TEST_F(TotalsTest, TotalsAreTheExactSumsOfTheRecipientsOwnLiveTransactions)
{
    GoToRecipient("A1");
    Module->RecalcRecipientTotals();
    // A1: AMOUNT 100.10 - 30.05 + 0.10 + 0.20 = 70.35 and FWT 10.01 - 3.00 + 0.20 + 0.10 = 7.31;
    // the deleted 500.00 row, the "a1" row and the A10 row add nothing, and the 2007 and 2009
    // dates still count.
    EXPECT_EQ(Module->tblEmployee->State(), dsBrowse);
    EXPECT_EQ(StoredTotals(0), (std::vector<String> {"     70.35", "      7.31", "      3.30", "     40.05",
                                                     "      1.10", "     20.00"}));
    GoToRecipient("NONE");
    Module->RecalcRecipientTotals();
    // Each total is stored right-aligned in ten characters with two decimals.
    EXPECT_EQ(StoredTotals(2), std::vector<String>(6, "      0.00"));
    GoToRecipient("A10");
    Module->RecalcRecipientTotals();
    EXPECT_EQ(StoredTotals(1)[0], "    999.99");

    // Totals that hold their sums stay; a cent more in one of them is written.
    GoToRecipient("A1");
    Module->RecalcRecipientTotals();
    EXPECT_EQ(Module->tblEmployee->State(), dsBrowse);
    EXPECT_EQ(StoredTotals(0)[4], "      1.10");
    // One more cent of SWT2 makes 1.10 + 0.01 = 1.11 for A1.
    Add(Module->tblTransactions, {{"EMP_ID", "A1"}, {"SWT2", "0.01"}});
    GoToRecipient("A1");
    Module->RecalcRecipientTotals();
    EXPECT_EQ(StoredTotals(0), (std::vector<String> {"     70.35", "      7.31", "      3.30", "     40.05",
                                                     "      1.11", "     20.00"}));
}

TEST_F(TotalsTest, ARestrictionOnTheTransactionsIsIgnoredAndKept)
{
    // The sum ignores this restriction, which is still in place afterwards.
    Module->tblTransactions->SetSxQuery("EMP_ID='A10'");
    Module->tblTransactions->SetFiltered(true);
    GoToRecipient("A1");
    Module->RecalcRecipientTotals();
    EXPECT_EQ(StoredTotals(0)[0], "     70.35");
    EXPECT_TRUE(Module->tblTransactions->Filtered());
    EXPECT_EQ(Column(Module->tblTransactions, "EMP_ID"), (std::vector<String> {"A10"}));
}

TEST_F(TotalsTest, TheGridsOrderAndRestrictionComeBackAfterTheSum)
{
    TDaroruTable* transactions = Module->tblTransactions;
    transactions->SetOrder(transactions->TagArea("DATE"));
    transactions->SetSxQuery(RecipientTransactionsFilter("A1"));
    transactions->SetFiltered(true);
    GoToRecipient("A1");
    Module->RecalcRecipientTotals();
    EXPECT_EQ(StoredTotals(0)[0], "     70.35");
    EXPECT_EQ(transactions->IndexOrd(), transactions->TagArea("DATE"));
    EXPECT_TRUE(transactions->Filtered());
    EXPECT_EQ(transactions->GetScope(0) + transactions->GetScope(1), "");
    // A1's live transactions in DATE order; the deleted 05/05/2008 one is left out and no scope
    // remains.
    EXPECT_EQ(Column(transactions, "DATE"),
              (std::vector<String> {"03/01/2007", "01/15/2008", "12/31/2008", "01/01/2009"}));
}

TEST_F(TotalsTest, AnEmpIdTagThatDoesNotHoldEveryIdAsItIsLeavesTheSumToTheQuery)
{
    // A tag on the upper-cased ID would put "a1" with "A1"; one with a condition
    // leaves transactions out, even while it is the table's order.
    const std::pair<String, String> tags[] = {{"UPPER(EMP_ID)", ""}, {"EMP_ID", "AMOUNT > 100"}};
    for (const auto& [expression, condition] : tags) {
        SCOPED_TRACE(expression + " FOR " + condition);
        // Replaces the EMP_ID tag with this case's expression and condition before summing.
        Module->tblTransactions->IndexTag("", "EMP_ID", expression, 0, false, condition);
        GoToRecipient("A1");
        Module->RecalcRecipientTotals();
        EXPECT_EQ(StoredTotals(0), (std::vector<String> {"     70.35", "      7.31", "      3.30",
                                                         "     40.05", "      1.10", "     20.00"}));
    }
}

TEST_F(TotalsTest, ATotalTooLargeForItsFieldIsRefusedAndTheOldTotalsStay)
{
    GoToRecipient("A1");
    Module->RecalcRecipientTotals();
    const std::vector<String> before = StoredTotals(0);
    Module->tblTransactions->SetFiltered(true);
    // With this row A1's AMOUNT total becomes 70.35 + 9999999.99 = 10000070.34, too wide for the
    // field, so nothing is written and the restriction stays.
    Add(Module->tblTransactions, {{"EMP_ID", "A1"}, {"AMOUNT", "9999999.99"}});
    GoToRecipient("A1");
    EXPECT_THROW(Module->RecalcRecipientTotals(), EDatabaseError);
    EXPECT_EQ(Module->tblEmployee->State(), dsBrowse);
    EXPECT_TRUE(Module->tblTransactions->Filtered());
    EXPECT_EQ(StoredTotals(0), before);
    // Brought up to date as the client opens, the same total names its recipient and
    // changes no total.
    try {
        Module->MendRecipientTotals();
        ADD_FAILURE() << "an overflowing total was taken";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(),
                  "The total TOTAMT of recipient A1 (10000070.34) is too large for its field; the "
                  "totals were not changed.");
    }
    EXPECT_EQ(StoredTotals(0), before);

    // Without recipients there is nothing to total, and nothing is added.
    NewClient("T2");
    EXPECT_THROW(Module->RecalcRecipientTotals(), EDatabaseError);
    EXPECT_TRUE(Reader(ClientDir("T2") + "EMPLOYEE.DBF", "records").empty());
}

// ---- The print-work table

class PrintTest : public ClientDataBaseTest {
protected:
    void SetUp() override
    {
        ClientDataBaseTest::SetUp();
        NewClient("P1");
        // Form 1 takes exactly "I": R1 and R5, since R4's lower-case "i" does not match and R6 is
        // deleted; R2, R3 and R4 go to form 2.
        const std::vector<std::pair<String, String>> recipients = {{"R1", "I"}, {"R2", "N"}, {"R3", ""},
                                                                   {"R4", "i"}, {"R5", "I"}, {"R6", "I"}};
        const std::vector<String> last = {"DELTA", "ALPHA", "ECHO", "BRAVO", "CHARLIE", "FOXTROT"};
        for (size_t i = 0; i < recipients.size(); ++i)
            Add(Module->tblEmployee, {{"ID", recipients[i].first},
                                      {"TRANS_TYPE", recipients[i].second},
                                      {"LAST", last[i]},
                                      {"NAME1", "  LEADING BLANKS"},
                                      {"TOTAMT", "1234567.89"},
                                      {"SWT2", "-0.01"},
                                      {"BIRTH_DATE", "01-02-1970"}});
        // R6, still current, is deleted.
        Module->tblEmployee->Delete();
    }

    std::vector<String> PrintRows() { return Reader(Module->ProgramDir + "PRINT.DBF", "records"); }

    std::vector<String> PrintIDs()
    {
        std::vector<String> ids;
        for (const String& row : PrintRows())
            ids.push_back(row.substr(0, row.find(' ')));
        return ids;
    }
};

TEST_F(PrintTest, EachFormGetsItsOwnRecipientsInTheCurrentOrder)
{
    Module->tblEmployee->SetOrder(Module->tblEmployee->TagArea("LAST"));
    Module->tblEmployee->Last();
    Module->BuildPrintTable(1, false);
    // In LAST order R5 (CHARLIE) comes before R1 (DELTA).
    EXPECT_EQ(PrintIDs(), (std::vector<String> {"R5", "R1"}));
    EXPECT_EQ(Module->tblEmployee->FieldByName("ID")->AsString(), "R2");
    EXPECT_FALSE(Module->tblEmployeePrint->Active());
    EXPECT_EQ(Module->tblEmployeePrint->TableName(), Module->ProgramDir + "PRINT");

    Module->BuildPrintTable(2, false);
    EXPECT_EQ(PrintIDs(), (std::vector<String> {"R2", "R4", "R3"}));
    EXPECT_EQ(Reader(Module->ProgramDir + "PRINT.DBF", "fields"), SchemaLines(PrintSchema));

    // Every value is the recipient's own, byte for byte.
    const std::vector<String> recipients = Reader(ClientDir("P1") + "EMPLOYEE.DBF", "records");
    // The first row of form 2 is R2, the second record of the employee file.
    EXPECT_EQ(PrintRows()[0], recipients[1]);
}

TEST_F(PrintTest, OnlyTheCurrentRecipientWhenItBelongsOnTheForm)
{
    ASSERT_TRUE(Module->tblEmployee->Locate("ID", Variant(String("R4")), {}));
    // With only the current recipient, R4 is not on form 1 and is the only row of form 2; the
    // cursor stays on it both times.
    Module->BuildPrintTable(1, true);
    EXPECT_TRUE(PrintRows().empty());
    EXPECT_EQ(Module->tblEmployee->FieldByName("ID")->AsString(), "R4");
    Module->BuildPrintTable(2, true);
    EXPECT_EQ(PrintIDs(), std::vector<String> {"R4"});
    EXPECT_EQ(Module->tblEmployee->FieldByName("ID")->AsString(), "R4");
}

TEST_F(PrintTest, AClientWithoutRecipientsGivesAnEmptyTable)
{
    NewClient("P2");
    Module->BuildPrintTable(2, false);
    EXPECT_TRUE(PrintRows().empty());
    EXPECT_TRUE(Module->tblEmployee->Eof());
}

TEST_F(PrintTest, PrintInUseElsewhereIsReportedAndTheOtherCopyStays)
{
    Module->BuildPrintTable(1, false);
    const std::vector<String> before = PrintRows();
    {
        Peer peer(Module->ProgramDir, "PRINT", false);
        // While another process holds PRINT the build throws, the old rows stay and the print
        // table is left closed.
        EXPECT_THROW(Module->BuildPrintTable(2, false), Exception);
    }
    EXPECT_EQ(PrintRows(), before);
    EXPECT_FALSE(Module->tblEmployeePrint->Active());
}

}  // namespace

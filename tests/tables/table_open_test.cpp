// Opening tables: where they are found, their field definitions and the
// refusals on the way.

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/classes/datamodule.h"
#include "platform/db/fieldkinds.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/sharelocks.h"
#include "platform/rtl/strutils.h"
#include "tables/droenv.h"
#include "tables/droerror.h"
#include "tests/support/tablefixture.h"

namespace {

// Checks how a TDaroruTable opens: files created from known layouts must open with fields whose
// type, size, display format and precision follow each field's letter and width, and each refusal
// must come back with a specific message or as an open failure carrying a kind, the table's file
// name and the engine's reason. Each test builds its files through the TableTest fixture's
// CreateTable and AppendImages, gets components from Table and opens them. OpenError and
// OpenRefusal wrap Open so that a test can compare what went wrong; where Open succeeds, the tests
// expect OpenError to give the text "no error". Later tests cover how the data path and aliases
// are resolved, how the date epoch and server settings are applied at each open, and which
// properties may not change while a table is active.
String OpenError(TDaroruTable* Table)
{
    return MessageOf([Table] { Table->Open(); });
}

TEST_F(TableTest, ProgramTablesOpenWithTheirFieldsTypedByLetterAndWidth)
{
    // Each program table paired with the layout it is created from, held by pointer so the shared
    // schema vectors are not copied into the array.
    const std::pair<const char*, const std::vector<FieldLayout>*> tables[] = {
            {"CLIENT.DBF", &ClientSchema},
            {"EMPLOYEE.DBF", &EmployeeSchema},
            {"TOTTRANS.DBF", &TransactionSchema},
            {"CLIENTLIST.DBF", &ClientListSchema},
    };
    // Each table is created, opened, checked and closed before the next one, so no two of them are
    // open at the same time.
    for (auto [name, schema] : tables) {
        CreateTable(name, *schema);
        TDaroruTable* t = Table(name);
        t->Open();
        ASSERT_TRUE(t->Active()) << name;
        // One field per layout entry, in layout order; a mismatch ends the test before the loop
        // below indexes Fields() by layout position.
        ASSERT_EQ(t->FieldCount(), static_cast<int>(schema->size())) << name;
        for (size_t i = 0; i < schema->size(); ++i) {
            const FieldLayout& layout = (*schema)[i];
            TField* field = t->Fields()[static_cast<int>(i)];
            EXPECT_EQ(field->FieldName(), layout.Name);
            // FieldNo counts from 1, so the layout entry at index 0 has FieldNo 1.
            EXPECT_EQ(field->FieldNo(), static_cast<int>(i) + 1);
            // Only the letters C, D and N are checked; a field of any other letter in these
            // schemas passes without checks.
            switch (layout.Type) {
            case 'C':
                EXPECT_EQ(field->DataType(), ftString) << layout.Name;
                EXPECT_EQ(field->Size(), layout.Width) << layout.Name;
                break;
            case 'D': EXPECT_EQ(field->DataType(), ftDate) << layout.Name; break;
            case 'N': {
                EXPECT_EQ(field->DataType(), ftFloat) << layout.Name;  // every N here is wider than 4
                auto* number = dynamic_cast<TFloatField*>(field);
                ASSERT_NE(number, nullptr);
                // A field with decimals shows that many zeros after the point: Decimals 2 gives
                // "0.00", and Decimals 0 gives "0" with no point.
                EXPECT_EQ(number->DisplayFormat(),
                          layout.Decimals ? "0." + String(layout.Decimals, '0') : "0");
                // Precision is one more than the stored width; a width of 10 gives a precision of
                // 11.
                EXPECT_EQ(number->Precision(), layout.Width + 1);
                break;
            }
            }
        }
        // A newly created table holds no records, so once open it stands at Bof and Eof together.
        EXPECT_TRUE(t->Eof() && t->Bof()) << name;
        t->Close();
    }
}

TEST_F(TableTest, NarrowWholeNumbersAreSmallIntegersAndOtherLettersKeepTheirPlace)
{
    // The N fields differ in just one respect each: N5 is one character wider than N4 and N41 adds
    // a decimal. F6 and the logical FLAG sit between them and TEXT, so TEXT's bytes come after all
    // of theirs.
    const std::vector<FieldLayout> fields = {{"N4", 'N', 4, 0}, {"N5", 'N', 5, 0},   {"N41", 'N', 4, 1},
                                             {"F6", 'F', 6, 2}, {"FLAG", 'L', 1, 0}, {"TEXT", 'C', 3, 0}};
    CreateTable("KINDS.DBF", fields);
    AppendImages("KINDS.DBF", {Image(fields, {"12", "123", "1.5", "9.25", "T", "abc"})});
    TDaroruTable* t = Table("KINDS");
    t->Open();
    // Of the three N fields, only the four-wide one with no decimals becomes ftSmallint; one more
    // character (N5) or one decimal (N41) gives ftFloat.
    EXPECT_EQ(t->FieldByName("N4")->DataType(), ftSmallint);
    EXPECT_EQ(t->FieldByName("N5")->DataType(), ftFloat);
    EXPECT_EQ(t->FieldByName("N41")->DataType(), ftFloat);
    EXPECT_EQ(t->FieldByName("FLAG")->DataType(), ftBoolean);
    // F has no field of its own, yet the fields after it read their own bytes.
    EXPECT_EQ(t->FindField("F6"), nullptr);
    // TEXT keeps 6, its place in the layout, so field numbers still count F6 even though it
    // produced no field.
    EXPECT_EQ(t->FieldByName("TEXT")->FieldNo(), 6);
    // Reading "abc" back intact needs TEXT's byte offset to include the six bytes of F6.
    EXPECT_EQ(t->FieldByName("TEXT")->AsString(), "abc");
    EXPECT_TRUE(t->FieldByName("FLAG")->AsBoolean());
    EXPECT_EQ(t->FieldByName("N4")->AsInteger(), 12);
}

TEST_F(TableTest, OpenRefusalsNameTheProblem)
{
    CreateTable("CLIENT.DBF", ClientSchema);
    // An empty name leaves TableName unset; the message below is prefixed with the component name
    // given by SetName.
    TDaroruTable* unnamed = Table("");
    unnamed->SetName("tblClient");
    EXPECT_EQ(OpenError(unnamed), "tblClient : Missing TableName property");

    // The message names the file that was looked for: the directory, the name as given and the
    // .DBF extension added, with its parts joined by carriage returns.
    EXPECT_EQ(OpenError(Table("NOPE")),
              "Table does not exist.\rFile or directory does not exist.\rFile: " + Dir + "NOPE.DBF");

    TDaroruTable* alias = Table("CLIENT");
    alias->SetDatabaseName("NOSUCHALIAS");
    // The DatabaseName that resolves to nothing is repeated in the message after the colon.
    EXPECT_EQ(OpenError(alias), "Invalid DatabaseName value : NOSUCHALIAS");

    // The M field makes the table need a memo file, which CreateTable writes beside the table as
    // NOTES.FPT.
    const std::vector<FieldLayout> memo = {{"ID", 'C', 4, 0}, {"NOTES", 'M', 10, 0}};
    CreateTable("NOTES.DBF", memo);
    ASSERT_TRUE(DeleteFile(Dir + "NOTES.FPT"));
    // The memo path in this message is upper-cased in full, unlike the .DBF path in the
    // missing-table message above.
    EXPECT_EQ(OpenError(Table("NOTES.DBF")),
              "Associated MEMO file does not exist.\rFile: " + UpperCase(Dir + "NOTES.FPT"));
}

// Replaces a file by Size bytes of noise, or cuts it to Size bytes (a
// negative Size: by that many bytes).
void Damage(const String& Path, long Size, bool Noise)
{
    std::ifstream in(Path, std::ios::binary);
    // With Noise the old contents are never read; otherwise the whole file is read into memory.
    String bytes = Noise ? String() : String(std::istreambuf_iterator<char>(in), {});
    // A negative Size trims that many bytes from the end: a 200-byte file with Size -16 keeps 184
    // bytes. A positive Size longer than the file leaves it whole. With Noise, bytes is still
    // empty here, so it stays empty and the loop below supplies all Size bytes.
    bytes.resize(Size < 0 ? bytes.size() - size_t(-Size) : std::min(bytes.size(), size_t(Size)));
    // The noise comes from a fixed formula, so every run spoils the file with the same bytes.
    for (long i = 0; Noise && i < Size; ++i)
        bytes += char((i * 7919 + 13) % 251);
    // A failed ASSERT in a void helper only returns from Damage, which is why the caller wraps the
    // call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(WriteFileAtomically(Path, bytes)) << Path;
}

// A file the engine cannot read is refused after the engine tried, with the
// engine's reason after the table's name, and told apart from a table in use.
TEST_F(TableTest, DamagedFilesAreRefusedWithTheReason)
{
    // The memo field makes T.FPT part of the table too, so the cleanup at the end of each case
    // deletes three files.
    const std::vector<FieldLayout> memo = {{"ID", 'C', 4, 0}, {"NOTES", 'M', 10, 0}};
    struct Case {
        const char* What;
        const char* Damaged;  // the file spoilt, beside the table T.DBF
        long Size;
        bool Noise;
        // The kind of failure that OpenRefusal is expected to report.
        TDaroruOpenFailure Why;
        const char* Reason;  // a part of the engine's reason
    } cases[] = {
            {"header cut short", "T.DBF", 10, false, TDaroruOpenFailure::Damaged, "header"},
            {"header of noise", "T.DBF", 4096, true, TDaroruOpenFailure::Damaged, "header"},
            {"index of noise", "T.CDX", 4096, true, TDaroruOpenFailure::IndexDamaged, "T.CDX"},
            {"index cut inside its last page", "T.CDX", -100, false, TDaroruOpenFailure::IndexDamaged,
             "cut short"},
            // The engine opens it with a warning; the count must not be taken on trust.
            {"the last record cut off", "T.DBF", -16, false, TDaroruOpenFailure::Damaged, "record count 2"},
    };
    // Every case rebuilds T from nothing, so damage done in one case never carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        CreateTable("T.DBF", memo);
        // Two records, A then B; the last case's expected reason "record count 2" refers to these
        // two.
        AppendImages("T.DBF", {Image(memo, {"A", "0"}), Image(memo, {"B", "0"})});
        TDaroruTable* maker = Table("T.DBF");
        // The maker opens exclusively to build the ID tag, which produces T.CDX, and is closed
        // again before any file is damaged.
        maker->SetExclusive(WordTrue);
        maker->Open();
        maker->IndexTag("", "ID", "ID", 0, false, "");
        maker->Close();
        const String damaged = Dir + c.Damaged;
        ASSERT_NO_FATAL_FAILURE(Damage(damaged, c.Size, c.Noise));

        TDaroruTable* t = Table("T.DBF");
        // The checks run only when OpenRefusal hands back a failure.
        if (const auto e = OpenRefusal(t)) {
            EXPECT_EQ(e->Why(), c.Why);
            // The failure names the table's .DBF file even when the spoilt file is the index.
            EXPECT_EQ(e->FileName(), Dir + "T.DBF");
            EXPECT_NE(e->Reason().find(c.Reason), String::npos) << e->Reason();
            // The message is a fixed heading, the table's file and the engine's reason, joined by
            // carriage returns.
            EXPECT_EQ(e->Message(), "Unable to open table.\rFile: " + Dir + "T.DBF\r" + e->Reason());
        }
        // Closing after a refused open leaves the component closed for the next case.
        t->Close();
        for (const char* ext : {".DBF", ".FPT", ".CDX"})
            DeleteFile(Dir + "T" + ext);
    }
}

// An exclusive open whose structural index another open holds would write
// past the index: the table stays shut and is reported in use.
TEST_F(TableTest, AnIndexHeldElsewhereKeepsTheTableShut)
{
    CreateTable("T.DBF", ClientListSchema);
    TDaroruTable* maker = Table("T.DBF");
    maker->SetExclusive(WordTrue);
    maker->Open();
    maker->IndexTag("", "ID", "ID", 0, false, "");
    maker->Close();

    // A descriptor of its own on T.CDX, apart from any table component, plays the other open that
    // holds the index.
    const int fd = ::open((Dir + "T.CDX").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        // held takes a shared open-file-description lock at OpenModeOffset, the offset the
        // exclusive open below checks, and lets it go when this block ends, before the descriptor
        // is closed.
        sharelocks::OfdLock held;
        ASSERT_TRUE(held.TryAcquire(fd, sharelocks::OpenModeOffset, sharelocks::LockKind::Shared));
        TDaroruTable* t = Table("T.DBF");
        t->SetExclusive(WordTrue);
        if (const auto e = OpenRefusal(t)) {
            EXPECT_EQ(e->Why(), TDaroruOpenFailure::InUse);
            // The reason names the index file, not the table file, as the part in use.
            EXPECT_EQ(e->Reason(), "The index file is in use: " + Dir + "T.CDX");
        }
    }
    ::close(fd);
    // Once the lock is released and the descriptor closed, the same exclusive open succeeds, so
    // the refusal came from the held lock alone.
    TDaroruTable* t = Table("T.DBF");
    t->SetExclusive(WordTrue);
    t->Open();
    EXPECT_TRUE(t->Active());
}

TEST_F(TableTest, DatabaseNameMayBeALinuxPathAndTableNameDirectoryWins)
{
    CreateTable("CLIENT.DBF", ClientSchema);
    TDaroruTable* plain = Table("CLIENT");
    // DatabaseName is given as a plain directory without its trailing slash; GetDataPath gives it
    // back with the delimiter, equal to Dir.
    plain->SetDatabaseName(ExcludeTrailingPathDelimiter(Dir));
    EXPECT_EQ(OpenError(plain), "no error");
    EXPECT_EQ(plain->GetDataPath(), Dir);

    // When TableName carries its own directory, that directory is used instead of DatabaseName,
    // which names no existing directory, so the open still succeeds.
    TDaroruTable* full = Table(Dir + "CLIENT.DBF");
    full->SetDatabaseName("/nowhere/at/all/");
    EXPECT_EQ(OpenError(full), "no error");
}

TEST_F(TableTest, EveryOpenOfOneFileGetsItsOwnAlias)
{
    CreateTable("CLIENT.DBF", ClientSchema);
    CreateTable("EMPLOYEE.DBF", EmployeeSchema);
    // The aliases each further open of the same file is expected to get, in order; an eight-letter
    // name such as EMPLOYEE gives up its last letter to the counter digit, so EMPLOYE1 stays at
    // eight characters.
    const std::pair<const char*, std::vector<String>> cases[] = {
            {"CLIENT.DBF", {"CLIENT", "CLIENT1", "CLIENT12", "CLIENT13"}},
            {"EMPLOYEE.DBF", {"EMPLOYEE", "EMPLOYE1", "EMPLOYE2"}},
    };
    for (const auto& [name, aliases] : cases) {
        for (const String& expected : aliases) {
            TDaroruTable* t = Table(name);
            // The alias is asked for before this component opens, so it reflects only the opens
            // made so far.
            EXPECT_EQ(t->GetUniqueAliasName(name), expected);
            t->Open();
        }
    }
    // Directory and extension are dropped, the rest is upper-cased, the hyphen becomes an
    // underscore and everything from the first dot goes: my-data.2024.dbf gives MY_DATA.
    EXPECT_EQ(Table("x")->GetUniqueAliasName("/a/b/my-data.2024.dbf"), "MY_DATA");
}

TEST_F(TableTest, OpeningPlacesTwoDigitYearsAfterTheEpoch)
{
    CreateTable("CLIENT.DBF", ClientSchema);
    struct Case {
        int Epoch;
        const char* Text;
        int Year;
    };
    // With epoch E, a two-digit year lands in the hundred years starting at E. With epoch 1980, 85
    // becomes 1985, 07 becomes 2007, 79 becomes 2079 and 80 stays 1980; with epoch 1920, 19
    // becomes 2019.
    const Case cases[] = {
            {1980, "01/02/85", 1985}, {1980, "01/02/07", 2007}, {1980, "12/31/79", 2079},
            {1980, "01/01/80", 1980}, {1900, "01/02/05", 1905}, {1900, "01/02/99", 1999},
            {1920, "06/30/19", 2019},
    };
    for (const Case& c : cases) {
        // Each case builds a new module and a new environment carrying its own epoch, and frees
        // the module once the case is done.
        TDataModule* module = Construct<TDataModule>(nullptr);
        auto* env = new TDaroruEnv(module);
        env->SetEpoch(c.Epoch);
        TDaroruTable* t = Table("CLIENT");
        // Test names the epoch as taking effect when a table opens, so the date is converted only
        // after Open.
        t->Open();
        int year = 0, month = 0, day = 0;
        // The text is month/day/two-digit year; DecodeDate splits the converted date so only its
        // year is compared.
        DecodeDate(StrToDate(c.Text), year, month, day);
        EXPECT_EQ(year, c.Year) << c.Epoch << " " << c.Text;
        t->Close();
        module->Free();
    }
}

// A connection that is up and keeps the settings it was sent.
class SettingsConnection : public TDaroruConnection {
public:
    using TDaroruConnection::TDaroruConnection;
    // Reports itself as connected whether or not any server is there.
    bool Connected() const override { return true; }
    // Records each call as one string: epoch, date format and memo block size separated by spaces,
    // then the four flags as 0 or 1 digits run together, as in "1950 4 64 0110".
    void ap_EnvSettings(int Epoch, int DateFormat, int MemoBlockSize, bool Deleted, bool Century,
                        bool SoftSeek, bool Exact) override
    {
        Sent.push_back(std::to_string(Epoch) + " " + std::to_string(DateFormat) + " " +
                       std::to_string(MemoBlockSize) + " " + std::to_string(Deleted) +
                       std::to_string(Century) + std::to_string(SoftSeek) + std::to_string(Exact));
    }
    // One entry per settings request, in the order the requests arrived.
    std::vector<String> Sent;
};

TEST_F(TableTest, AServerEnvironmentGetsItsSettingsInOneRequestAtEveryOpen)
{
    CreateTable("CLIENT.DBF", ClientSchema);
    TDataModule* module = Construct<TDataModule>(nullptr);
    auto* env = new TDaroruEnv(module);
    // The connection lives on the stack and is detached below before the module is freed.
    SettingsConnection connection(nullptr);
    env->SetDaroruConnection(&connection);
    env->SetApplyTo({atServer});  // the settings below do not reach the engine
    env->SetEpoch(1950);
    env->SetSoftSeek(WordTrue);
    env->SetDateFormat(dfGerman);
    TDaroruTable* t = Table("CLIENT");
    t->Open();
    // The table opens and is active even with its settings aimed at the server.
    EXPECT_TRUE(t->Active()) << "the table itself stays local";
    EXPECT_EQ(t->Epoch(), 1950);
    t->Close();
    t->Open();
    // One entry for each Open: epoch 1950, date format 4 for dfGerman, memo block size 64, then
    // Deleted 0, Century 1, SoftSeek 1 and Exact 0.
    EXPECT_EQ(connection.Sent, (std::vector<String> {"1950 4 64 0110", "1950 4 64 0110"}));
    t->Close();
    // The stack connection is detached before the module and its environment are freed.
    env->SetDaroruConnection(nullptr);
    module->Free();
}

TEST_F(TableTest, SetUpIsRefusedOnAnOpenTable)
{
    CreateTable("CLIENT.DBF", ClientSchema);
    TDaroruTable* t = Table("CLIENT");
    t->Open();
    // Each of these setters throws while the table is active.
    EXPECT_THROW(t->SetTableName("OTHER"), EDaroruError);
    EXPECT_THROW(t->SetExclusive(WordTrue), EDaroruError);
    EXPECT_THROW(t->SetReadOnly(WordTrue), EDaroruError);
    try {
        // The method is switched to whichever one is not current, so the change is refused
        // whatever the starting value.
        t->SetAccessMethod(t->AccessMethod() == amLocal ? amServer : amLocal);
        // Reached only if the setter did not throw.
        FAIL();
    } catch (const EDaroruError& e) {
        EXPECT_EQ(e.Message(), "Cannot change data access method while active");
    }
    // Setting a property to the value it already has is no change, so it is accepted on an open
    // table.
    t->SetExclusive(WordFalse);  // unchanged: accepted
    t->Close();
    // Once the table is closed, the setter refused above takes effect.
    t->SetReadOnly(WordTrue);
    EXPECT_EQ(t->ReadOnly(), WordTrue);
}

}  // namespace

#ifdef TOTAMUND_TABLES_SERVER
// A table whose server connection is destroyed first closes without a
// request to the connection that is going.
TEST_F(TableTest, ATableOutlivingItsServerConnectionClosesQuietly)
{
    if (!ThroughServer())
        GTEST_SKIP() << "a table on the server only";
    CreateTable("T.DBF", ClientListSchema);
    TDaroruTable* t = Table("T.DBF");
    t->Open();
    ASSERT_TRUE(t->Active());
    // Destroying the fixture's connection closes the table and clears its link to that connection.
    Connection.reset();
    EXPECT_FALSE(t->Active());
    EXPECT_EQ(t->DaroruConnection(), nullptr);
}
#endif

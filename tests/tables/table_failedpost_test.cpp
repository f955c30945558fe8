// A post the disk refuses: the engine refuses each write and sync of it in
// turn (XBE_FAIL_AT). The form is told "Unable to write the …" with the
// engine's reason, the typed values stay in the record being inserted, and
// the table is as before; once the disk takes writes again, the same post
// adds the record once. A flush refused after the record was written is told
// once, the post is over, and the record is in the table once.

#include <cstdlib>
#include <filesystem>

#include "tests/support/tablefixture.h"

namespace {

const std::vector<FieldLayout> Payments = {
        {"ID", 'C', 8, 0}, {"NAME", 'C', 20, 0}, {"AMT", 'N', 10, 2}, {"NOTE", 'M', 10, 0}};

class FailedPostTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        CreateTable("PRISTINE.DBF", Payments);
        AppendImages("PRISTINE.DBF", {Image(Payments, {"P1", "Earlier", "10.00"}),
                                      Image(Payments, {"P2", "Other", "20.00"})});
        TDaroruTable* pristine = Table("PRISTINE");
        pristine->SetExclusive(WordTrue);
        pristine->Open();
        ASSERT_GT(pristine->IndexTag("", "ID", "ID", 0, false, ""), 0);
        ASSERT_GT(pristine->IndexTag("", "NAME", "NAME", 0, false, ""), 0);
        pristine->Close();
        Before = ReadBack("PRISTINE.DBF");
    }

    void TearDown() override
    {
        ::unsetenv("XBE_FAIL_AT");
        TableTest::TearDown();
    }

    // A copy of the pristine table under Name.
    void CopyPristine(const String& Name)
    {
        namespace fs = std::filesystem;
        for (const char* ext : {".DBF", ".FPT", ".CDX"})
            fs::copy_file(Dir + "PRISTINE" + ext, Dir + Name + ext, fs::copy_options::overwrite_existing);
    }

    std::vector<String> Before;
};

TEST_F(FailedPostTest, APostTheDiskRefusesKeepsTheTypingAndLeavesTheTableAsBefore)
{
    const std::vector<String> after = [&] {
        std::vector<String> rows = Before;
        rows.insert(rows.begin() + 2, "P3|Typed payee|512.75|typed note");
        return rows;
    }();
    for (WordBool exclusive : {WordTrue, WordFalse}) {
        int refused = 0, told = 0;
        for (int at = 1;; ++at) {
            const String name = String(exclusive ? "X" : "S") + std::to_string(at);
            SCOPED_TRACE(name);
            CopyPristine(name);
            TDaroruTable* t = Table(name);
            t->SetExclusive(exclusive);
            t->Open();
            t->Append();
            t->FieldByName("ID")->SetAsString("P3");
            t->FieldByName("NAME")->SetAsString("Typed payee");
            t->FieldByName("AMT")->SetAsString("512.75");
            t->FieldByName("NOTE")->SetAsString("typed note");
            ::setenv("XBE_FAIL_AT", (std::to_string(at) + " nospace").c_str(), 1);
            const String message = MessageOf([&] { t->Post(); });
            const String state = std::getenv("XBE_FAIL_AT");
            ::unsetenv("XBE_FAIL_AT");
            if (state != "done") {
                EXPECT_EQ(message, "no error");
                t->Close();
                EXPECT_EQ(ReadBack(name + ".DBF"), after);
                break;
            }
            if (message.find("was written, but") != String::npos) {
                // The flush failed after the record was written: told once, the
                // post is over and the record is in the table once.
                ++told;
                EXPECT_NE(message.find("No space left on device"), String::npos) << message;
                EXPECT_EQ(t->State(), dsBrowse);
            } else if (message != "no error") {
                ++refused;
                EXPECT_EQ(message.rfind("Unable to write the ", 0), 0u) << message;
                EXPECT_NE(message.find("No space left on device"), String::npos) << message;
                EXPECT_EQ(t->State(), dsInsert);
                EXPECT_EQ(t->FieldByName("NAME")->AsString(), "Typed payee");
                EXPECT_EQ(t->FieldByName("AMT")->AsString(), "512.75");
                EXPECT_EQ(ReadBack(name + ".DBF"), Before);
                // With room again, the same post goes in once, its memo too.
                EXPECT_EQ(MessageOf([&] { t->Post(); }), "no error");
            }
            t->Close();
            EXPECT_EQ(ReadBack(name + ".DBF"), after);
        }
        EXPECT_GT(refused, 5);
        EXPECT_GT(told, 0);
    }
}

}  // namespace

/*
 * Checks the text helpers: cutting and padding text, keeping chosen characters, tax, ZIP and phone
 * formatting, name parsing, half-up rounding, converting text to numbers and dates, reshaping
 * dates, today's date from a replaceable clock, and the prompt that offers to create a missing
 * directory. Most tests are tables run through ExpectAll, which labels each mismatch with its case
 * name. The directory tests get a fresh scratch directory each and check that the current
 * directory has not moved afterwards.
 */
#include "platform/rtl/texthelpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/tempdir.h"

namespace {

// One table row: got is computed when the table is built, so every helper in a table runs before
// any comparison.
struct TextCase {
    const char* name;
    String got;
    String expected;
};

// Uses EXPECT rather than ASSERT, so one wrong case does not hide the ones after it.
void ExpectAll(const std::vector<TextCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(TextHelpers, CuttingAndPadding)
{
    // Positions are 1-based: MidChars("ABCDEF", 2, 3) starts at the second character and gives
    // "BCD", and CharsFrom("12/31/2008", 7) gives "2008"; a count of zero or less gives empty
    // text.
    ExpectAll({
            {"LeftChars shorter", LeftChars("ABC", 5), "ABC"},
            {"LeftChars cut", LeftChars("ABCDEF", 2), "AB"},
            {"LeftChars zero", LeftChars("ABC", 0), ""},
            {"RightChars shorter", RightChars("ABC", 5), "ABC"},
            {"RightChars year", RightChars("2008", 2), "08"},
            {"RightChars zero", RightChars("2008", 0), ""},
            {"RightChars negative", RightChars("2008", -1), ""},
            {"MidChars inside", MidChars("ABCDEF", 2, 3), "BCD"},
            {"MidChars ends first", MidChars("ABCDEF", 5, 10), "EF"},
            {"MidChars past the end", MidChars("ABC", 4, 2), ""},
            {"CharsFrom", CharsFrom("12/31/2008", 7), "2008"},
            {"CharsFrom past the end", CharsFrom("ABC", 9), ""},
            {"FixedWidthText pads", FixedWidthText("AB", 4), "AB  "},
            {"FixedWidthText cuts", FixedWidthText("ABCDEF", 4), "ABCD"},
            {"FixedWidthText exact", FixedWidthText("ABCD", 4), "ABCD"},
            {"FixedWidthText empty", FixedWidthText("", 3), "   "},
            {"Windows-1252 bytes count as one", FixedWidthText("Mu\xF1oz", 6), "Mu\xF1oz "},
    });
}

TEST(TextHelpers, EmptinessAndKeptCharacters)
{
    // Only zero-length text counts as empty; blanks alone are text.
    EXPECT_TRUE(IsEmptyText(""));
    EXPECT_FALSE(IsEmptyText("   "));
    // KeepLettersDigits keeps upper-case letters and digits only, plus the characters of its
    // second argument.
    ExpectAll({
            {"DigitsOnly", DigitsOnly("(212) 555-0123 x9"), "21255501239"},
            {"DigitsOnly none", DigitsOnly("abc"), ""},
            {"KeepChars is case-sensitive", KeepChars("aAbB-1", "AB-"), "AB-"},
            {"KeepLettersDigits drops lower case", KeepLettersDigits("Ab 12-x", ""), "A12"},
            {"KeepLettersDigits extra", KeepLettersDigits("AB-12_&", "-_"), "AB-12_"},
    });
}

TEST(TextHelpers, NumberFormatters)
{
    // Blanks are dropped before counting digits, and input that does not come to exactly the right
    // digit count is returned unchanged; a phone number already holding hyphens is also returned
    // as typed.
    ExpectAll({
            {"SSN", FormatSSN("123456789"), "123-45-6789"},
            {"SSN with blanks", FormatSSN("123 45 6789"), "123-45-6789"},
            {"SSN already formatted", FormatSSN("123-45-6789"), "123-45-6789"},
            {"SSN too short", FormatSSN("12345"), "12345"},
            {"SSN too long", FormatSSN("1234567890"), "1234567890"},
            {"EIN", FormatEIN("123456789"), "12-3456789"},
            {"EIN short", FormatEIN("12-345"), "12-345"},
            {"ZIP+4", FormatZip("123456789"), "12345-6789"},
            {"ZIP five digits", FormatZip("12345"), "12345"},
            {"Phone", FormatPhone("2125550123"), "(212) 555-0123"},
            {"Phone with hyphens", FormatPhone("212-555-0123"), "212-555-0123"},
            {"Phone with a letter", FormatPhone("212555012X"), "212555012X"},
            {"Phone nine digits", FormatPhone("212555012"), "212555012"},
    });
}

TEST(TextHelpers, Names)
{
    // SurnameOf skips trailing suffixes, including ones with dots, commas or after a no-break
    // space (0xA0), but keeps a suffix-like word at the front; NameControl upper-cases, drops a
    // leading "THE " and symbols, and keeps the first four letters or digits.
    ExpectAll({
            {"last name after comma", ExtractLastName("SMITH, JOHN"), "JOHN"},
            {"last word", ExtractLastName("JOHN Q SMITH"), "SMITH"},
            {"trailing blank", ExtractLastName("JOHN SMITH "), ""},
            {"one word", ExtractLastName("SMITH"), "SMITH"},
            {"surname before a suffix", SurnameOf("Ian Whitfield Esq"), "Whitfield"},
            {"surname before a numeral", SurnameOf("Henry Ford III"), "Ford"},
            {"surname before suffixes with dots and commas", SurnameOf("Mark Stone Jr., CPA"), "Stone"},
            {"surname after a no-break space", SurnameOf("Ann Lee\xA0MD"), "Lee"},
            {"surname of suffixes alone", SurnameOf("Esq"), "Esq"},
            {"surname without suffix", SurnameOf("JOHN Q SMITH"), "SMITH"},
            {"a suffix inside the name stays", SurnameOf("Jr Smith"), "Smith"},
            {"name without suffixes", WithoutSuffixes("Ian Whitfield, Jr. Esq"), "Ian Whitfield"},
            {"name control drops THE", NameControl("The Smith-Jones Co"), "SMIT"},
            {"name control drops symbols", NameControl("A & B"), "AB"},
            {"name control digits", NameControl("3M Company"), "3MCO"},
            {"name control THE needs its blank", NameControl("Theatre Inc"), "THEA"},
            {"name control short", NameControl(""), ""},
    });
}

TEST(TextHelpers, RoundHalfUp)
{
    // Halves round toward positive infinity, so -2.5 gives -2; 16777215.0 is 2^24 - 1, the largest
    // case here and a whole number held exactly in single precision.
    const std::vector<std::pair<double, int>> cases = {
            {2.5, 3}, {-2.5, -2},     {2.4, 2},  {-2.6, -3},
            {0.0, 0}, {1234.5, 1235}, {-0.4, 0}, {16777215.0, 16777215},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(RoundHalfUp(x), expected) << x;
    // Held in single precision: 2.49999999 reads as 2.5.
    EXPECT_EQ(RoundHalfUp(2.49999999), 3);
    // Values out of int range and NaN throw ERangeError instead of returning a number.
    EXPECT_THROW(RoundHalfUp(1e12), ERangeError);
    EXPECT_THROW(RoundHalfUp(std::nan("")), ERangeError);
}

TEST(TextHelpers, TextToRoundedInt)
{
    // Blanks around the number, thousands commas and a leading $ are accepted; text with no number
    // at all gives 0, while the malformed numbers below throw EConvertError.
    const std::vector<std::pair<String, int>> cases = {
            {"1,234.5", 1235}, {"1E5", 0},   {"1e5", 15},  {"abc", 0},       {"", 0},
            {"2.5", 3},        {"-2.5", -2}, {" 42 ", 42}, {"$1,000", 1000},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TextToRoundedInt(text), expected) << text;
    for (const char* bad : {"1.2.3", "5-", "-", "."})
        EXPECT_THROW(TextToRoundedInt(bad), EConvertError) << bad;
}

TEST(TextHelpers, DateTextToDate)
{
    // Month, day and four-digit year, separated by '-', '/' or '.'; empty text gives 0.
    EXPECT_EQ(DateTextToDate("12-31-2008"), EncodeDate(2008, 12, 31));
    EXPECT_EQ(DateTextToDate("02/29/2000"), EncodeDate(2000, 2, 29));
    EXPECT_EQ(DateTextToDate("01.05.1999"), EncodeDate(1999, 1, 5));
    EXPECT_EQ(DateTextToDate(""), 0);
    // Impossible dates, and texts that would be read as some other date.
    for (const char* bad : {"02-30-2008", "13/01/2008", "00/10/2008", "1231", "12/31/08", "12/31/2008 ",
                            " 2/03/2008", "12/31/20O8", "1-2-2008xx"}) {
        // Parsing is strict: exactly ten characters with no blanks, a four-digit year, and a day
        // that exists in that month.
        EXPECT_THROW(DateTextToDate(bad), EConvertError) << bad;
    }
}

TEST(TextHelpers, FormatDateText)
{
    // Only inputs holding 6 or 8 digits are reshaped, and the digits are not checked as a date.
    // For MM-DD-YYYY a two-digit year above 60 gets 19 and 60 or below gets 20 (123160 gives
    // 2060); for MM/DD/YYYY it always gets 20.
    ExpectAll({
            {"six digits, 20xx", FormatDateText("010508", "MM-DD-YYYY"), "01-05-2008"},
            {"six digits above 60", FormatDateText("123161", "MM-DD-YYYY"), "12-31-1961"},
            {"six digits at 60", FormatDateText("123160", "MM-DD-YYYY"), "12-31-2060"},
            {"eight digits with hyphens", FormatDateText("12/31/1999", "MM-DD-YYYY"), "12-31-1999"},
            {"six digits slashed always 20", FormatDateText("123161", "MM/DD/YYYY"), "12/31/2061"},
            {"eight digits slashed", FormatDateText("01-05-2008", "MM/DD/YYYY"), "01/05/2008"},
            {"not checked as a date", FormatDateText("13451999", "MM/DD/YYYY"), "13/45/1999"},
            {"two-digit year from eight", FormatDateText("12311999", "MM/DD/YY"), "12/31/99"},
            {"two-digit year from six", FormatDateText("12-31-99", "MM/DD/YY"), "12/31/99"},
            {"four digits unchanged", FormatDateText("1/5/08", "MM/DD/YY"), "1/5/08"},
            {"seven digits unchanged", FormatDateText("1/15/2008", "MM-DD-YYYY"), "1/15/2008"},
            {"other target unchanged", FormatDateText("12311999", "YYYY-MM-DD"), "12311999"},
            {"VARIOUS", FormatDateText("VARIOUS", "MM/DD/YYYY"), "VARIOUS"},
            {"INHERITED", FormatDateText("INHERITED", "MM-DD-YYYY"), "INHERITED"},
            {"empty", FormatDateText("", "MM/DD/YYYY"), ""},
    });
}

TEST(TextHelpers, TodayFromTheClock)
{
    // The time of day added to the date must not change the text TodayText gives.
    SetClock([] { return EncodeDate(2009, 1, 7) + 0.75; });
    const char savedSeparator = DateSeparator;
    // A '.' separator shows that TodayText and TodayTextSlashed use their own fixed separators,
    // not DateSeparator.
    DateSeparator = '.';
    EXPECT_EQ(TodayText(), "01-07-2009");
    EXPECT_EQ(TodayTextSlashed(), "01/07/2009");
    // Restores the separator and the default clock so later tests see the usual global state.
    DateSeparator = savedSeparator;
    SetClock(nullptr);
}

class PromptCreateDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scratch is optional so the temporary directory is made in SetUp and removed in TearDown,
        // after the current-directory check.
        Scratch.emplace("texthelpers");
        root = Scratch->Root();
        startDir = std::filesystem::current_path();
    }
    void TearDown() override
    {
        // The current directory never moves.
        EXPECT_EQ(std::filesystem::current_path(), startDir);
        Scratch.reset();
    }

    // Answers with Answer and records the questions.
    TAskYesNo Answering(bool answer)
    {
        // Captures this, so the callback is only valid while the fixture lives; each question is
        // recorded in the order it was asked.
        return [this, answer](const String& question) {
            questions.push_back(question);
            return answer;
        };
    }

    std::optional<TempDir> Scratch;
    std::string root;
    std::filesystem::path startDir;
    std::vector<String> questions;
};

TEST_F(PromptCreateDirectoryTest, ExistingDirectory)
{
    for (const String& path : {root, root + "/", String("/")}) {
        EXPECT_TRUE(PromptCreateDirectory(path, false, Answering(false))) << path;
    }
    // Typed with backslashes.
    std::filesystem::create_directory(root + "/Data");
    // Backslashes are taken as path separators, and the trailing one is ignored.
    String typed = root + "\\Data\\";
    EXPECT_TRUE(PromptCreateDirectory(typed, false, Answering(false)));
    EXPECT_TRUE(questions.empty());
}

TEST_F(PromptCreateDirectoryTest, MissingWithoutAsking)
{
    // With asking turned off, a missing directory gives false and is not created, even though the
    // answer would be yes.
    EXPECT_FALSE(PromptCreateDirectory(root + "/missing", false, Answering(true)));
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(std::filesystem::exists(root + "/missing"));
}

TEST_F(PromptCreateDirectoryTest, MissingAndTheAnswerIsYes)
{
    EXPECT_TRUE(PromptCreateDirectory(root + "\\clients\\", true, Answering(true)));
    // The question shows the path with backslashes turned into slashes and no trailing separator.
    EXPECT_EQ(questions, (std::vector<String> {"The directory [" + root +
                                               "/clients] does not exist. Would you like to create it ?"}));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/clients"));
}

TEST_F(PromptCreateDirectoryTest, MissingAndTheAnswerIsNo)
{
    EXPECT_FALSE(PromptCreateDirectory(root + "/clients", true, Answering(false)));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(root + "/clients"));
}

TEST_F(PromptCreateDirectoryTest, CreationFailsWithoutItsParent)
{
    // Only the last level is created: with its parent missing the call fails and leaves nothing
    // behind.
    EXPECT_FALSE(PromptCreateDirectory(root + "/a/b", true, Answering(true)));
    EXPECT_FALSE(std::filesystem::exists(root + "/a"));
}

}  // namespace

// The record fields that carry rules of their own: the name and address filter,
// amounts and codes, name controls, the plain-ASCII text fields and the payer's
// identification number.

#include <gmock/gmock.h>

#include "app/clientdatabase.h"
#include "efile/efilerecords.h"
#include "efile/missingitems.h"
#include "platform/rtl/cp1252.h"
#include "tests/efile/recordlayout.h"

namespace {

using ::testing::ElementsAre;

// Builds a payee whose name and address fields are fixed and whose ninth field is the income type
// letter. Total and FederalWithheld are Int64 cents, so 123450 stands for 1234.50.
TPayee Payee(const char* Type, Int64 Total, Int64 Fwt = 0)
{
    TPayee p {"PAYEE", "LAST", "", "123456789", "1 ST", "TOWN", "MA", "02108", Type, ""};
    p.Total = Total;
    p.FederalWithheld = Fwt;
    return p;
}

TEST(EFileRecords, FilterKeepsLettersDigitsAndEveryBlank)
{
    // The apostrophe, comma and period drop without a trace. The blanks on both sides of & stay,
    // leaving two blanks between OBRIEN and SONS.
    EXPECT_EQ(FilterEFileText("O'Brien & Sons, Inc."), "OBRIEN  SONS INC");
    // Leading and trailing blanks are kept, not trimmed, and dropping the hyphen joins a and b.
    EXPECT_EQ(FilterEFileText(" a-b  "), " AB  ");
    // Letters beyond ASCII are written as their plain letters; what has none is dropped.
    const struct {
        String Text;
        const char* Filed;
    } letters[] = {
            {Utf8ToCp1252("José Álvarez"), "JOSE ALVAREZ"},
            {Utf8ToCp1252("María Nuñez"), "MARIA NUNEZ"},
            {Utf8ToCp1252("Chàteau Étienne"), "CHATEAU ETIENNE"},
            {Utf8ToCp1252("Jürgen Groß"), "JURGEN GROSS"},
            {Utf8ToCp1252("Søren Ærø Åsa"), "SOREN AERO ASA"},
            {Utf8ToCp1252("Þór Ðæ"), "THOR DAE"},
            {Utf8ToCp1252("Škoda žena Œuvre"), "SKODA ZENA OEUVRE"},
            {Utf8ToCp1252("Café ½ € 5°"), "CAFE   5"},
    };
    // In the last row, ½, € and ° all drop but the three blanks between them stay, giving CAFE
    // 5.
    for (const auto& l : letters)
        EXPECT_EQ(FilterEFileText(l.Text), l.Filed) << l.Filed;
}

TEST(EFileRecords, AmountsAreTwelveDigitsOfCents)
{
    EXPECT_EQ(FormatEFileAmount(123450), "000000123450");
    // A negative amount is written as its size, so -2500 gives the same digits as 2500.
    EXPECT_EQ(FormatEFileAmount(-2500), "000000002500");
    EXPECT_EQ(FormatEFileAmount(0), "000000000000");
}

TEST(EFileRecords, AmountCodesFollowTheRowsFiled)
{
    struct Case {
        TReturnKind Kind;
        std::vector<TPayee> Rows;
        const char* Codes;
    };
    const Case cases[] = {
            {TReturnKind::Misc, {Payee("N", 100), Payee("R", 200, 10)}, "147"},
            {TReturnKind::Misc, {Payee("A", 0), Payee("G", 5), Payee("C", 5), Payee("I", 9, 9)}, "ABC"},
            {TReturnKind::Misc, {Payee("", 100)}, ""},
            {TReturnKind::Interest, {Payee("I", 100)}, "1"},
            {TReturnKind::Interest, {Payee("I", 100, 5), Payee("N", 7, 7)}, "14"},
    };
    for (const Case& c : cases) {
        // A new summary for each case keeps one case's codes out of the next.
        TPayeeSummary summary(c.Kind);
        for (const TPayee& row : c.Rows)
            summary.Add(row);
        EXPECT_EQ(summary.AmountCodes(), c.Codes);
    }
}

TEST(EFileRecords, PayeeNameControlComesFromTheLastNameOrTheBusinessName)
{
    struct Case {
        const char* Name1;
        const char* Last;
        const char* TaxID;
        const char* Control;
    };
    // With a TaxID, the business name gives the control: a leading The is skipped unless it is the
    // only word, & drops, and blanks are passed over, so A & B Inc gives ABIN. Without one, the
    // stored last name gives it, so Ng gives NG padded with two blanks.
    const Case cases[] = {
            {"The Smith-Jones Co", "", "95-1234567", "SMIT"},
            {"THE", "", "95-1234567", "THE "},
            {"The & Co", "", "95-1234567", "CO  "},
            {"A & B Inc", "", "95-1234567", "ABIN"},
            {"Mary Smith", "Smith", "", "SMIT"},
            {"Ng Lee", "Ng", "", "NG  "},
    };
    for (const Case& c : cases) {
        TPayee p = Payee("N", 1);
        p.Name1 = c.Name1;
        p.Last = c.Last;
        p.TaxID = c.TaxID;
        // This takes the four characters from position 7 of a B record built with sequence 3. A
        // control shorter than four is padded with blanks.
        EXPECT_EQ(Field(PayeeRecord(p, TReturnKind::Misc, 3), 7, 4), c.Control) << c.Name1;
    }
}

class EFilePayerTest : public ::testing::Test {
protected:
    // The missing-items list is shared, so it is emptied before each test.
    void SetUp() override { ResetMissingItems(); }
    TDClientDataBase Transmitter {nullptr};
};

TEST_F(EFilePayerTest, PayerIsIdentifiedByItsTaxIDElseItsSSN)
{
    struct Case {
        const char* TaxID;
        const char* SSN;
        const char* Written;
        std::vector<String> Lines;
    };
    // The TaxID wins over the SSN, and the SSN is used only when the TaxID is empty. A number that
    // does not have exactly nine digits is written as nine blanks, and the line names which number
    // it was.
    const Case cases[] = {
            {"12-3456789", "987-65-4321", "123456789", {}},
            {"", "123-45-6789", "123456789", {}},
            {"", "", "         ", {"Payer's Identification Number Required information missing"}},
            {"12-34567", "", "         ", {"Payer's Identification Number must have 9 digits"}},
            {"", "123-45-67890", "         ", {"Payer's SSN must have 9 digits"}},
    };
    for (const Case& c : cases) {
        // The list keeps lines from earlier calls, so it is emptied again for each case to compare
        // only this case's lines.
        ResetMissingItems();
        TPayer payer {"PAYER", "", "1 ST", "TOWN", "MA", "02108", c.TaxID, c.SSN, ""};
        // Field reads the nine characters from position 12 of the A record.
        EXPECT_EQ(Field(PayerRecord(Transmitter, payer, ""), 12, 9), c.Written);
        std::vector<String> lines;
        for (int i = 0; i < MissingItems().Count(); ++i)
            lines.push_back(MissingItems()[i]);
        EXPECT_EQ(lines, c.Lines) << c.TaxID << "/" << c.SSN;
    }
}

TEST_F(EFilePayerTest, TextFieldsCarryPlainAsciiOnly)
{
    Transmitter.ControlCode = "\xC9t\xE9\x01Z";
    Transmitter.ContactEmail = "m\xFC"
                               "ller@b\xE4"
                               "ck.example\x7F";
    TPayer payer {"PAYER", "", "1 ST", "TOWN", "m\xE9", "02108", "12-3456789", "", ""};
    const String t = TransmitterRecord(Transmitter, payer, 0);
    // The two bytes above 0x7F are written as plain letters and the control byte \x01 drops. That
    // leaves four letters in a five-wide field, padded with one blank.
    EXPECT_EQ(Field(t, 16, 5), "ETEZ ");
    // The email field keeps '@' and '.', which the name filter drops. \x7F drops, and the 19
    // characters are padded to 20.
    EXPECT_EQ(Field(t, 359, 20), "MULLER@BACK.EXAMPLE ");
    // The lowercase state comes back in capitals, with its byte above 0x7F written as a plain
    // letter.
    EXPECT_EQ(Field(t, 270, 2), "ME");
    EXPECT_EQ(Field(t, 281, 15), String(15, ' '));
}

TEST_F(EFilePayerTest, ForeignEntityAndLastFilingAreOnlyAnExactY)
{
    TPayer payer {"PAYER", "", "1 ST", "TOWN", "MA", "02108", "12-3456789", "", ""};
    // Lowercase y, N, empty and a Y after a blank all count as no, leaving each flag position
    // blank.
    for (const char* flag : {"y", "N", "", " Y"}) {
        Transmitter.ForeignEntity = Transmitter.LastFiling = flag;
        EXPECT_EQ(Field(TransmitterRecord(Transmitter, payer, 0), 29, 1), " ") << flag;
        EXPECT_EQ(Field(PayerRecord(Transmitter, payer, ""), 25, 1), " ") << flag;
        EXPECT_EQ(Field(PayerRecord(Transmitter, payer, ""), 52, 1), " ") << flag;
    }
    Transmitter.ForeignEntity = Transmitter.LastFiling = "Y";
    EXPECT_EQ(Field(TransmitterRecord(Transmitter, payer, 0), 29, 1), "1");
    // With both flags set, the A record holds 1 at position 25 and 1 at position 52. Position 27
    // holds A, and 24 blanks run between.
    EXPECT_EQ(Field(PayerRecord(Transmitter, payer, ""), 25, 28), "1 A" + String(24, ' ') + "1");
}

}  // namespace

// Names as people write them, read back by an independent reader of the record
// positions (tests/efile/read1220.py): French, Spanish, German and Nordic names in
// their plain letters, name controls past a trailing suffix (JR, III, ESQ, MD),
// and typographic quotes, dashes and blanks in their ASCII form.

#include <gmock/gmock.h>

#include <deque>
#include <map>
#include <tuple>

#include "efile/efilewriter.h"
#include "efile/missingitems.h"
#include "platform/rtl/cp1252.h"
#include "platform/win/launcher.h"
#include "tests/efile/efilefixture.h"
#include "tests/xbengine/commandoutput.h"

namespace {

using ::testing::ElementsAre;

// Windows-1252 text, as the tables hold it, of a name written here in UTF-8; kept for
// the whole test run.
const char* Ansi(const char* Utf8)
{
    // The deque keeps earlier elements in place as it grows at the end, so each returned c_str()
    // pointer stays usable for the whole run.
    static std::deque<String> kept;
    return kept.emplace_back(Utf8ToCp1252(Utf8)).c_str();
}

// A field of the file as the reader names it: record number, record type, field.
struct TFiledField {
    int Record;
    const char* Type;
    const char* Field;
    // The expected text is compared exactly with everything the reader printed after the third
    // tab.
    const char* Filed;
};

class EFileNames : public EFileFixture {
protected:
    // The fields of the written file as the reader sees them, by record number,
    // record type and field name.
    std::map<std::tuple<int, std::string, std::string>, std::string> ReadBack()
    {
        std::map<std::tuple<int, std::string, std::string>, std::string> fields;
        // This reads the ELF1099 in the client's folder, so it only sees a file that BuildFile or
        // WriteElectronicFile has already written.
        const std::string output = CommandOutput(
                "python3 '" TOTAMUND_SOURCE_DIR "/tests/efile/read1220.py' '" + ClientDir() + "ELF1099'");
        // A final line without '\n' is taken whole, because npos sends at to the end of the
        // output.
        for (size_t at = 0; at < output.size();) {
            const size_t end = output.find('\n', at);
            const std::string line = output.substr(at, end - at);
            at = end == std::string::npos ? output.size() : end + 1;
            // The first three tabs split a line into record number, type, field and value. The
            // value may itself hold tabs.
            const size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
            // Lines without three tabs are skipped.
            if (c == std::string::npos)
                continue;
            // std::stoi throws on a line that does not start with a number. A repeated key keeps
            // the later value.
            fields[{std::stoi(line.substr(0, a)), line.substr(a + 1, b - a - 1),
                    line.substr(b + 1, c - b - 1)}] = line.substr(c + 1);
        }
        return fields;
    }
    void ExpectFiled(std::initializer_list<TFiledField> Expected)
    {
        // Each call runs the reader again on the file as it stands, so it has to follow the build
        // it checks.
        auto fields = ReadBack();
        // ASSERT_FALSE returns from ExpectFiled only. The calling test carries on with its later
        // checks.
        ASSERT_FALSE(fields.empty());
        for (const TFiledField& e : Expected) {
            const auto key = std::make_tuple(e.Record, std::string(e.Type), std::string(e.Field));
            // A field the reader never printed becomes an empty string through operator[], and the
            // message names its record and field.
            EXPECT_EQ(fields[key], e.Filed) << "record " << e.Record << " " << e.Field;
        }
    }
    std::map<String, String> StoredLastNames()
    {
        std::map<String, String> lasts;
        // The walk leaves the table's cursor past its last row. A later read of one row needs its
        // own Seek.
        TDaroruTable* t = DClientDataBase->tblEmployee;
        for (t->First(); !t->Eof(); t->Next())
            lasts[t->FieldByName("ID")->AsString()] = t->FieldByName("LAST")->AsString();
        return lasts;
    }
};

TEST_F(EFileNames, AccentedNamesAreFiledInTheirPlainLetters)
{
    // Without python3 nothing can read the file back, so the test is skipped instead of failing.
    if (FindProgram("python3").empty())
        GTEST_SKIP() << "python3 is not installed: the file cannot be read back";
    // The payer's hyphen and apostrophe are dropped in the filed city and address, as
    // SAINTEGENEVIEVE and 12 RUE DE LEGLISE below show.
    OpenClient("08ACC", {{"NAME1", Ansi("Château Élysée Vins")},
                         {"NAME2", Ansi("Société Générale")},
                         {"ADDRESS1", Ansi("12 Rue de l'Église")},
                         {"CITY", Ansi("Sainte-Geneviève")},
                         {"STATE", "MO"},
                         {"ZIP", "63670"},
                         {"TAX_ID", "12-3456789"},
                         {"TELEPHONE", "(573) 555-0142"}});
    SetCompleteTransmitter();
    // This returns as the T record's contact_name in plain letters, RENEE BORJESSON.
    DClientDataBase->ContactName = Ansi("Renée Börjesson");
    AddRecipients({
            // French, Spanish (one without a stored last name), German, Nordic; a business by its EIN.
            {"P01", Ansi("Hélène Lefèvre"), Ansi("Lefèvre"), "", "123-45-6789", Ansi("3 Allée des Chênes"),
             Ansi("Québec City"), "ME", "04401", "N", "", 1000.00},
            {"P02", Ansi("José Álvarez"), "", "", "234-56-7890", Ansi("5 Calle Peña"), Ansi("Española"), "NM",
             "87532", "N", "", 1100.00},
            {"P03", Ansi("María Nuñez Esq"), Ansi("Nuñez"), "", "345-67-8901", Ansi("7 Plaza Mañana"),
             "Santa Fe", "NM", "87501", "N", "", 1200.00},
            {"P04", Ansi("Jürgen Groß"), Ansi("Groß"), "", "456-78-9012", Ansi("9 Müllerstraße"),
             Ansi("Köln"), "TX", "78643", "N", "", 1300.00},
            {"P05", Ansi("Søren Ærø"), Ansi("Ærø"), "", "567-89-0123", Ansi("11 Åsgatan"), Ansi("Tromsø"),
             "MN", "55001", "N", "", 1400.00},
            {"P06", Ansi("Åsa Öberg"), Ansi("Öberg"), "", "678-90-1234", Ansi("13 Fjällvägen"),
             Ansi("Västerås"), "MN", "55002", "N", "", 1500.00},
            {"P07", Ansi("Ørsted Æble A/S"), "", "95-1234567", "", Ansi("15 Strøget"), Ansi("Århus"), "IA",
             "50001", "N", "", 1600.00},
            {"P08", Ansi("Café ½ Price"), "", "95-7654321", "", "17 Main St", "Austin", "TX", "78701", "N",
             "", 1700.00},
    });
    // The recipients become B records 3 to 10 in the order added. T is record 1, A is 2, C is 11
    // and F is 12.
    BuildFile();

    // A stored last name gives the control (LEFE from Lefèvre, NUNE from Nuñez, GROS from Groß).
    // P02 has none, so the last word of its name gives ALVA. P07, filed by EIN, gets tin_type 1
    // and ORST from its business name. In P08, ½ drops but its blanks stay, giving CAFE  PRICE.
    ExpectFiled({
            {1, "T", "company_name", "CHATEAU ELYSEE VINS"},
            {1, "T", "company_name_2", "SOCIETE GENERALE"},
            {1, "T", "company_address", "12 RUE DE LEGLISE"},
            {1, "T", "company_city", "SAINTEGENEVIEVE"},
            {1, "T", "contact_name", "RENEE BORJESSON"},
            {2, "A", "name_control", "CHAT"},
            {2, "A", "payer_name", "CHATEAU ELYSEE VINS"},
            {2, "A", "payer_name_2", "SOCIETE GENERALE"},
            {2, "A", "payer_city", "SAINTEGENEVIEVE"},
            {3, "B", "name_control", "LEFE"},
            {3, "B", "payee_name", "HELENE LEFEVRE"},
            {3, "B", "payee_address", "3 ALLEE DES CHENES"},
            {3, "B", "payee_city", "QUEBEC CITY"},
            {4, "B", "name_control", "ALVA"},
            {4, "B", "payee_name", "JOSE ALVAREZ"},
            {4, "B", "payee_address", "5 CALLE PENA"},
            {4, "B", "payee_city", "ESPANOLA"},
            {5, "B", "name_control", "NUNE"},
            {5, "B", "payee_name", "MARIA NUNEZ ESQ"},
            {5, "B", "payee_address", "7 PLAZA MANANA"},
            {6, "B", "name_control", "GROS"},
            {6, "B", "payee_name", "JURGEN GROSS"},
            {6, "B", "payee_address", "9 MULLERSTRASSE"},
            {6, "B", "payee_city", "KOLN"},
            {7, "B", "name_control", "AERO"},
            {7, "B", "payee_name", "SOREN AERO"},
            {7, "B", "payee_address", "11 ASGATAN"},
            {7, "B", "payee_city", "TROMSO"},
            {8, "B", "name_control", "OBER"},
            {8, "B", "payee_name", "ASA OBERG"},
            {8, "B", "payee_address", "13 FJALLVAGEN"},
            {8, "B", "payee_city", "VASTERAS"},
            {9, "B", "name_control", "ORST"},
            {9, "B", "tin_type", "1"},
            {9, "B", "payee_name", "ORSTED AEBLE AS"},
            {9, "B", "payee_city", "ARHUS"},
            {10, "B", "name_control", "CAFE"},
            {10, "B", "payee_name", "CAFE  PRICE"},
            {11, "C", "payees", "00000008"},
            {12, "F", "payees", "00000008"},
    });

    // The derived last name is stored as the recipient's records spell it.
    ASSERT_TRUE(DClientDataBase->tblEmployee->Seek("P02"));
    // Building stored P02's derived last name with its accent, although the filed control is the
    // plain ALVA.
    EXPECT_EQ(DClientDataBase->tblEmployee->FieldByName("LAST")->AsString(), Ansi("Álvarez"));
    // Only what has no plain letters is listed.
    std::vector<String> lines;
    // The list holds what the build found. Accented letters with a plain form add nothing.
    for (int i = 0; i < MissingItems().Count(); ++i)
        lines.push_back(MissingItems()[i]);
    // The line quotes the name as entered and the character that has no plain letter.
    EXPECT_THAT(lines, ElementsAre(Ansi("Café ½ Price Name has characters without plain letters: ½")));
}

TEST_F(EFileNames, NameControlsPassOverATrailingSuffix)
{
    if (FindProgram("python3").empty())
        GTEST_SKIP() << "python3 is not installed: the file cannot be read back";
    // CompletePayer leaves nothing out of the payer, so any missing item could only come from a
    // recipient.
    OpenClient("08SFX", CompletePayer());
    SetCompleteTransmitter();
    // S01 to S10 become B records 3 to 12 in this order.
    AddRecipients({
            // A last name stored as the recipient form derives it, from the name's last word.
            {"S01", "Ian Whitfield Esq", "Esq", "", "123-45-6701", "1 Elm St", "Salem", "MA", "01970", "N",
             "", 100.00},
            {"S02", "Robert Hale, Jr.", "", "", "123-45-6702", "2 Elm St", "Salem", "MA", "01970", "N", "",
             100.00},
            {"S03", "Carl Benz Sr", "", "", "123-45-6703", "3 Elm St", "Salem", "MA", "01970", "N", "",
             100.00},
            {"S04", "Henry Ford II", "II", "", "123-45-6704", "4 Elm St", "Salem", "MA", "01970", "N", "",
             100.00},
            {"S05", "John Adams III", "", "", "123-45-6705", "5 Elm St", "Salem", "MA", "01970", "N", "",
             100.00},
            {"S06", "Louis Roe IV", "", "", "123-45-6706", "6 Elm St", "Salem", "MA", "01970", "N", "",
             100.00},
            {"S07", "Ann Lee M.D.", "M.D.", "", "123-45-6707", "7 Elm St", "Salem", "MA", "01970", "N", "",
             100.00},
            {"S08", "Mark Stone Jr., CPA", "", "", "123-45-6708", "8 Elm St", "Salem", "MA", "01970", "N", "",
             100.00},
            // Short surnames that are no suffix stay.
            {"S09", "Anh Do", "", "", "123-45-6709", "9 Elm St", "Salem", "MA", "01970", "N", "", 100.00},
            {"S10", "Esq", "", "", "123-45-6710", "10 Elm St", "Salem", "MA", "01970", "N", "", 100.00},
    });
    // The file is written here, and last names missing from S02, S03, S05, S06, S08, S09 and S10
    // are filled in during this build.
    BuildFile();

    // S01 has Esq stored as its last name yet gets WHIT, so the control is taken from the name's
    // words with a trailing suffix passed over. S08 passes over both CPA and Jr. S10, whose only
    // word is Esq, keeps it. S02's comma and period drop from payee_name, giving ROBERT HALE JR.
    ExpectFiled({
            {3, "B", "name_control", "WHIT"},
            {3, "B", "payee_name", "IAN WHITFIELD ESQ"},
            {4, "B", "name_control", "HALE"},
            {4, "B", "payee_name", "ROBERT HALE JR"},
            {5, "B", "name_control", "BENZ"},
            {6, "B", "name_control", "FORD"},
            {7, "B", "name_control", "ADAM"},
            {8, "B", "name_control", "ROE"},
            {9, "B", "name_control", "LEE"},
            {10, "B", "name_control", "STON"},
            {11, "B", "name_control", "DO"},
            {12, "B", "name_control", "ESQ"},
    });
    // A last name the file fills in is the surname; one already stored stays as it is.
    auto lasts = StoredLastNames();
    // S01 keeps the Esq it was added with, even though its control skips that word.
    EXPECT_EQ(lasts["S01"], "Esq");
    // The surname is stored in the spelling entered, without the comma or Jr.
    EXPECT_EQ(lasts["S02"], "Hale");
    // Both trailing suffixes, CPA and Jr., are passed over before the surname is taken.
    EXPECT_EQ(lasts["S08"], "Stone");
    // A two-letter surname that is no suffix is stored as it stands.
    EXPECT_EQ(lasts["S09"], "Do");
    // Suffixes and short surnames add no missing item. On a failure the list's text is printed.
    EXPECT_TRUE(MissingItems().Count() == 0) << MissingItemsText;
}

TEST_F(EFileNames, TypographicPunctuationIsFiledInItsAsciiFormAndNeedsNothing)
{
    if (FindProgram("python3").empty())
        GTEST_SKIP() << "python3 is not installed: the file cannot be read back";
    // The NAME1 and CITY entries appended below follow CompletePayer's own. The filed company_name
    // and company_city show these later values are the ones used.
    TPayerRow payer = CompletePayer();
    payer.emplace_back("NAME1", Ansi("O’Brien & Sons — Rentals"));
    payer.emplace_back("CITY", Ansi("Coeur d‘Alene"));
    OpenClient("08TYPO", payer);
    SetCompleteTransmitter();
    // The T record files HARBOR BOOKKEEPING instead of the name SetCompleteTransmitter gives, so
    // this later assignment is the one written. The curly double quotes drop with no blank left
    // behind.
    DClientDataBase->TransmitterName = Ansi("“Harbor” Bookkeeping");
    AddRecipients({
            {"T01", Ansi("Sean O’Brien"), "", "", "123-45-6711", Ansi("12 Main St… Apt 4"), "Boston", "MA",
             "02108", "N", "", 100.00},
            {"T02", Ansi("Ann “Nan” Lee"), "Lee", "", "123-45-6712", "1 Elm St", "Salem", "MA", "01970", "N",
             "", 100.00},
            {"T03", Ansi("Kay Smith–Jones"), "", "", "123-45-6713", "2 Elm St", "Salem", "MA", "01970", "N",
             "", 100.00},
            {"T04", Ansi("Sean Murphy"), "", "", "123-45-6714", Ansi("3 Elm St"), "Salem", "MA", "01970", "N",
             "", 100.00},
    });
    TRecordingLauncher browser;
    // The queued No answers the closing question, which asks whether to open the web site.
    Dialogs.AnswerMessage(mrNo);
    // Unlike BuildFile, this goes through the message shown at the end, which Shown() returns.
    WriteElectronicFile();

    // The closing question is the logon page's: nothing is missing.
    EXPECT_THAT(Shown(), ElementsAre("Electronic file -- " + ClientDir() +
                                     "ELF1099 -- has been created. Would you like to open IRS FIRE web site "
                                     "to E-File ?"));
    EXPECT_EQ(MissingItemsText, "");
    // The blanks around & and the em dash stay while the marks drop, giving two blanks twice in
    // company_name. The ellipsis drops without adding a blank, giving 12 MAIN ST APT 4. The en
    // dash joins SMITHJONES, whose control is SMIT. The curly apostrophe in O’Brien drops, giving
    // OBRI for both the payer and T01.
    ExpectFiled({
            {1, "T", "transmitter_name", "HARBOR BOOKKEEPING"},
            {1, "T", "company_name", "OBRIEN  SONS  RENTALS"},
            {1, "T", "company_city", "COEUR DALENE"},
            {2, "A", "name_control", "OBRI"},
            {3, "B", "name_control", "OBRI"},
            {3, "B", "payee_name", "SEAN OBRIEN"},
            {3, "B", "payee_address", "12 MAIN ST APT 4"},
            {4, "B", "payee_name", "ANN NAN LEE"},
            {5, "B", "name_control", "SMIT"},
            {5, "B", "payee_name", "KAY SMITHJONES"},
            {6, "B", "name_control", "MURP"},
            {6, "B", "payee_name", "SEAN MURPHY"},
            {6, "B", "payee_address", "3 ELM ST"},
    });
    // The derived last names keep the recipients' own spelling.
    auto lasts = StoredLastNames();
    // T01's surname is stored with its curly apostrophe kept. The filed control is still OBRI.
    EXPECT_EQ(lasts["T01"], Ansi("O’Brien"));
    // T04 had no last name either. Its plain last word is stored as entered, not in capitals.
    EXPECT_EQ(lasts["T04"], "Murphy");
}

}  // namespace

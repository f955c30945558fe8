// Names as the payees' own records spell them: French, Spanish, German and Nordic
// names are filed in their plain letters, name controls included, and read back by
// an independent reader of the record positions (tests/efile/read1220.py).

#include <gmock/gmock.h>

#include <deque>
#include <map>
#include <tuple>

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
    // std::deque keeps its existing elements in place when another is added at the end, so every
    // pointer handed out earlier stays valid while later names are converted. The strings are
    // never released.
    static std::deque<String> kept;
    return kept.emplace_back(Utf8ToCp1252(Utf8)).c_str();
}

class EFileAccents : public EFileFixture {
protected:
    // The fields of the written file as the reader sees them, by record number,
    // record type and field name.
    std::map<std::tuple<int, std::string, std::string>, std::string> ReadBack()
    {
        std::map<std::tuple<int, std::string, std::string>, std::string> fields;
        // The reader runs on the ELF1099 file in the client's folder, so BuildFile must have
        // written it first. Its standard output is the only thing parsed here.
        const std::string output = CommandOutput(
                "python3 '" TOTAMUND_SOURCE_DIR "/tests/efile/read1220.py' '" + ClientDir() + "ELF1099'");
        // Each pass takes one line. A last line without a newline is still taken whole, because a
        // missing '\n' moves at to the end of the output.
        for (size_t at = 0; at < output.size();) {
            const size_t end = output.find('\n', at);
            const std::string line = output.substr(at, end - at);
            at = end == std::string::npos ? output.size() : end + 1;
            // A line is record number, type, field and value, split at its first three tabs. Any
            // tab after the third stays inside the value.
            const size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
            // Lines with fewer than three tabs, such as a blank line, are skipped rather than
            // parsed.
            if (c == std::string::npos)
                continue;
            // std::stoi reads the leading record number and throws if the line does not start with
            // one, which ends the test with an error. A key printed twice keeps the last value
            // read.
            fields[{std::stoi(line.substr(0, a)), line.substr(a + 1, b - a - 1),
                    line.substr(b + 1, c - b - 1)}] = line.substr(c + 1);
        }
        return fields;
    }
};

TEST_F(EFileAccents, AccentedNamesAreFiledInTheirPlainLetters)
{
    // Without python3 there is no reader, so the test is skipped instead of failing on an empty
    // read-back.
    if (FindProgram("python3").empty())
        GTEST_SKIP() << "python3 is not installed: the file cannot be read back";
    // The payer's name, address and city carry accents, a hyphen and an apostrophe. The T and A
    // records file them without that punctuation, as SAINTEGENEVIEVE and 12 RUE DE LEGLISE.
    OpenClient("08ACC", {{"NAME1", Ansi("Château Élysée Vins")},
                         {"NAME2", Ansi("Société Générale")},
                         {"ADDRESS1", Ansi("12 Rue de l'Église")},
                         {"CITY", Ansi("Sainte-Geneviève")},
                         {"STATE", "MO"},
                         {"ZIP", "63670"},
                         {"TAX_ID", "12-3456789"},
                         {"TELEPHONE", "(573) 555-0142"}});
    SetCompleteTransmitter();
    // This comes back as the T record's contact_name, RENEE BORJESSON.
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
    // Records follow the T record (1) and the A record (2); P01 to P08 become B records 3 to 10 in
    // the order added, and then come C (11) and F (12).
    BuildFile();

    auto fields = ReadBack();
    // An empty map means the reader printed nothing usable, and every field check below would then
    // compare against nothing.
    ASSERT_FALSE(fields.empty());
    // Record 10 shows ½ dropped while the blanks on both sides of it stay, giving CAFE  PRICE.
    // P07, which has only an EIN, gets tin_type 1 and the control ORST from its business name.
    const struct {
        int Record;
        const char* Type;
        const char* Field;
        const char* Filed;
    } expected[] = {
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
    };
    for (const auto& e : expected) {
        const auto key = std::make_tuple(e.Record, std::string(e.Type), std::string(e.Field));
        // operator[] inserts an empty value for a key the reader never printed, so a missing field
        // fails here as an empty string rather than throwing.
        EXPECT_EQ(fields[key], e.Filed) << "record " << e.Record << " " << e.Field;
    }

    // The derived last name is stored as the recipient's records spell it.
    ASSERT_TRUE(DClientDataBase->tblEmployee->Seek("P02"));
    // P02 was added with no last name. Building the file stored the name's last word with its
    // accent kept, while the filed control is the plain ALVA.
    EXPECT_EQ(DClientDataBase->tblEmployee->FieldByName("LAST")->AsString(), Ansi("Álvarez"));
    // Only what has no plain letters is listed.
    std::vector<String> lines;
    // The list holds what this build found. Accented letters that have a plain form add no line.
    for (int i = 0; i < MissingItems().Count(); ++i)
        lines.push_back(MissingItems()[i]);
    // The line quotes the name as entered and names the character that has no plain letter.
    EXPECT_THAT(lines, ElementsAre(Ansi("Café ½ Price Name has characters without plain letters: ½")));
}

}  // namespace

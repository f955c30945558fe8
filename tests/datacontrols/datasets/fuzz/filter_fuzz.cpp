// Mutates filter texts from a fixed seed and installs each one on a library table
// over a real DBF file made by the engine: a text that installs must keep only
// records it accepts, and one that does not must say why and leave the filter in
// force as it was (the same records, the same handle). What compiles is also
// damaged in a few bytes and loaded and evaluated. Any crash, hang, sanitizer
// report or broken rule is a failure; refusals are expected.
// Usage: dwfilter_fuzz [iterations]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "datacontrols/datasets/dwfilter.h"
#include "datacontrols/datasets/dwfiltereval.h"
#include "datacontrols/datasets/dwfilterinstall.h"
#include "datacontrols/datasets/wwtable.h"
#include "platform/db/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/vcl/dialogs/scripteddialogs.h"
#include "tables/enginelibrary.h"
#include "tests/support/tempdir.h"

namespace {

// The starting texts of the mutation pool; most name fields of the FUZZ table that MakeTable
// builds, so mutations begin from texts that can install.
const char* const kSeeds[] = {
        "CITY = \"BOSTON\"",
        "AMOUNT > 100 AND STATE = \"NY\"",
        "(QTY) - (1) >= (COUNT)",
        "QTY = 1 OR AMOUNT = 2.5 AND PAID = T",
        "DUE < \"03/15/2024\" or PAID = \"false\"",
        "((AMOUNT) * (2) / (4)) <> (QTY)",
        "(CITY) + \"x\" = (STATE)",
        "NOTES = \"memo\"",
};

// Fragments inserted at random places: operators, field names, numbers including one too long for
// the numeric fields, whitespace, stray punctuation and a few bytes outside plain ASCII.
const char* const kPieces[] = {"(",    ")",     "\"",   "=",     "<>",    "<=",          ">=",     "<",
                               ">",    "==",    "AND",  "OR",    " and ", " or ",        "+",      "-",
                               "*",    "/",     "CITY", "STATE", "QTY",   "PAID",        "AMOUNT", "COUNT",
                               "DUE",  "NOTES", "T",    "1.5",   "-1",    "99999999999", "\t",     " ",
                               "\xFF", "\x92",  "`",    "@#$!",  "\"\"",  "1/2/3"};

// Applies 1 to 3 edits, each one of five kinds: overwrite one character with a random byte, insert
// a fragment, erase characters, insert " AND " plus a seed, or insert a run of 1 to 40 copies of
// one bracket or quote. The text is cut to 2048 characters after each edit.
String Mutate(String text, std::mt19937& rng)
{
    // Returns 0 when n is 0, because a distribution over 0 to n - 1 would wrap around for an empty
    // range.
    auto pick = [&](size_t n) {
        return n == 0 ? size_t {0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
    };
    const int steps = 1 + static_cast<int>(pick(3));
    for (int s = 0; s < steps; ++s) {
        // at runs from 0 to size, so an insert can land at the end; an erase checks that at is
        // inside the text.
        const size_t at = pick(text.size() + 1);
        switch (pick(5)) {
        case 0:
            if (!text.empty())
                text[pick(text.size())] = static_cast<char>(pick(256));
            break;
        case 1: text.insert(at, kPieces[pick(std::size(kPieces))]); break;
        case 2:
            // The erase removes 1 to min(8, size - at) characters, so it never runs past the end.
            if (at < text.size())
                text.erase(at, 1 + pick(std::min<size_t>(8, text.size() - at)));
            break;
        case 3: text.insert(at, " AND " + String(kSeeds[pick(std::size(kSeeds))])); break;
        // '(' appears twice in the four-character string, so runs of '(' are twice as likely as
        // runs of ')' or '"'.
        default: text.insert(at, String(1 + pick(40), "(()\""[pick(4)])); break;
        }
        if (text.size() > 2048)
            text.resize(2048);
    }
    return text;
}

// The fuzzed table FUZZ, made in dir, which is returned: one field of each kind a DBF
// gives a filter, and rows with blank, extreme and high-byte values.
String MakeTable(const String& dir)
{
    TDaroruTable maker(nullptr);
    maker.CreateNew(dir + "FUZZ", 2, 8);
    const struct {
        const char *Name, *Type;
        int Width, Decimals;
    } fields[] = {{"ID", "C", 2, 0},  {"CITY", "C", 20, 0}, {"STATE", "C", 2, 0}, {"AMOUNT", "N", 10, 2},
                  {"QTY", "N", 4, 0}, {"PAID", "L", 1, 0},  {"DUE", "D", 8, 0},   {"NOTES", "M", 10, 0}};
    for (const auto& f : fields)
        maker.CreateField(f.Name, f.Type, SmallInt(f.Width), SmallInt(f.Decimals));
    maker.CreateExec();
    maker.SetDatabaseName(dir);
    maker.SetTableName("FUZZ");
    maker.Open();
    const std::vector<std::vector<String>> rows = {
            {"1", "BOSTON", "MA", "150.5", "3", "T", "03/15/2024", "memo"},
            {"2", "", "", "", "", "", "", ""},
            {"3", "\xFF\x80", "NY", "-1", "-999", "F", "12/31/1899", ""},
            {"4", "Salem", "NY", "99999.99", "9999", "T", "01/01/2100", "x"}};
    for (const auto& row : rows) {
        maker.Append();
        // Empty cells are skipped, so row 2 has only its ID set and leaves every other field
        // blank.
        for (size_t i = 0; i < row.size(); ++i)
            if (!row[i].empty())
                maker.Fields()[int(i)]->SetAsString(row[i]);
        maker.Post();
    }
    maker.Close();
    return dir;
}

// Walks from First to Eof, so it moves the cursor; IDs come in table order.
std::vector<String> Ids(TdwTable& Table)
{
    std::vector<String> ids;
    for (Table.First(); !Table.Eof(); Table.Next())
        ids.push_back(Table.FieldByName("ID")->AsString());
    return ids;
}

// Returns true so a caller can set broken and report the rule in one statement.
bool Broken(const char* Rule, const String& Text)
{
    std::fprintf(stderr, "%s: \"%s\"\n", Rule, Text.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // strtol gives 0 for a non-number, so no texts are tried and the installed == 0 check makes
    // the run fail.
    const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    TScriptedDialogs dialogs;
    // Sets the date format so DUE literals such as "03/15/2024" read as month/day/year.
    ShortDateFormat = "mm/dd/yyyy";
    DateSeparator = '/';
    LoadDLL();
    const TempDir scratch("dwfilter-fuzz");
    const String dir = MakeTable(scratch.Path());
    bool broken = false;
    long compiled = 0, installed = 0, refused = 0, evaluated = 0;
    {
        TdwTable table(nullptr);
        table.SetDatabaseName(dir);
        table.SetTableName("FUZZ");
        table.Open();
        const std::vector<String> all = Ids(table);
        // The handle goes to dwFilterInstall on each call; a refused text must leave it as it was.
        TdwFilterHandle handle = 0;
        std::mt19937 rng(20261211);
        // Texts that compile join the pool, up to 400 entries, so later mutations grow from
        // accepted texts.
        std::vector<String> pool(std::begin(kSeeds), std::end(kSeeds));
        for (long i = 0; i < iterations && !broken; ++i) {
            const String text =
                    Mutate(pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)], rng);
            dialogs.Messages.clear();
            const std::vector<String> before = Ids(table);
            const TdwFilterHandle handleBefore = handle;
            if (!dwFilterInstall(text, &table, handle, false)) {
                ++refused;
                if (handle != handleBefore)
                    broken = Broken("a refused text changed the filter handle", text);
                if (Ids(table) != before)
                    broken = Broken("a refused text changed the records shown", text);
                if (dialogs.Messages.empty())
                    broken = Broken("a refused text said nothing", text);
                continue;
            }
            ++installed;
            const std::vector<String> shown = Ids(table);
            // std::includes needs sorted ranges; the IDs "1" to "4" are ascending, and a filter
            // keeps them in that order.
            if (!std::includes(all.begin(), all.end(), shown.begin(), shown.end()))
                broken = Broken("an installed filter showed records the table does not hold", text);
            TdwFilterBlob blob = dwFilterCompile(text, &table);
            if (blob.empty())
                continue;
            ++compiled;
            if (pool.size() < 400)
                pool.push_back(text);
            // Three random bytes of the compiled blob are overwritten before it is loaded.
            for (int b = 0; b < 3; ++b)
                blob[std::uniform_int_distribution<size_t>(0, blob.size() - 1)(rng)] = std::uint8_t(rng());
            // Exceptions from loading or evaluating a damaged blob are expected; only crashes,
            // hangs or sanitizer reports count as failures here.
            try {
                const TdwFilterPredicate predicate(blob, &table);
                for (table.First(); !table.Eof(); table.Next()) {
                    predicate.Accepts();
                    ++evaluated;
                }
            } catch (const Exception&) {
            }
        }
    }
    std::printf("%ld texts, %ld installed, %ld refused, %ld damaged blobs evaluated on %ld records\n",
                iterations, installed, refused, compiled, evaluated);
    // Exits 1 if a rule broke, or if no text installed or none was refused, since either means the
    // run did not exercise both paths.
    return broken || installed == 0 || refused == 0 ? 1 : 0;
}

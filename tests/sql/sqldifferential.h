#pragma once
// A differential run of the local SQL engine against plain SQLite: the
// program's EMPLOYEE and TOTTRANS layouts and a ledger of amounts and 64-bit
// whole numbers are made through the engine with their tags and filled with
// generated rows (blank numbers and dates, accented Windows-1252 names, values
// at the edges of a double and of 64 bits), and the same rows go into plain
// SQLite tables (amounts REAL, whole numbers INTEGER) whose CHECK constraints
// refuse what a field cannot hold, with an index per tag, and
// no automatic index (where SQLite builds one for "F COLLATE RTRIM = '  '" in a join, it screens the
// keys sought by a filter of hashes that counts a text's length, which turns away rows equal only under
// the collation). The layer's known differences are listed below (TKnownDifference). Random SELECT, INSERT,
// UPDATE and DELETE statements (joins, grouping, ordering, LIKE, ranges on tagged and untagged fields, NULL
// and blank, the shapes a tag may serve without a walk of every record (see TGenerator::Served), statements a
// rewrite of their text would change (see TGenerator::AsWritten), parameters,
// statements that fail part-way, and transactions opened by BEGIN or a savepoint with savepoints rolled back
// to and released, tables named main.ALIAS, texts holding a NUL, printf's precision cutting a character in
// two) run on both; each result must be the same (a text whole, and SQLite's cut character left out), a
// statement must fail on both or on neither, and after every write each table's file, read byte by byte, must
// hold what SQLite holds.
//
// Header-only so that the test and the long run in bench/ share it.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/cp1252.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"
#include "platform/sql/localsql.h"
#include "platform/sql/sqlstatement.h"
#include "platform/xbengine/xbe_functions.h"
#include "tests/sql/plainrows.h"

namespace sqldifferential {

struct TField {
    const char* Name;
    char Type;
    int Width;
    int Decimals;
};

struct TShape {
    const char* Name;
    const char* Alias;
    std::vector<TField> Fields;
    std::vector<const char*> Tags;
};

// The fields of the program's layouts that the statements use, as the program makes them.
inline const TShape Employee = {"EMPLOYEE",
                                "E",
                                {{"ID", 'C', 8, 0},
                                 {"NAME1", 'C', 30, 0},
                                 {"LAST", 'C', 40, 0},
                                 {"STATE", 'C', 2, 0},
                                 {"TOTAMT", 'N', 10, 2},
                                 {"FWT", 'N', 10, 2},
                                 {"SWT1", 'N', 10, 2},
                                 {"TRANS_TYPE", 'C', 1, 0},
                                 {"NOTES", 'M', 10, 0}},
                                {"ID", "NAME1", "LAST"}};
inline const TShape Transactions = {"TOTTRANS",
                                    "T",
                                    {{"ACCNO", 'N', 8, 2},
                                     {"PAYEE", 'C', 40, 0},
                                     {"DESCR", 'C', 60, 0},
                                     {"DATE", 'D', 8, 0},
                                     {"NUMBER", 'N', 10, 0},
                                     {"AMOUNT", 'N', 10, 2},
                                     {"SWT1", 'N', 10, 2},
                                     {"EMP_ID", 'C', 8, 0}},
                                    {"ACCNO", "DESCR", "PAYEE", "NUMBER", "EMP_ID", "DATE"}};
// A ledger beside them: amounts with decimals and whole numbers to the limits of 64 bits.
inline const TShape Ledger = {
        "LEDGER", "L", {{"NAME2", 'C', 10, 0}, {"AMT", 'N', 12, 2}, {"BIG", 'N', 20, 0}}, {"BIG"}};
inline const TShape* const Shapes[] = {&Employee, &Transactions, &Ledger};

// Whether a field holds whole numbers beyond those a double holds exactly.
inline bool Holds64Bits(const TField& F) { return F.Type == 'N' && F.Decimals == 0 && F.Width >= 16; }

// Whole numbers at the edges of what a double holds exactly and of 64 bits.
inline const char* const Edges64[] = {"9007199254740992",     "9007199254740993",     "9007199254740994",
                                      "-9007199254740993",    "9223372036854775807",  "9223372036854775806",
                                      "-9223372036854775808", "-9223372036854775807", "0"};

// Text in the statements and values is UTF-8 here; the tables and the engine's
// statements take it in Windows-1252.
inline const char* const Names[] = {"Ørsted", "Åberg", "Çelik",  "Émile",    "Ñúñez",  "Über",
                                    "Šimek",  "Œuvre", "Smith",  "smith",    "SMITH",  "O'Brien",
                                    "Zoë",    "Ärger", "Müller", "Jones",    "Miller", "Garcia",
                                    "Davis",  "",      "Wilson", "Ångström", "Ødegård"};
// Texts that begin with digits, between which numbers compared as text fall.
inline const char* const DigitTexts[] = {"2X", "10", "5.0", "-3 ab", "1e5", "9", "07", "3.5"};
inline const char* const States[] = {"NY", "NJ", "CT", "PA", "", "QC"};
inline const char* const Words[] = {"Rent", "Fees", "Royalty", "Prize", "Crédit", "Déjà vu", "Payment", ""};

// One value of a field in a generated row: the field's text as the file holds it (blank: none).
using TRow = std::vector<std::string>;

// A statement, its parameters, and whether the order of its rows is part of its answer.
struct TStatementCase {
    std::string Sql;
    std::vector<std::pair<std::string, Variant>> Params;
    bool Ordered = false;
    bool Writes = false;
    bool KeepsRowsBeforeFailure = false;             // OR FAIL: a refusal leaves the rows written before it
    const struct TKnownDifference* Known = nullptr;  // a shape whose answer is known to differ
};

// Where the layer's answer is known to depart from plain SQLite's over the same tables, and why. A statement
// of such a shape is drawn with its entry, and a difference on it is counted apart; any other difference
// fails the run. (One more the generator draws no statement for: a row that INSERT OR IGNORE passes over
// takes no record number in the layer, where SQLite's AUTOINCREMENT spends one, so that every later record
// would be numbered apart.)
struct TKnownDifference {
    const char* Shape;
    const char* Reason;
};
inline const TKnownDifference CollationDroppedByIn = {
        "F COLLATE NOCASE = x OR F = x",
        "SQLite 3.40 rewrites the two terms as one F IN (x) under F's own collation wherever F may have an "
        "index, as it takes any column of a virtual table to have: the layer, like plain SQLite over an "
        "indexed column, gives only the rows equal to x under BINARY."};

class TGenerator {
public:
    explicit TGenerator(unsigned Seed) : FRandom(Seed), FSide(Seed ^ 0x51DEu) { }

    int Below(int N) { return int(FRandom() % unsigned(std::max(N, 1))); }
    bool Chance(int Percent) { return Below(100) < Percent; }
    // Shapes and values added to the run later draw from a side stream, so that the statements of a
    // seed stay as they were (and with them what earlier runs showed) but for those additions.
    template<typename F> auto Side(F Draw)
    {
        std::swap(FRandom, FSide);
        auto drawn = Draw();
        std::swap(FRandom, FSide);
        return drawn;
    }
    bool SideChance(int Percent)
    {
        return Side([&] { return Chance(Percent); });
    }
    template<typename T, size_t N> const T& Pick(const T (&Items)[N]) { return Items[Below(int(N))]; }

    std::string Name() { return Pick(Names); }
    std::string Iso()
    {
        char text[48];
        std::snprintf(text, sizeof text, "20%02d-%02d-%02d", 5 + Below(6), 1 + Below(12), 1 + Below(28));
        return text;
    }
    // A value with the field's decimals that fits it most of the time.
    std::string Number(const TField& F)
    {
        if (Holds64Bits(F)) {
            const auto bits = (static_cast<unsigned long long>(FRandom()) << 32) | FRandom();
            return Chance(40) ? Pick(Edges64) : std::to_string(static_cast<long long>(bits) >> Below(64));
        }
        const double scale = std::pow(10.0, F.Decimals);
        const long long range = F.Decimals ? 200000 : 50000;
        const double value = double(Below(int(range)) - int(range / 10)) / scale;
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", F.Decimals, value);
        return text;
    }

    // A stored value of the field; some numbers and dates are blank.
    std::string StoredValue(const TField& F, int Row)
    {
        switch (F.Type) {
        case 'D': return Chance(10) ? "" : Iso();
        case 'N': return Chance(12) ? "" : Number(F);
        default:
            if (std::string(F.Name) == "ID")
                return Row % 37 == 5 ? "" : "E" + std::to_string(1000 + Row);
            if (std::string(F.Name) == "EMP_ID")
                return Chance(8) ? "" : "E" + std::to_string(1000 + Below(80));
            if (std::string(F.Name) == "STATE")
                return Pick(States);
            if (std::string(F.Name) == "TRANS_TYPE")
                return Chance(50) ? "A" : "";
            if (std::string(F.Name) == "DESCR")
                return Pick(Words) + std::string(Chance(50) ? " " : "") + std::to_string(Below(500));
            {
                std::string name = Name() + (Chance(30) ? " " + Name() : "");
                // Some hold a control character, which orders apart from the field's tag.
                if (name.size() > 2 && !(name[0] & 0x80) && SideChance(3))
                    name.insert(1, "\x01");
                // Some begin with digits, which a number bound, made text by the field's affinity,
                // may take.
                if (SideChance(4))
                    name = Side([&] { return std::string(Pick(DigitTexts)); });
                return name;
            }
        }
    }

    TRow Row(const TShape& Shape, int Row)
    {
        TRow row;
        for (const TField& f : Shape.Fields)
            row.push_back(StoredValue(f, Row));
        return row;
    }

    TStatementCase Next(const std::vector<int>& RowCounts);

private:
    // The table as a statement names it: its alias, or now and then the alias in the main schema.
    std::string Table(const TShape& Shape) { return (Chance(15) ? "main." : "") + std::string(Shape.Alias); }
    // A text parameter's value, now and then holding a NUL.
    Variant Text(const std::string& Utf8)
    {
        return Variant(Utf8ToCp1252(Utf8) + (Chance(10) ? String(1, '\0') + "x" : String()));
    }
    std::string Literal(const TField& F, bool Failing, bool NullText = true);
    // A conflict clause for a write, or none; whether a NULL may go into a character field under it
    // (SQLite's NOT NULL ON CONFLICT REPLACE of the plain tables gives way to the statement's clause).
    std::string Conflict(bool& NullText);
    std::string Collated(const std::string& Column);
    std::string Predicate(const TShape& Shape, const std::string& Prefix, TStatementCase& Case, int RowCount);
    std::string Where(const TShape& Shape, const std::string& Prefix, TStatementCase& Case, int RowCount);
    std::string Projection(const TShape& Shape, const std::string& Prefix);
    TStatementCase Select(const TShape& Shape, int RowCount);
    TStatementCase Served(int RowCount);
    TStatementCase AsWritten(int RowCount);
    TStatementCase Join(int RowCount);
    TStatementCase Grouped(int RowCount);
    TStatementCase Compound(int RowCount);
    TStatementCase Insert(const TShape& Shape, int RowCount);
    TStatementCase Update(const TShape& Shape, int RowCount);
    TStatementCase Delete(const TShape& Shape, int RowCount);
    // A write on a table picked at random.
    TStatementCase Write(const std::vector<int>& RowCounts);
    // Writes in a transaction that a savepoint or BEGIN opens, with savepoints rolled back to and
    // released, nested and not, and the transaction committed or rolled back.
    TStatementCase Block(const std::vector<int>& RowCounts);

    std::mt19937 FRandom;
    std::mt19937 FSide;
    int FParams = 0;
};

inline std::string Quoted(const std::string& Text)
{
    std::string out = "'";
    for (char c : Text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Fields are compared as a whole value with its typeof(), so that NULL and a
// blank, or 12 and 12.0, are told apart although a result image shows neither.
inline std::string WithType(const std::string& Expression)
{
    return Expression + ", typeof(" + Expression + ")";
}

inline std::string TGenerator::Conflict(bool& NullText)
{
    const char* const clauses[] = {" OR IGNORE", " OR FAIL", " OR REPLACE", " OR ROLLBACK", " OR ABORT"};
    const std::string clause = Chance(35) ? Pick(clauses) : "";
    NullText = clause.empty() || clause == " OR REPLACE";
    return clause;
}

// A character column compared under one of SQLite's collations, or its own (BINARY).
inline std::string TGenerator::Collated(const std::string& Column)
{
    const char* const collations[] = {"", " COLLATE NOCASE", " COLLATE RTRIM", " COLLATE BINARY"};
    return Column + (Chance(40) ? Pick(collations) : "");
}

inline std::string TGenerator::Literal(const TField& F, bool Failing, bool NullText)
{
    if (Failing) {
        switch (Below(6)) {
        case 0: return Quoted(std::string(size_t(F.Width + 1), 'x'));  // too long for text, not a number
        case 1: return "char(0)";
        case 2: return "'a' || char(20013)";  // a character Windows-1252 lacks
        case 3:
            if (Holds64Bits(F))
                return Chance(50) ? "18446744073709551615" : "-9223372036854775809";  // beyond 64 bits
            return F.Type == 'N' ? "1e" + std::to_string(F.Width) : Quoted("2008-02-30");
        case 4: return "'12abc'";
        default: return Quoted("2008-13-01");
        }
    }
    if (Chance(10))
        return NullText || (F.Type != 'C' && F.Type != 'M') ? "NULL" : "''";
    switch (F.Type) {
    case 'D': return Quoted(Iso());
    case 'N': return Number(F);
    default: {
        std::string text = std::string(F.Name) == "ID" || std::string(F.Name) == "EMP_ID"
                                   ? "E" + std::to_string(1000 + Below(90))
                                   : Name();
        // Cut to the width in UTF-8 bytes, so that it fits in the code page too, at a whole character.
        if (int(text.size()) > F.Width) {
            text = text.substr(0, size_t(F.Width));
            while (!text.empty() && (text.back() & 0x80))
                text.pop_back();
        }
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return Quoted(text);
    }
    }
}

inline std::string TGenerator::Predicate(const TShape& Shape, const std::string& Prefix, TStatementCase& Case,
                                         int RowCount)
{
    if (Chance(10)) {
        const int k = 1 + Below(RowCount + 2);
        switch (Below(3)) {
        case 0: return Prefix + "rowid = " + std::to_string(k);
        case 1:
            return Prefix + "rowid BETWEEN " + std::to_string(k) + " AND " + std::to_string(k + Below(50));
        default: return Prefix + "rowid > " + std::to_string(k) + ".5";
        }
    }
    const TField& f = Shape.Fields[size_t(Below(int(Shape.Fields.size())))];
    const std::string column = Prefix + f.Name;
    if (Chance(12)) {
        const std::string name = "p" + std::to_string(++FParams);
        Variant value;
        if (Holds64Bits(f))
            value = Variant(Int64(std::stoll(Number(f))));
        else if (f.Type == 'N' && FParams % 3 == 0)
            value = Text(Number(f));  // text read as a number, as the field's affinity reads it
        else if (f.Type == 'N')
            value = Variant(std::stod(Number(f)));
        else if (f.Type == 'D')
            value = Variant(String(Iso()));
        else
            value = Text(f.Name == std::string("EMP_ID") ? "E" + std::to_string(1000 + Below(80)) : Name());
        Case.Params.emplace_back(name, value);
        const char* ops[] = {" = :", " >= :", " < :"};
        return column + Pick(ops) + name;
    }
    switch (f.Type) {
    case 'N': {
        switch (Below(10)) {
        case 9: {
            // A mixed list holds a number written as text too, which the field's affinity reads.
            const std::string first = Number(f), second = Number(f);
            const bool mixed = Chance(30);
            const std::string last = Number(f);
            return column + " IN (" + first + ", " + second +
                   (mixed ? ", NULL, 'x', " + Quoted(last) : ", " + last) + ")";
        }
        case 7: return column + (Chance(50) ? " > " : " <= ") + Quoted(Number(f));  // text read as a number
        case 8: return column + (Chance(50) ? " < 'abc'" : " >= x'00'");
        case 0: return column + " < 1e15";
        case 1: return column + " > 0.00001";
        case 2: return column + " IS NULL";
        case 3: return column + " IS NOT NULL";
        case 4: return column + (SideChance(30) ? " IS " : " = ") + Number(f);
        case 5: return column + " BETWEEN " + Number(f) + " AND " + Number(f);
        default: return column + (Chance(50) ? " > " : " <= ") + Number(f);
        }
    }
    case 'D': {
        const char* const partial[] = {"'2008-02-30'", "'2009-13'", "'2007-06'", "'2009-03-01 10:00'",
                                       "'2008'",       "2008",      "'20'",      "'2010-12-32'"};
        switch (Below(7)) {
        case 5:
        case 6: {
            const char* const ops[] = {" < ", " <= ", " > ", " >= ", " = "};
            return column + Pick(ops) + Pick(partial);
        }
        case 0: return column + (Chance(50) ? " IS NULL" : " IS NOT NULL");
        case 1:
            // Now and then under a collation, which a date's text with blanks after it equals under RTRIM.
            if (SideChance(20))
                return column + Side([&] {
                           const char* const ops[] = {" = ", " >= ", " < ", " <= "};
                           return Pick(ops) + Quoted(Iso() + " ") +
                                  (Chance(50) ? " COLLATE RTRIM" : " COLLATE NOCASE");
                       });
            return column + (SideChance(30) ? " IS " : " = ") + Quoted(Iso());
        case 2: return column + " BETWEEN " + Quoted(Iso()) + " AND " + Quoted(Iso());
        case 3: return column + " < '2008-06'";
        default: {
            const char* const ops[] = {" < ", " <= ", " > ", " >= "};
            return column + Pick(ops) + Quoted(Iso());
        }
        }
    }
    default: {
        const std::string name = Name();
        const std::string column = Collated(Prefix + f.Name);
        switch (Below(12)) {
        case 11: {
            // Bounds that begin with or hold a character beyond ASCII or a control character.
            const char* const starts[] = {"Sm", "E105", "Sm", "E105", "É", "Ñú", "Ørsted", "ÿ"};
            const std::string bound = Quoted(Pick(starts));
            return column + Side([&] {
                       return (Chance(50) ? " < " : " >= ") + bound +
                              (Chance(30)   ? " || char(1)"
                               : Chance(30) ? " || 'é'"
                                            : "");
                   });
        }
        case 9: return column + " = " + Quoted(Chance(50) ? "smith" : "e10" + std::to_string(Below(10)));
        case 10: return column + " = " + Quoted(name + "  ");
        case 0: return column + " = ''";
        case 1: return column + " LIKE " + Quoted(name.substr(0, std::min<size_t>(name.size(), 2)) + "%");
        case 2: return column + " LIKE 'Ø%'";
        case 3: return column + " >= " + Quoted(Chance(50) ? "M" : "Sm");
        case 4: return column + " BETWEEN 'A' AND 'N'";
        case 5: return column + " IN (" + Quoted(name) + ", " + Quoted(Name()) + ")";
        case 6: return "upper(" + column + ") LIKE '%MI%'";
        case 7: return column + " <> " + Quoted(name);
        default:
            return column + (SideChance(20) ? " IS " : " = ") +
                   Quoted(f.Name == std::string("ID") || f.Name == std::string("EMP_ID")
                                  ? "E" + std::to_string(1000 + Below(90))
                                  : name);
        }
    }
    }
}

inline std::string TGenerator::Where(const TShape& Shape, const std::string& Prefix, TStatementCase& Case,
                                     int RowCount)
{
    if (Chance(10))
        return "";
    std::string where = " WHERE " + Predicate(Shape, Prefix, Case, RowCount);
    if (Chance(35))
        where += (Chance(70) ? " AND " : " OR ") + Predicate(Shape, Prefix, Case, RowCount);
    return where;
}

inline std::string TGenerator::Projection(const TShape& Shape, const std::string& Prefix)
{
    std::string out = WithType(Prefix + "rowid");
    for (const TField& f : Shape.Fields)
        if (Chance(45))
            out += ", " + WithType(Prefix + f.Name);
    if (Chance(20))
        out += ", " + WithType("upper(" + Prefix + Shape.Fields[1].Name + ")");
    if (Chance(20))
        out += ", " + WithType("substr(" + Prefix + Shape.Fields[1].Name + ", 2, 3)");
    if (Chance(20))
        out += ", " + WithType("length(" + Prefix + Shape.Fields[2].Name + ")");
    if (Chance(8))
        out += ", " +
               WithType(Prefix + Shape.Fields[1].Name + " || char(0) || " + Prefix + Shape.Fields[0].Name);
    if (Chance(8))
        // The precision counts UTF-8 bytes: it may cut an accented character in two.
        out += ", " + WithType("printf('%." + std::to_string(1 + Below(6)) + "s|', " + Prefix +
                               Shape.Fields[1].Name + ")");
    return out;
}

inline TStatementCase TGenerator::Select(const TShape& Shape, int RowCount)
{
    TStatementCase c;
    if (Chance(15)) {
        c.Sql = "SELECT count(*) FROM " + Table(Shape) + Where(Shape, "", c, RowCount);
        return c;
    }
    if (Chance(6)) {
        // The least or greatest value, of the whole table or under a condition, which the layer reads
        // from the field's tag if it has one, whatever follows that changes nothing of the answer.
        const std::string field = Shape.Fields[size_t(Below(int(Shape.Fields.size())))].Name;
        c.Sql = Side([&] {
            const char* const tails[] = {"", " ORDER BY 1", " -- the extreme", ";", " /* it */ ORDER BY 1;"};
            return std::string("SELECT ") + (Chance(50) ? "min(" : "max(") + field + ") FROM " +
                   Table(Shape) + (Chance(40) ? Where(Shape, "", c, RowCount) : "") + Pick(tails);
        });
        return c;
    }
    c.Sql = "SELECT " + Projection(Shape, "") + " FROM " + Table(Shape) + Where(Shape, "", c, RowCount);
    if (Chance(50)) {
        // The record number settles ties, so the order is the whole answer.
        const TField& f = Shape.Fields[size_t(Below(int(Shape.Fields.size())))];
        const std::string direction = Chance(50) ? " DESC" : "";
        const std::string key = Chance(40) && std::string(Shape.Name) == "TOTTRANS" ? "DATE" : f.Name;
        const char* const nulls[] = {"", "", " NULLS FIRST", " NULLS LAST"};
        c.Sql += " ORDER BY " + key + direction + Side([&] { return std::string(Pick(nulls)); }) +
                 (Chance(50) ? ", rowid" + direction : ", rowid");
        if (Chance(50))
            c.Sql += " LIMIT " + std::to_string(1 + Below(20)) + " OFFSET " + std::to_string(Below(30));
        c.Ordered = true;
    }
    return c;
}

// Shapes whose answers a field's tag may give without a walk of every record: the least or greatest
// date or number inside a larger statement (a subquery for each outer row), over a range that is
// empty or blank; an order placing blanks against SQL's default, with a LIMIT; the 64-bit field at
// its edges; DISTINCT, EXISTS, a LEFT JOIN with a condition; an order or an extreme of one field beside
// a range of another that holds a small part of the table; and the OR of a collated and a plain
// equality on one field.
inline TStatementCase TGenerator::Served(int RowCount)
{
    TStatementCase c;
    const char* const fields[] = {"DATE", "NUMBER", "AMOUNT", "ACCNO"};
    const std::string field = Pick(fields);
    const bool date = field == "DATE";
    const std::string extreme = Chance(50) ? "min(" : "max(";
    const int first = 1 + Below(RowCount);
    switch (Below(9)) {
    case 0:
        c.Sql = "SELECT " + WithType("O.rowid") + ", " +
                WithType("(SELECT " + extreme + "T." + field + ") FROM T WHERE T." + field +
                         (Chance(50) ? " > O." : " <= O.") + field + ")") +
                " FROM T AS O WHERE O.rowid BETWEEN " + std::to_string(first) + " AND " +
                std::to_string(first + Below(40));
        return c;
    case 1: {
        const char* const dates[] = {" BETWEEN '2009-01-01' AND '2008-01-01'", " IS NULL", " > '9999'",
                                     " < '1000'"};
        const char* const numbers[] = {" BETWEEN 5 AND 4", " IS NULL", " > '9999'", " > 1e12"};
        const std::string range = std::string(date ? Pick(dates) : Pick(numbers));
        const std::string subquery = "(SELECT " + extreme + field + ") FROM T WHERE " + field + range + ")";
        switch (Below(4)) {
        case 0:
            c.Sql = "SELECT " + WithType(extreme + field + ")") + ", count(*) FROM T WHERE " + field + range;
            break;
        case 1:
            c.Sql = "SELECT " + WithType("E.rowid") + ", " + WithType(subquery) + " FROM E WHERE E.rowid < 6";
            break;
        // A table or a set of the subquery's rows, where no row and a row of NULL differ.
        case 2:
            c.Sql = "SELECT count(*), " + WithType("max(m)") + " FROM (SELECT 1 AS m), " + subquery;
            break;
        default:
            c.Sql = "SELECT count(*) FROM E WHERE E.TOTAMT " + std::string(Chance(50) ? "NOT IN " : "IN ") +
                    subquery;
        }
        return c;
    }
    case 2: {
        const bool descending = Chance(50);
        c.Sql = "SELECT " + WithType("rowid") + ", " + WithType(field) + " FROM T" +
                (Chance(50) ? Where(Transactions, "", c, RowCount) : std::string()) + " ORDER BY " + field +
                (descending ? " DESC NULLS FIRST" : " NULLS LAST") + ", rowid LIMIT " +
                std::to_string(1 + Below(5)) +
                (Chance(30) ? " OFFSET " + std::to_string(Below(20)) : std::string());
        c.Ordered = true;
        return c;
    }
    case 3: {
        const std::string edge = Pick(Edges64);
        const char* const conditions[] = {" >= ", " <= ", " > ", " < "};
        c.Sql = "SELECT " + WithType("rowid") + ", " + WithType("BIG") + " FROM L WHERE BIG" +
                (Chance(40) ? " IN (" + edge + ", " + Pick(Edges64) + ")" : Pick(conditions) + edge) +
                " ORDER BY BIG" + (Chance(50) ? " DESC" : "") + ", rowid LIMIT " +
                std::to_string(1 + Below(4)) + " OFFSET " + std::to_string(Below(4));
        c.Ordered = true;
        return c;
    }
    case 4:
        c.Sql = "SELECT DISTINCT " + WithType(Chance(50) ? "EMP_ID" : field) + " FROM T" +
                Where(Transactions, "", c, RowCount);
        return c;
    case 5:
        c.Sql = "SELECT " + WithType("E.rowid") + " FROM E WHERE " + (Chance(30) ? "NOT " : "") +
                "EXISTS (SELECT 1 FROM T WHERE T.EMP_ID = E.ID AND " +
                Predicate(Transactions, "T.", c, RowCount) + ")";
        return c;
    case 6:
        c.Sql = "SELECT " + WithType("E.rowid") + ", " + WithType("T.rowid") +
                " FROM E LEFT JOIN T ON T.EMP_ID = E.ID AND " + Predicate(Transactions, "T.", c, RowCount) +
                " WHERE E.rowid < " + std::to_string(2 + Below(20));
        return c;
    case 7: {
        // Every row, in the order, or the first alone (an extreme).
        const char* const ordered[] = {"DATE", "NUMBER", "ACCNO", "PAYEE", "DESCR"};
        const std::string order = Pick(ordered);
        const int low = 1000 + Below(70);
        const std::string range = " FROM T WHERE EMP_ID >= 'E" + std::to_string(low) + "' AND EMP_ID < 'E" +
                                  std::to_string(low + 6 + Below(10)) + "'";
        if (Chance(40)) {
            c.Sql = "SELECT " + WithType(extreme + order + ")") + range;
            return c;
        }
        const std::string direction = Chance(50) ? " DESC" : "";
        c.Sql = "SELECT " + WithType("rowid") + ", " + WithType(order) + range + " ORDER BY " + order +
                direction + ", rowid" + (Chance(50) ? direction : std::string(Chance(50) ? " DESC" : ""));
        c.Ordered = true;
        return c;
    }
    default: {
        const char* const columns[] = {"NAME1", "LAST", "STATE", "ID"};
        const std::string column = Pick(columns), value = Quoted(Chance(50) ? "smith" : Name());
        c.Sql = "SELECT " + WithType("rowid") + " FROM E WHERE " + column + " COLLATE NOCASE = " + value +
                " OR " + column + " = " + value;
        c.Known = &CollationDroppedByIn;
        return c;
    }
    }
}

// Statements that must reach SQLite as written, whose meaning a rewrite of their text would change:
// a least value in a subquery (compared with a column of another affinity, with a comment, an alias
// or a collation inside, under IN, in the FROM list after a join), JSON aggregates under an order
// placing NULL against the default, columns named by aliases; number bounds on character fields,
// which their affinity makes texts, and texts that read as numbers bounding a date field, which its
// affinity makes numbers; and IN lists and subqueries on untagged fields.
inline TStatementCase TGenerator::AsWritten(int RowCount)
{
    TStatementCase c;
    const int first = 1 + Below(RowCount);
    const std::string amount = Number(Transactions.Fields[5]);
    switch (Below(10)) {
    case 0: {
        const char* const inside[] = {"", " /* least */", " -- least\n", ""};
        const char* const compared[] = {"E.ID", "E.NAME1", "E.TOTAMT", "E.STATE"};
        c.Sql = std::string("SELECT count(*) FROM E WHERE ") + Pick(compared) + (Chance(50) ? " < " : " > ") +
                "(SELECT MIN(" + Pick(inside) + "T.AMOUNT) FROM T" + Pick(inside) + " WHERE T.AMOUNT > " +
                amount + ")";
        return c;
    }
    case 1: {
        const char* const fields[] = {"T.NUMBER", "T.DATE", "T.AMOUNT", "T.PAYEE COLLATE BINARY"};
        c.Sql = "SELECT " + WithType("E.rowid") + ", " +
                WithType(std::string("CASE WHEN E.ID > 'E1040' THEN (SELECT MIN(") + Pick(fields) +
                         ") AS least FROM T WHERE T.EMP_ID = E.ID) END") +
                " FROM E WHERE E.rowid < " + std::to_string(2 + Below(30));
        return c;
    }
    case 2:
        c.Sql = "SELECT count(*), " + WithType("m.v") + " FROM E JOIN T ON T.EMP_ID = E.ID AND E.ID < 'E10" +
                std::to_string(10 + Below(60)) + "', (SELECT MIN(AMOUNT) AS v FROM T WHERE AMOUNT > " +
                (Chance(50) ? "1e12" : amount) + ") m";
        return c;
    case 3:
        c.Sql = std::string("SELECT count(*) FROM T WHERE ") + (Chance(50) ? "NUMBER" : "AMOUNT") +
                " IN (SELECT MIN(" + (Chance(50) ? "NUMBER" : "AMOUNT") + ") FROM T" +
                (Chance(50) ? " GROUP BY EMP_ID" : " WHERE AMOUNT > " + amount) + ")";
        return c;
    case 4: {
        // Over the whole table the rows come in no order SQL promises: their count and the length of
        // the aggregate's text are the answer; through an ordered subquery, the text itself.
        const char* const aggregates[] = {"json_group_array(NUMBER)", "json_group_object(PAYEE, AMOUNT)",
                                          "json_group_array(DATE)", "count(*)"};
        const char* const orders[] = {"NUMBER NULLS LAST", "NUMBER DESC NULLS FIRST", "DATE NULLS LAST",
                                      "AMOUNT DESC NULLS FIRST"};
        const std::string order = Pick(orders), aggregate = Pick(aggregates);
        c.Sql = Chance(50) ? "SELECT length(" + aggregate + "), count(*) FROM T ORDER BY " + order +
                                     " LIMIT " + std::to_string(1 + Below(5))
                           : "SELECT " + aggregate + " FROM (SELECT * FROM T ORDER BY " + order +
                                     ", rowid LIMIT " + std::to_string(1 + Below(30)) + ")";
        return c;
    }
    case 5: {
        const char* const columns[] = {"NUMBER", "DATE", "AMOUNT", "PAYEE"};
        const char* const placings[] = {" NULLS LAST", " DESC NULLS FIRST", "", " DESC"};
        const std::string column = Pick(columns);
        c.Sql = "SELECT rowid AS r, " + column + " AS n, typeof(" + column + ") FROM T ORDER BY n" +
                (Chance(30) ? " COLLATE BINARY" : "") + Pick(placings) + ", r LIMIT " +
                std::to_string(1 + Below(10));
        c.Ordered = true;
        return c;
    }
    case 6:
    case 7: {
        // Two number bounds on a character field, tagged or not.
        const TShape& shape = Chance(50) ? Employee : Ledger;
        const char* const fields[] = {"NAME1", "LAST", "ID", "STATE"};
        const std::string field = &shape == &Ledger ? "NAME2" : Pick(fields);
        const char* const numbers[] = {"10", "5", "2", "-4", "1.5", "3.0", "9e0", "100", "0"};
        const char* const lower[] = {" >= ", " > "};
        const char* const upper[] = {" <= ", " < "};
        if (Chance(60)) {
            // Two bounds on a date field, one a date and one that reads as a number, which the field's
            // NUMERIC affinity makes a number below every date: a lower bound '2008' leaves the dates
            // below '2006-09-24' to the upper one, though the texts cross.
            const char* const numeric[] = {"'2008'", "'2006.5'", "'2010'", "2007"};
            const char* const dates[] = {"'2006-09-24'", "'2005-04-25'", "'2006-01-31'", "'2009-12-31'"};
            const bool numberBelow = Chance(70);
            c.Sql = "SELECT " + WithType("rowid") + ", " + WithType("DATE") + " FROM T WHERE DATE" +
                    Pick(lower) + (numberBelow ? Pick(numeric) : Pick(dates)) + " AND DATE" + Pick(upper) +
                    (numberBelow ? Pick(dates) : Pick(numeric));
            return c;
        }
        c.Sql = "SELECT " + WithType("rowid") + ", " + WithType(field) + " FROM " + shape.Alias + " WHERE " +
                field +
                (Chance(70) ? Pick(lower) + std::string(Pick(numbers)) + " AND " + field + Pick(upper) +
                                      Pick(numbers)
                            : " BETWEEN " + std::string(Pick(numbers)) + " AND " + Pick(numbers));
        if (Chance(40)) {
            c.Sql += " ORDER BY " + field + ", rowid";
            c.Ordered = true;
        }
        return c;
    }
    default: {
        // IN lists and subqueries on untagged fields, and on tagged ones beside them.
        const char* const untagged[] = {"AMOUNT", "SWT1"};
        const std::string field = Pick(untagged);
        std::string list = "SELECT " + field + " FROM T WHERE rowid BETWEEN " + std::to_string(first) +
                           " AND " + std::to_string(first + Below(40));
        if (Chance(50))
            list = Number(Transactions.Fields[5]) + ", " + Quoted(Number(Transactions.Fields[5])) + ", " +
                   Number(Transactions.Fields[5]) + (Chance(30) ? ", NULL, 'x'" : "");
        c.Sql = "SELECT " + WithType("rowid") + ", " + WithType(field) + " FROM T WHERE " + field +
                (Chance(20) ? " NOT IN (" : " IN (") + list + ")" +
                (Chance(40)
                         ? " AND NUMBER IN (SELECT NUMBER FROM T WHERE rowid < " + std::to_string(first) + ")"
                         : "");
        if (Chance(30))
            c.Sql = "SELECT count(*) FROM E WHERE STATE IN ('NY', 'QC', " + Quoted(Pick(States)) + ")" +
                    (Chance(50) ? " AND TOTAMT IN (SELECT AMOUNT FROM T)" : "");
        return c;
    }
    }
}

inline TStatementCase TGenerator::Join(int RowCount)
{
    TStatementCase c;
    if (Chance(30)) {
        c.Sql = "SELECT " + WithType("T.rowid") + ", " + WithType("T.EMP_ID") +
                " FROM T LEFT JOIN E ON E.ID = T.EMP_ID WHERE E.ID IS NULL";
        return c;
    }
    if (Chance(20)) {
        // On an untagged field, of which the layer builds an index for the statement.
        c.Sql = "SELECT " + WithType("X.rowid") + ", count(*), " + WithType("min(Y.rowid)") +
                " FROM E AS X JOIN E AS Y ON Y.STATE = X.STATE" + Where(Employee, "X.", c, RowCount / 10) +
                " GROUP BY X.rowid";
        return c;
    }
    const char* const joins[] = {"E.ID = T.EMP_ID", "T.EMP_ID = lower(E.ID) COLLATE NOCASE",
                                 "E.ID = T.EMP_ID COLLATE RTRIM"};
    c.Sql = "SELECT " + WithType("T.rowid") + ", " + WithType("E.rowid") + ", " + WithType("E.LAST") + ", " +
            WithType("T.AMOUNT") + " FROM T JOIN E ON " + Pick(joins) +
            Where(Transactions, "T.", c, RowCount);
    if (Chance(50))
        c.Sql += " AND " + Predicate(Employee, "E.", c, RowCount / 10);
    return c;
}

inline TStatementCase TGenerator::Grouped(int RowCount)
{
    TStatementCase c;
    const char* keys[] = {"EMP_ID", "PAYEE", "substr(DATE, 1, 7)", "NUMBER % 7"};
    // A grouping by the employee's tagged name, which holds control characters and 0x80-0x9F.
    if (SideChance(30)) {
        c.Sql = "SELECT " + WithType("LAST") + ", count(*), min(rowid) FROM E" +
                Where(Employee, "", c, RowCount / 10) + " GROUP BY LAST ORDER BY LAST" +
                (SideChance(50) ? " DESC" : "") +
                (SideChance(50) ? " LIMIT " + std::to_string(1 + Below(20)) : std::string());
        c.Ordered = true;
        return c;
    }
    const std::string key = Pick(keys);
    c.Sql = "SELECT " + WithType(key) + ", count(*), " + WithType("sum(AMOUNT)") + ", " +
            WithType("min(DATE)") + ", " + WithType("max(SWT1)") + ", count(SWT1) FROM T" +
            Where(Transactions, "", c, RowCount) + " GROUP BY " + key;
    if (Chance(40))
        c.Sql += " HAVING count(*) > " + std::to_string(Below(4));
    // Down the key too: SQLite then asks the table for the groups alone (sqlite3_vtab_distinct() 1)
    // but takes the walk's order as the ORDER BY's.
    c.Sql += SideChance(40) ? " ORDER BY 1 DESC" : " ORDER BY 1";
    c.Ordered = true;
    return c;
}

inline TStatementCase TGenerator::Compound(int RowCount)
{
    TStatementCase c;
    c.Sql = "SELECT LAST FROM E" + Where(Employee, "", c, RowCount / 10) +
            " UNION ALL SELECT 'TOTAL: ' || count(*) || ' rows of ' || " + Quoted(Name()) + " FROM T" +
            Where(Transactions, "", c, RowCount);
    return c;
}

inline TStatementCase TGenerator::Insert(const TShape& Shape, int RowCount)
{
    TStatementCase c;
    c.Writes = true;
    const std::string table = Table(Shape);
    bool nullText = true;
    // A row OR IGNORE passes over takes no record number here, where plain SQLite's AUTOINCREMENT
    // spends one on it: the records after it would be numbered apart.
    std::string conflict = Conflict(nullText);
    if (conflict == " OR IGNORE")
        conflict.clear(), nullText = true;
    c.KeepsRowsBeforeFailure = conflict == " OR FAIL";
    if (Chance(25)) {
        // Several rows at once, some of which may not fit.
        const TField& f = Shape.Fields[1];
        c.Sql = "INSERT" + conflict + " INTO " + table + " (" + f.Name + ", " + Shape.Fields[0].Name +
                ") SELECT " + f.Name + (Chance(40) ? " || ' extra text'" : "") + ", " + Shape.Fields[0].Name +
                " FROM " + table + Where(Shape, "", c, RowCount) + " ORDER BY rowid LIMIT " +
                std::to_string(1 + Below(4));
        return c;
    }
    const bool failing = Chance(15);
    const int failingField = Below(int(Shape.Fields.size()));
    std::string names, values;
    for (size_t i = 0; i < Shape.Fields.size(); ++i) {
        if (!(failing && int(i) == failingField) && Chance(25))
            continue;  // left NULL
        names += std::string(names.empty() ? "" : ", ") + Shape.Fields[i].Name;
        values += std::string(values.empty() ? "" : ", ") +
                  Literal(Shape.Fields[i], failing && int(i) == failingField, nullText);
    }
    if (names.empty())
        names = Shape.Fields[0].Name, values = nullText ? "NULL" : "''";
    c.Sql = "INSERT" + conflict + " INTO " + table + " (" + names + ") VALUES (" + values + ")";
    return c;
}

inline TStatementCase TGenerator::Update(const TShape& Shape, int RowCount)
{
    TStatementCase c;
    c.Writes = true;
    bool nullText = true;
    const std::string conflict = Conflict(nullText);
    std::string sets;
    const int count = 1 + Below(3);
    for (int i = 0; i < count; ++i) {
        const TField& f = Shape.Fields[size_t(Below(int(Shape.Fields.size())))];
        std::string value;
        if (f.Type == 'C' && Chance(4)) {
            // A parameter holding a NUL, which no field can hold.
            const std::string name = "p" + std::to_string(++FParams);
            c.Params.emplace_back(name, Variant(String("AB") + '\0' + "CD"));
            value = ":" + name;
        } else if (f.Type == 'C' && Chance(25)) {
            value = std::string(f.Name) + " || " +
                    Quoted(Chance(50) ? "-x" : "-" + std::string(size_t(f.Width / 2), 'y'));
        } else if (f.Type == 'N' && Chance(25)) {
            value = std::string(f.Name) + (Chance(50) ? " * 2" : " + 1");
        } else {
            value = Literal(f, Chance(8), nullText);
        }
        sets += std::string(sets.empty() ? "" : ", ") + f.Name + " = " + value;
    }
    // Under OR FAIL the rows changed before the failing one stay: both sides visit them in record order.
    const int first = 1 + Below(RowCount + 10);
    const std::string where = conflict == " OR FAIL" ? " WHERE rowid BETWEEN " + std::to_string(first) +
                                                               " AND " + std::to_string(first + Below(60))
                                                     : Where(Shape, "", c, RowCount);
    c.KeepsRowsBeforeFailure = conflict == " OR FAIL";
    c.Sql = "UPDATE" + conflict + " " + Table(Shape) + " SET " + sets + where;
    return c;
}

inline TStatementCase TGenerator::Delete(const TShape& Shape, int RowCount)
{
    TStatementCase c;
    c.Writes = true;
    // A few records at a time, about as many as the inserts add, so that the tables keep their size.
    const int first = 1 + Below(RowCount + 10);
    c.Sql = "DELETE FROM " + Table(Shape) + " WHERE rowid BETWEEN " + std::to_string(first) + " AND " +
            std::to_string(first + Below(8)) +
            (Chance(50) ? " AND " + Predicate(Shape, "", c, RowCount) : std::string());
    return c;
}

inline TStatementCase TGenerator::Write(const std::vector<int>& RowCounts)
{
    const int which = Below(int(std::size(Shapes)));
    const TShape& shape = *Shapes[which];
    const int rows = RowCounts[size_t(which)];
    const int kind = Below(10);
    return kind < 3 ? Insert(shape, rows) : kind < 8 ? Update(shape, rows) : Delete(shape, rows);
}

inline TStatementCase TGenerator::Block(const std::vector<int>& RowCounts)
{
    TStatementCase c;
    c.Writes = true;
    auto add = [&](const std::string& Sql) { c.Sql += Sql + "; "; };
    auto write = [&] {
        TStatementCase w = Write(RowCounts);
        add(w.Sql);
        c.Params.insert(c.Params.end(), w.Params.begin(), w.Params.end());
    };
    const bool savepointOpens = Chance(60);
    add(savepointOpens ? "SAVEPOINT a" : "BEGIN");
    write();
    if (Chance(50)) {
        add("SAVEPOINT b");
        write();
        if (Chance(30)) {
            add("SAVEPOINT c");
            write();
            add(Chance(50) ? "ROLLBACK TO c" : "RELEASE c");
        }
        add(Chance(60) ? "ROLLBACK TO b" : "RELEASE b");
        if (Chance(40))
            write();
    }
    if (Chance(40)) {
        // Back to the first savepoint (or one made now), which stays until released.
        if (!savepointOpens)
            add("SAVEPOINT a");
        add("ROLLBACK TO a");
        if (Chance(50))
            write();
        if (!savepointOpens)
            add("RELEASE a");
    }
    const char* const closers[] = {"COMMIT", "ROLLBACK", "RELEASE a"};
    add(savepointOpens ? closers[Below(3)] : closers[Below(2)]);
    return c;
}

inline TStatementCase TGenerator::Next(const std::vector<int>& RowCounts)
{
    const int which = Below(int(std::size(Shapes)));
    const TShape& shape = *Shapes[which];
    const int rows = RowCounts[size_t(which)];
    const int kind = Below(100);
    if (kind < 35) {
        if (SideChance(12))
            return Side([&] { return Served(RowCounts[1]); });
        return SideChance(8) ? Side([&] { return AsWritten(RowCounts[1]); }) : Select(shape, rows);
    }
    if (kind < 45)
        return Join(RowCounts[1]);
    if (kind < 55)
        return Grouped(RowCounts[1]);
    if (kind < 60)
        return Compound(RowCounts[1]);
    if (kind < 62)
        return TStatementCase {"SELECT NOSUCHFIELD FROM E", {}, false, false};
    if (kind < 66)
        return Block(RowCounts);
    if (kind < 70)
        return Insert(shape, rows);
    if (kind < 92)
        return Update(shape, rows);
    return Delete(shape, rows);
}

// The engine the run makes its tables with and the local SQL engine runs on.
using TEngineAccess = localsql::TEngine;

// What a run found.
struct TOutcome {
    int Statements = 0;
    int Failed = 0;    // statements both sides refused
    int Refusals = 0;  // writes refused, each checked to leave the files as they were
    int Known = 0;     // differences on the shapes of KnownDifferences
    std::vector<std::string> Differences;
};

class TDifferentialRun {
public:
    TDifferentialRun(TEngineAccess Engine, std::string Dir, unsigned Seed, int EmployeeRows,
                     int TransactionRows)
        : FEngine(Engine), FDir(std::move(Dir)), FGenerator(Seed)
    {
        sqlite3_open(":memory:", &FOracle);
        sqlite3_exec(FOracle, "PRAGMA automatic_index = OFF", nullptr, nullptr, nullptr);
        sqlite3_create_function(FOracle, "fits_text", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                FitsText, nullptr, nullptr);
        sqlite3_create_function(FOracle, "is_date", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, IsDate,
                                nullptr, nullptr);
        sqlite3_create_function(FOracle, "as_field_holds", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                AsFieldHolds, nullptr, nullptr);
        Make(Employee, EmployeeRows);
        Make(Transactions, TransactionRows);
        Make(Ledger, TransactionRows / 4);
        FRowCounts = {EmployeeRows, TransactionRows, TransactionRows / 4};
    }
    ~TDifferentialRun() { sqlite3_close(FOracle); }
    TDifferentialRun(const TDifferentialRun&) = delete;
    TDifferentialRun& operator=(const TDifferentialRun&) = delete;

    // Runs Count statements, comparing the tables after every write, or (TablesEvery above 1) after
    // every TablesEvery-th statement and the last; stops at the first few differences.
    TOutcome Run(int Count, int TablesEvery = 1, size_t MaxDifferences = 5)
    {
        TOutcome outcome;
        for (int i = 0; i < Count && outcome.Differences.size() < MaxDifferences; ++i) {
            const TStatementCase c = FGenerator.Next(FRowCounts);
            ++outcome.Statements;
            String layerMessage, oracleMessage;
            std::vector<std::string> layer, oracle;
            const std::vector<size_t> before = c.Writes ? FileHashes() : std::vector<size_t>();
            const bool layerDone = RunOnLayer(c, layer, layerMessage);
            const bool oracleDone = RunOnOracle(c, oracle, oracleMessage);
            // A block that stopped at a failure leaves its transaction open; the layer's ends with
            // its statement, which rolls it back.
            if (!sqlite3_get_autocommit(FOracle))
                sqlite3_exec(FOracle, "ROLLBACK", nullptr, nullptr, nullptr);
            if (!c.Ordered) {
                std::sort(layer.begin(), layer.end());
                std::sort(oracle.begin(), oracle.end());
            }
            const std::string where = "statement " + std::to_string(i + 1) + ": " + c.Sql;
            if (layerDone != oracleDone)
                outcome.Differences.push_back(
                        where + "\n  local: " + (layerDone ? "done" : Cp1252ToUtf8(layerMessage)) +
                        "\n  SQLite: " + (oracleDone ? "done" : oracleMessage));
            else if (layer != oracle && c.Known)
                ++outcome.Known;
            else if (layer != oracle)
                outcome.Differences.push_back(where + "\n" + FirstDifference(layer, oracle));
            outcome.Failed += !layerDone && !oracleDone;
            // A refused statement leaves every file of the tables byte for byte as it was (but for
            // the rows OR FAIL keeps, which the tables' comparison below checks).
            if (c.Writes && !layerDone && !c.KeepsRowsBeforeFailure && FileHashes() != before)
                outcome.Differences.push_back(
                        where + "\n  refused, but the files changed: " + Cp1252ToUtf8(layerMessage));
            outcome.Refusals += c.Writes && !layerDone;
            if (c.Writes && oracleDone)
                CountRecords();
            if (TablesEvery <= 1 ? c.Writes : (i + 1) % TablesEvery == 0 || i + 1 == Count)
                for (const TShape* shape : Shapes)
                    if (std::string difference = TableDifference(*shape); !difference.empty())
                        outcome.Differences.push_back(where + "\n  table " + shape->Name + ": " + difference);
        }
        return outcome;
    }

    const std::string& Dir() const { return FDir; }

    // A statement on plain SQLite's copy of the tables; its rows as cells, text quoted, NULL as "NULL".
    bool OracleRows(const std::string& Sql, std::vector<std::vector<std::string>>& Rows)
    {
        return Query(Sql, {}, Rows);
    }

    // The hashes of the tables' files, their indexes and memos (those there are).
    std::vector<size_t> FileHashes() const
    {
        std::vector<size_t> hashes;
        for (const TShape* shape : Shapes)
            for (const char* extension : {".DBF", ".CDX", ".FPT"}) {
                std::ifstream in(FDir + shape->Name + extension, std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
                hashes.push_back(in ? std::hash<std::string> {}(bytes) : 0);
            }
        return hashes;
    }

    // The highest record number of each table, which the statements' record numbers range up to.
    void CountRecords()
    {
        for (size_t i = 0; i < std::size(Shapes); ++i) {
            std::vector<std::vector<std::string>> rows;
            Query("SELECT seq FROM sqlite_sequence WHERE name = '" + std::string(Shapes[i]->Alias) + "'", {},
                  rows);
            if (!rows.empty())
                FRowCounts[i] = std::stoi(rows[0][0]);
        }
    }

    // The rows SQLite holds for a table, one line each: the record number and the values.
    std::vector<std::string> OracleTable(const TShape& Shape)
    {
        std::string sql = "SELECT rowid";
        for (const TField& f : Shape.Fields)
            if (f.Type != 'M')
                sql += std::string(", ") + f.Name;
        std::vector<std::vector<std::string>> cells;
        Query(sql + " FROM " + Shape.Alias + " ORDER BY rowid", {}, cells);
        std::vector<std::string> rows;
        for (const std::vector<std::string>& row : cells)
            rows.push_back(Joined(row));
        return rows;
    }

    // The same, read from the table's file byte by byte: the records not deleted.
    std::vector<std::string> FileTable(const TShape& Shape)
    {
        std::ifstream in(FDir + Shape.Name + ".DBF", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> rows;
        if (bytes.size() < 32)
            return rows;
        auto word = [&](size_t at, int size) {
            unsigned value = 0;
            for (int i = size - 1; i >= 0; --i)
                value = value * 256 + static_cast<unsigned char>(bytes[at + size_t(i)]);
            return value;
        };
        const unsigned count = word(4, 4), header = word(8, 2), length = word(10, 2);
        for (unsigned r = 0; r < count && header + size_t(r + 1) * length <= bytes.size(); ++r) {
            const char* record = bytes.data() + header + size_t(r) * length;
            if (record[0] == '*')
                continue;
            std::string line = std::to_string(r + 1);
            size_t at = 1;
            for (const TField& f : Shape.Fields) {
                std::string text(record + at, size_t(f.Width));
                at += size_t(f.Width);
                if (f.Type == 'M')
                    continue;  // the block of a memo, whose text the statements compare
                // SQL reads a character field without its pad of blanks or NULs.
                const size_t end = text.find_last_not_of(f.Type == 'C' ? std::string(" \0", 2) : " ");
                text = end == std::string::npos ? "" : text.substr(0, end + 1);
                std::string shown;
                if (f.Type == 'C')
                    shown = "'" + Cp1252ToUtf8(text) + "'";
                else if (text.empty())
                    shown = "NULL";
                else if (f.Type == 'N' && f.Decimals == 0)
                    shown = std::to_string(std::strtoll(text.c_str(), nullptr, 10));
                else if (f.Type == 'N')
                    shown = Number(std::strtod(text.c_str(), nullptr));
                else
                    shown = "'" + text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2) + "'";
                line += "|" + shown;
            }
            rows.push_back(line);
        }
        return rows;
    }

    // Whether each tag of the table holds every record once, in its key's order; what is wrong if not.
    std::string TagDifference(const TShape& Shape)
    {
        const TXbeFunctions& f = *FEngine.Functions;
        const XBSHORT area = f.xb_Use((FDir + Shape.Name + ".DBF").c_str(), "TAGCHECK", 1, 2);
        if (area <= 0)
            return "the table cannot be opened";
        std::string problem;
        const XBLONG count = f.xb_RecCount();
        String record(size_t(f.xb_RecSize()), ' ');
        for (size_t t = 0; t < Shape.Tags.size() && problem.empty(); ++t) {
            const TField& field =
                    *std::find_if(Shape.Fields.begin(), Shape.Fields.end(),
                                  [&](const TField& F) { return Shape.Tags[t] == std::string(F.Name); });
            const int offset = int(f.xb_FieldOffset(field.Name)) - 1;
            f.xb_SetOrder(XBSHORT(t + 1));
            std::vector<bool> seen(size_t(count) + 1, false);
            std::string previous;
            double previousNumber = -1e300;
            XBLONG walked = 0;
            for (f.xb_GoTop(); !f.xb_Eof() && problem.empty(); f.xb_Skip(1), ++walked) {
                const XBLONG recno = f.xb_RecNo();
                f.xb_GetRecord(record.data());
                const std::string key = record.substr(size_t(offset), size_t(field.Width));
                const double number = std::strtod(key.c_str(), nullptr);
                if (recno < 1 || recno > count || seen[size_t(recno)])
                    problem = "record " + std::to_string(recno) + " is not once in the tag";
                else if (field.Type == 'N' ? number < previousNumber : key < previous)
                    problem = "record " + std::to_string(recno) + " is out of the tag's order";
                seen[size_t(recno) < seen.size() ? size_t(recno) : 0] = true;
                previous = key;
                previousNumber = number;
            }
            if (problem.empty() && walked != count)
                problem = std::to_string(walked) + " of " + std::to_string(count) + " records are in the tag";
            if (!problem.empty())
                problem = "tag " + std::string(Shape.Tags[t]) + ": " + problem;
        }
        f.xb_Close();
        return problem;
    }

private:
    static std::string Number(double Value)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.12g", Value);  // a sum's last digits depend on its order
        return text;
    }

    // fits_text(value, width): whether a character field of the width can hold the value.
    static void FitsText(sqlite3_context* Context, int, sqlite3_value** Argv)
    {
        if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) {
            sqlite3_result_int(Context, 1);
            return;
        }
        const std::string text(reinterpret_cast<const char*>(sqlite3_value_text(Argv[0])),
                               size_t(sqlite3_value_bytes(Argv[0])));
        const String held = Utf8ToCp1252(text);
        sqlite3_result_int(Context, text.find('\0') == std::string::npos && Cp1252ToUtf8(held) == text &&
                                            int(held.size()) <= sqlite3_value_int(Argv[1]));
    }

    // as_field_holds(number, decimals): the number a field with the decimals holds once it is written
    // there, as the digits of the number rounded to them.
    static void AsFieldHolds(sqlite3_context* Context, int, sqlite3_value** Argv)
    {
        if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(Context);
            return;
        }
        char text[400];
        std::snprintf(text, sizeof text, "%.*f", sqlite3_value_int(Argv[1]), sqlite3_value_double(Argv[0]));
        sqlite3_result_double(Context, std::strtod(text, nullptr));
    }

    // is_date(value): whether the value is a date of the calendar written YYYY-MM-DD.
    static void IsDate(sqlite3_context* Context, int, sqlite3_value** Argv)
    {
        const std::string text = sqlite3_value_type(Argv[0]) == SQLITE_TEXT
                                         ? reinterpret_cast<const char*>(sqlite3_value_text(Argv[0]))
                                         : "";
        unsigned y = 0, m = 0, d = 0;
        char tail = 0;
        const bool read = text.size() == 10 && text[4] == '-' && text[7] == '-' &&
                          std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &y, &m, &d, &tail) == 3;
        const std::chrono::year_month_day date {std::chrono::year(int(y)), std::chrono::month(m),
                                                std::chrono::day(d)};
        sqlite3_result_int(Context, read && y >= 1 && date.ok());
    }

    void Make(const TShape& Shape, int Rows)
    {
        const TXbeFunctions& f = *FEngine.Functions;
        const std::string path = FDir + Shape.Name + ".DBF";
        f.xb_Select(f.xb_CreateNew(path.c_str(), "", 2, XBSHORT(Shape.Fields.size())));
        std::string schema =
                "CREATE TABLE " + std::string(Shape.Alias) + "(rid INTEGER PRIMARY KEY AUTOINCREMENT";
        for (const TField& field : Shape.Fields) {
            f.xb_CreateField(field.Name, std::string(1, field.Type).c_str(), XBSHORT(field.Width),
                             XBSHORT(field.Decimals));
            const std::string name = field.Name;
            switch (field.Type) {
            case 'C':
                schema += ", " + name + " CHAR(" + std::to_string(field.Width) +
                          ") NOT NULL ON CONFLICT REPLACE DEFAULT '' CHECK(fits_text(" + name + ", " +
                          std::to_string(field.Width) + "))";
                break;
            case 'N':
                // Amounts are real numbers; whole numbers are integers, those beyond 64 bits refused.
                schema += ", " + name + (field.Decimals ? " REAL" : " INTEGER") + " CHECK(" + name +
                          " IS NULL OR (typeof(" + name + ") IN ('integer', 'real') AND length(printf('%." +
                          std::to_string(field.Decimals) + "f', " + name +
                          ")) <= " + std::to_string(field.Width) +
                          (field.Decimals ? ""
                                          : " AND (typeof(" + name + ") = 'integer' OR abs(" + name +
                                                    ") < 9223372036854775808.0)") +
                          "))";
                break;
            case 'M':
                schema += ", " + name + " TEXT NOT NULL ON CONFLICT REPLACE DEFAULT '' CHECK(fits_text(" +
                          name + ", 1000000))";
                break;
            default: schema += ", " + name + " DATE CHECK(" + name + " IS NULL OR is_date(" + name + "))";
            }
        }
        f.xb_CreateExec();
        // An index per tag, as a database would keep one where the program keeps a tag.
        for (const char* tag : Shape.Tags)
            schema += std::string("); CREATE INDEX ") + Shape.Alias + "_" + tag + " ON " + Shape.Alias + "(" +
                      tag;
        sqlite3_exec(FOracle, (schema + ")").c_str(), nullptr, nullptr, nullptr);
        // An amount written to a field is held as its digits to the field's decimals.
        std::string rounded;
        for (const TField& field : Shape.Fields)
            if (field.Type == 'N' && field.Decimals)
                rounded += std::string(rounded.empty() ? "" : ", ") + field.Name + " = as_field_holds(" +
                           field.Name + ", " + std::to_string(field.Decimals) + ")";
        for (const char* event : {"INSERT", "UPDATE"})
            if (!rounded.empty())
                sqlite3_exec(FOracle,
                             ("CREATE TRIGGER " + std::string(Shape.Alias) + "_" + event + " AFTER " + event +
                              " ON " + Shape.Alias + " BEGIN UPDATE " + Shape.Alias + " SET " + rounded +
                              " WHERE rid = NEW.rid; END")
                                     .c_str(),
                             nullptr, nullptr, nullptr);
        sqlite3_exec(FOracle, "BEGIN", nullptr, nullptr, nullptr);
        std::string insert = "INSERT INTO " + std::string(Shape.Alias) + " VALUES(NULL";
        for (size_t i = 0; i < Shape.Fields.size(); ++i)
            insert += ", ?";
        const SqlStatement owned = PrepareSql(FOracle, (insert + ")").c_str());
        sqlite3_stmt* statement = owned.get();
        for (int r = 0; r < Rows; ++r) {
            const TRow row = FGenerator.Row(Shape, r);
            std::string image = " ";
            std::vector<std::pair<const char*, std::string>> memos;
            for (size_t i = 0; i < Shape.Fields.size(); ++i) {
                const TField& field = Shape.Fields[i];
                std::string stored = field.Type == 'D' && !row[i].empty()
                                             ? row[i].substr(0, 4) + row[i].substr(5, 2) + row[i].substr(8, 2)
                                             : Utf8ToCp1252(row[i]);
                if (field.Type == 'M') {
                    // The memo's text goes in once the record is there; its field holds the block.
                    memos.emplace_back(field.Name, stored);
                    sqlite3_bind_text(statement, int(i + 1), row[i].c_str(), -1, SQLITE_TRANSIENT);
                    image += std::string(size_t(field.Width), ' ');
                    continue;
                }
                stored = stored.substr(0, size_t(field.Width));
                // Some character fields are padded with NULs, which SQL reads as blanks.
                const std::string pad(size_t(field.Width) - stored.size(),
                                      field.Type == 'C' && FGenerator.SideChance(5) ? '\0' : ' ');
                image += field.Type == 'N' ? pad + stored : stored + pad;
                if (row[i].empty() && field.Type != 'C')
                    sqlite3_bind_null(statement, int(i + 1));
                else if (field.Type == 'C')
                    sqlite3_bind_text(statement, int(i + 1), Cp1252ToUtf8(TrimRight(stored)).c_str(), -1,
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_text(statement, int(i + 1), row[i].c_str(), -1, SQLITE_TRANSIENT);
            }
            f.xb_AppendBlank();
            f.xb_PutRecord(image.data());
            for (const auto& [name, text] : memos)
                if (!text.empty())
                    f.xb_Replace(name, 3072, text.c_str());
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
        for (const char* tag : Shape.Tags)
            f.xb_IndexTag("", tag, tag, 0, 0, "");
        f.xb_Close();
        sqlite3_exec(FOracle, "COMMIT", nullptr, nullptr, nullptr);
    }

    // The statements of Sql on plain SQLite, up to the first that fails; their rows as cells: text
    // quoted, NULL as "NULL".
    bool Query(const std::string& Sql, const std::vector<std::pair<std::string, Variant>>& Params,
               std::vector<std::vector<std::string>>& Rows, std::string* Message = nullptr)
    {
        for (const char* tail = Sql.c_str(); *tail;) {
            const char* at = tail;
            const SqlStatement owned = PrepareSql(FOracle, at, &tail);
            sqlite3_stmt* statement = owned.get();
            if (!statement && sqlite3_errcode(FOracle) == SQLITE_OK)
                break;  // only blanks were left
            if (!statement) {
                if (Message)
                    *Message = sqlite3_errmsg(FOracle);
                return false;
            }
            for (const auto& [name, value] : Params) {
                const int index = sqlite3_bind_parameter_index(statement, (":" + name).c_str());
                if (value.VarType() == varDouble)
                    sqlite3_bind_double(statement, index, value.AsFloat());
                else if (value.VarType() == varInt64)
                    sqlite3_bind_int64(statement, index, value.AsInt64());
                else {
                    const std::string text = Cp1252ToUtf8(value.AsString());
                    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
                }
            }
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                    switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_NULL: row.push_back("NULL"); break;
                    case SQLITE_INTEGER:
                        row.push_back(std::to_string(sqlite3_column_int64(statement, c)));
                        break;
                    case SQLITE_FLOAT: row.push_back(Number(sqlite3_column_double(statement, c))); break;
                    default:
                        // The text whole, a NUL in it included.
                        row.push_back(
                                "'" +
                                std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                            size_t(sqlite3_column_bytes(statement, c))) +
                                "'");
                    }
                }
                Rows.push_back(std::move(row));
            }
            if (rc != SQLITE_DONE) {
                if (Message)
                    *Message = sqlite3_errmsg(FOracle);
                return false;
            }
        }
        return true;
    }

    static std::string Joined(const std::vector<std::string>& Cells)
    {
        std::string line;
        for (size_t i = 0; i < Cells.size(); ++i)
            line += (i ? "|" : "") + Cells[i];
        return line;
    }

    // A result image shows no NULL: a value whose typeof() beside it is 'null' counts as "~" on both sides.
    static std::string Compared(std::vector<std::string> Cells)
    {
        for (size_t i = 0; i + 1 < Cells.size(); ++i)
            if (Cells[i + 1] == "null")
                Cells[i] = "~";
        return Joined(Cells);
    }

    bool RunOnOracle(const TStatementCase& Case, std::vector<std::string>& Rows, String& Message)
    {
        std::vector<std::vector<std::string>> raw;
        std::string message;
        const bool done = Query(Case.Sql, Case.Params, raw, &message);
        Message = message;
        // Text as the code page holds it, without the quotes a table row shows, and without the bytes
        // of a character printf's precision cut in two.
        for (std::vector<std::string>& row : raw) {
            for (std::string& cell : row)
                if (cell == "NULL")
                    cell.clear();
                else if (cell.size() >= 2 && cell.front() == '\'')
                    cell = Cp1252ToUtf8(Utf8ToCp1252(WholeCharacters(cell.substr(1, cell.size() - 2))));
            Rows.push_back(Compared(row));
        }
        return done;
    }

    bool RunOnLayer(const TStatementCase& Case, std::vector<std::string>& Rows, String& Message)
    {
        std::vector<localsql::TTableRef> refs;
        for (const TShape* shape : Shapes)
            refs.push_back({String(shape->Name) + ".DBF", shape->Alias, 2, {}});
        localsql::TSettings settings;
        settings.HideDeleted = true;
        localsql::TParams params;
        for (const auto& [name, value] : Case.Params)
            params.emplace_back(name, value);
        auto statement = localsql::TStatement::Prepare(FEngine, FDir, refs, settings, params, Message);
        if (!statement)
            return false;
        const String sql = Utf8ToCp1252(Case.Sql);
        if (Case.Writes)
            return statement->Exec(sql, Message) == 0;
        if (statement->Open(sql, Message) != 0)
            return false;
        ImageRows(*statement, Rows);
        return true;
    }

    // The rows of an opened result as its images show them.
    static void ImageRows(const localsql::TStatement& Statement, std::vector<std::string>& Rows)
    {
        TMemoryStream stream;
        Statement.WriteRows(1, Statement.RecordCount(), stream);
        const char* bytes = reinterpret_cast<const char*>(stream.Memory());
        size_t at = 8;
        for (int row = 1; row <= Statement.RecordCount(); ++row) {
            at += 8;
            const char* image = bytes + at;
            std::vector<std::string> cells;
            for (size_t c = 0; c < Statement.Columns().size(); ++c) {
                const localsql::TColumn& column = Statement.Columns()[c];
                const char* value = image + column.Offset;
                std::string line;
                int32_t i32 = 0;
                Int64 i64 = 0;
                double real = 0;
                switch (column.Type) {
                case ftString:
                    line += Cp1252ToUtf8(String(value, strnlen(value, size_t(column.Size))));
                    break;
                case ftInteger:
                    std::memcpy(&i32, value, 4);
                    line += std::to_string(i32);
                    break;
                case ftLargeint:
                    std::memcpy(&i64, value, 8);
                    line += std::to_string(i64);
                    break;
                case ftFloat:
                    std::memcpy(&real, value, 8);
                    line += Number(real);
                    break;
                case ftDate:
                    std::memcpy(&i32, value, 4);
                    if (i32)
                        line += FormatDateTime("yyyy-mm-dd", TDateTime(i32 - DateDelta));
                    break;
                default: {
                    TMemoryStream blob;
                    Statement.WriteBlob(int(c), row, blob);
                    line += Cp1252ToUtf8(
                            String(reinterpret_cast<const char*>(blob.Memory()), size_t(blob.Size())));
                }
                }
                cells.push_back(line);
            }
            Rows.push_back(Compared(cells));
            at += size_t(Statement.RecordSize());
        }
    }

    std::string TableDifference(const TShape& Shape)
    {
        const std::vector<std::string> file = FileTable(Shape), oracle = OracleTable(Shape);
        return file == oracle ? std::string() : FirstDifference(file, oracle);
    }

    static std::string FirstDifference(const std::vector<std::string>& Local,
                                       const std::vector<std::string>& Oracle)
    {
        size_t i = 0;
        while (i < Local.size() && i < Oracle.size() && Local[i] == Oracle[i])
            ++i;
        return "  " + std::to_string(Local.size()) + " rows here, " + std::to_string(Oracle.size()) +
               " in SQLite; first difference at row " + std::to_string(i + 1) +
               ":\n  local:  " + (i < Local.size() ? Local[i] : "(none)") +
               "\n  SQLite: " + (i < Oracle.size() ? Oracle[i] : "(none)");
    }

    TEngineAccess FEngine;
    std::string FDir;
    TGenerator FGenerator;
    sqlite3* FOracle = nullptr;
    std::vector<int> FRowCounts;
};

}  // namespace sqldifferential

// SELECTs through the local SQL engine against the same SELECTs over the same
// rows in plain SQLite tables declared with the layer's own column types and
// an index per tag. The statements are not picked by hand: a fixed seed draws
// them from a grammar of shapes (conditions of every kind on tagged and
// untagged fields, orders with NULLS FIRST/LAST and rowid ties, LIMIT and
// OFFSET, aggregates with ORDER BY and comments, correlated subqueries, IN
// subqueries, joins and groupings) over fields of every type: text some of
// whose records are padded with NULs or hold a control or 0x80-0x9F byte,
// dates with blanks, amounts, 64-bit whole numbers at the edges of a double
// and of 64 bits, small whole numbers with blanks, logicals.
//
// Each statement is a benchmark whose counter sql_over_plain is the time of
// the local SQL engine divided by plain SQLite's, and first_open_over_plain
// the same of a fresh statement's first Open (which makes the plan) against
// plain SQLite's first run; records_read and index_reads tell where the time
// went. The last benchmark, Summary, gives the
// median of sql_over_plain (and of first_open_over_plain) over the statements run, how many were over 3x and
// over 10x, and lists those with their records read. Beside the drawn ones, a few statements of each
// class of shapes that a walk of every record would make slow (TClasses: among them IN lists and IN
// subqueries on untagged and tagged fields, text ranges, BETWEEN and self-joins) are run, and the
// summary gives each class's median and worst ratio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench/benchsupport.h"
#include "bench/localsqlengine.h"
#include "platform/sql/localsql.h"
#include "platform/sql/sqlstatement.h"

namespace {

constexpr int Payments = 100000;
constexpr int Employees = 500;
constexpr int Statements = 320;
constexpr unsigned Seed = 20261213;

const std::vector<Column> PaymentColumns = {
        {"EMP_ID", "C", 8, 0}, {"DATE", "D", 8, 0}, {"AMOUNT", "N", 10, 2},
        {"DESCR", "C", 40, 0}, {"REF", "C", 10, 0}, {"BIG", "N", 20, 0},
        {"QTY", "N", 5, 0},    {"PAID", "L", 1, 0}, {"FEE", "N", 8, 2}};
const char* const PaymentTags[] = {"EMP_ID", "DATE", "AMOUNT", "REF", "BIG", "QTY"};
const char* const PlainPayments =
        "CREATE TABLE PM(EMP_ID CHAR(8), DATE DATE, AMOUNT REAL(10,2), DESCR CHAR(40), "
        "REF CHAR(10), BIG NUMERIC(20,0), QTY NUMERIC(5,0), PAID LOGICAL, FEE REAL(8,2))";
const char* const States[] = {"NY", "NJ", "CT", "PA"};

// Whole numbers at the edges of what a double holds exactly and of 64 bits.
const char* const Edges64[] = {"9007199254740992",     "9007199254740993",     "9007199254740991",
                               "-9007199254740993",    "9223372036854775807",  "9223372036854775806",
                               "-9223372036854775808", "-9223372036854775807", "0"};

// One payment's fields: the bytes the file holds (an empty text: a blank field) and the value plain
// SQLite holds (nullptr text: NULL).
struct TPaymentValue {
    std::string Bytes;
    bool Null = false;
    std::string Text;  // UTF-8, what SQLite holds as text
};

std::string Digits(std::mt19937& Random, int Count)
{
    std::string text;
    for (int i = 0; i < Count; ++i)
        text += char('0' + Random() % 10);
    return text;
}

// A payment: one in 500 has no date; one in 20 references is padded with NULs, one in 1,000 holds a
// control byte and one in 2,000 the euro sign (0x80); one in 100 big numbers and one in 10
// quantities are blank.
std::vector<TPaymentValue> PaymentOf(std::mt19937& Random)
{
    std::vector<TPaymentValue> v(PaymentColumns.size());
    const std::string emp = "E" + std::to_string(Random() % Employees);
    v[0] = {emp, false, emp};
    if (Random() % 500 == 0) {
        v[1] = {"", true, ""};
    } else {
        char date[16], iso[16];
        const unsigned month = 1 + Random() % 12, day = 1 + Random() % 28;
        std::snprintf(date, sizeof date, "2008%02u%02u", month, day);
        std::snprintf(iso, sizeof iso, "2008-%02u-%02u", month, day);
        v[1] = {date, false, iso};
    }
    const std::string amount = std::to_string(Random() % 100000) + "." + std::to_string(10 + Random() % 90);
    v[2] = {amount, false, amount};
    const std::string descr = "Payment " + std::to_string(Random() % 1000000);
    v[3] = {descr, false, descr};
    std::string ref = "R" + Digits(Random, 6), refText = ref;
    if (Random() % 20 == 0) {
        refText = ref;
        ref += std::string(3, '\0');
    } else if (Random() % 1000 == 0) {
        ref[3] = '\x01';
        refText = ref;
    } else if (Random() % 2000 == 0) {
        ref[2] = '\x80';
        refText = ref.substr(0, 2) + "\xE2\x82\xAC" + ref.substr(3);
    }
    v[4] = {ref, false, refText};
    std::string big;
    switch (Random() % 8) {
    case 0: big = Edges64[Random() % std::size(Edges64)]; break;
    case 1: big = std::to_string(9007199254740992LL + static_cast<long long>(Random() % 64) - 32); break;
    case 2: big = std::to_string(Random() % 1000); break;
    default:
        big = std::to_string(static_cast<long long>((std::uint64_t(Random()) << 32) | Random()) >>
                             (Random() % 40));
    }
    v[5] = Random() % 100 == 0 ? TPaymentValue {"", true, ""} : TPaymentValue {big, false, big};
    const std::string qty = std::to_string(Random() % 1000);
    v[6] = Random() % 10 == 0 ? TPaymentValue {"", true, ""} : TPaymentValue {qty, false, qty};
    const bool paid = Random() % 3 == 0;
    v[7] = {paid ? "T" : "F", false, paid ? "1" : "0"};
    return v;
}

// The record image of fields' bytes, numbers to the right and the rest to the left.
std::string ImageOf(const std::vector<Column>& Columns, const std::vector<std::string>& Bytes)
{
    std::string image(1, ' ');
    for (size_t i = 0; i < Columns.size(); ++i) {
        const std::string pad(size_t(Columns[i].Width) - Bytes[i].size(), ' ');
        image += Columns[i].Type[0] == 'N' ? pad + Bytes[i] : Bytes[i] + pad;
    }
    return image;
}

void CreateTable(const std::string& Path, const std::vector<Column>& Columns)
{
    xb_Select(xb_CreateNew(Path.c_str(), "", 2, XBSHORT(Columns.size())));
    for (const Column& c : Columns)
        xb_CreateField(c.Name, c.Type, XBSHORT(c.Width), XBSHORT(c.Decimals));
    xb_CreateExec();
}

// The payments and employees as tables with their tags, and the same rows in plain SQLite.
struct TTables {
    std::string Dir;
    sqlite3* Plain = nullptr;
};

const TTables& Tables()
{
    static const TTables tables = [] {
        TTables t;
        // The engine waits for the disk at each record it writes: the tables are made in memory.
        static const TempDir scratch("localsql-bench", TempDir::MemoryBase());
        t.Dir = scratch.Path();
        CreateTable(t.Dir + "PAYMENTS.DBF", PaymentColumns);
        sqlite3_open(":memory:", &t.Plain);
        sqlite3_exec(t.Plain, PlainPayments, nullptr, nullptr, nullptr);
        sqlite3_exec(t.Plain, "BEGIN", nullptr, nullptr, nullptr);
        SqlStatement insert = PrepareSql(t.Plain, "INSERT INTO PM VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        std::mt19937 random(5);
        for (int i = 0; i < Payments; ++i) {
            std::vector<TPaymentValue> p = PaymentOf(random);
            // An untagged amount, apart from the drawn values: 2,000 values, a tenth of them blank.
            char fee[16];
            std::snprintf(fee, sizeof fee, "%d.%02d", (i * 7919) % 200, i % 100);
            p.back() = i % 10 == 3 ? TPaymentValue {"", true, ""} : TPaymentValue {fee, false, fee};
            std::vector<std::string> bytes;
            for (size_t c = 0; c < p.size(); ++c) {
                bytes.push_back(p[c].Bytes);
                if (p[c].Null)
                    sqlite3_bind_null(insert.get(), int(c) + 1);
                else
                    sqlite3_bind_text(insert.get(), int(c) + 1, p[c].Text.data(), int(p[c].Text.size()),
                                      SQLITE_TRANSIENT);
            }
            xb_AppendBlank();
            xb_PutRecord(ImageOf(PaymentColumns, bytes).data());
            sqlite3_step(insert.get());
            sqlite3_reset(insert.get());
        }
        for (const char* tag : PaymentTags)
            xb_IndexTag("", tag, tag, 0, 0, "");
        xb_Close();

        const std::vector<Column> employeeColumns = {
                {"ID", "C", 8, 0}, {"NAME", "C", 30, 0}, {"STATE", "C", 2, 0}};
        CreateTable(t.Dir + "EMPLOYEES.DBF", employeeColumns);
        sqlite3_exec(t.Plain, "CREATE TABLE EM(ID CHAR(8), NAME CHAR(30), STATE CHAR(2))", nullptr, nullptr,
                     nullptr);
        insert = PrepareSql(t.Plain, "INSERT INTO EM VALUES(?, ?, ?)");
        for (int i = 0; i < Employees; ++i) {
            const std::vector<std::string> values = {"E" + std::to_string(i), "Employee " + std::to_string(i),
                                                     States[i % 4]};
            xb_AppendBlank();
            xb_PutRecord(ImageOf(employeeColumns, values).data());
            for (size_t c = 0; c < values.size(); ++c)
                sqlite3_bind_text(insert.get(), int(c) + 1, values[c].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert.get());
            sqlite3_reset(insert.get());
        }
        xb_IndexTag("", "ID", "ID", 0, 0, "");
        xb_Close();
        sqlite3_exec(t.Plain,
                     "COMMIT; CREATE INDEX PM_EMP ON PM(EMP_ID); CREATE INDEX PM_DATE ON PM(DATE);"
                     "CREATE INDEX PM_AMOUNT ON PM(AMOUNT); CREATE INDEX PM_REF ON PM(REF);"
                     "CREATE INDEX PM_BIG ON PM(BIG); CREATE INDEX PM_QTY ON PM(QTY);"
                     "CREATE INDEX EM_ID ON EM(ID); ANALYZE",
                     nullptr, nullptr, nullptr);
        return t;
    }();
    return tables;
}

// The grammar of the statements, drawn with a fixed seed.
class TGrammar {
public:
    explicit TGrammar(unsigned Seed) : FRandom(Seed) { }

    std::string Statement()
    {
        switch (Below(12)) {
        case 0:
        case 1: return "SELECT " + Columns() + " FROM PM WHERE " + Condition() + Order(true) + Limit(false);
        case 2: return "SELECT COUNT(*) FROM PM WHERE " + Condition();
        case 3:
        case 4: return Extreme();
        case 5: return "SELECT " + Columns() + " FROM PM" + Order(false) + Limit(true);
        case 6: return Correlated();
        case 7: return Join();
        case 8:
            return "SELECT EMP_ID, COUNT(*), SUM(AMOUNT) FROM PM WHERE " + Condition() + " GROUP BY EMP_ID" +
                   (Chance(50) ? " ORDER BY 2 DESC LIMIT 5" : "");
        case 9:
            return "SELECT " + Columns() + " FROM PM WHERE EMP_ID IN (SELECT ID FROM EM WHERE STATE = '" +
                   Pick(States) + "' AND ID < 'E" + std::to_string(Below(60)) + "') AND " + Condition();
        case 10: return "SELECT COUNT(*), SUM(AMOUNT) FROM PM WHERE " + Scan();
        default: return "SELECT " + Aggregate() + " FROM PM WHERE " + Condition();
        }
    }

private:
    int Below(int N) { return int(FRandom() % unsigned(N)); }
    bool Chance(int Percent) { return Below(100) < Percent; }
    template<typename T, size_t N> T Pick(T (&Items)[N]) { return Items[Below(int(N))]; }

    static constexpr const char* Tagged[] = {"EMP_ID", "DATE", "AMOUNT", "REF", "BIG", "QTY"};

    std::string Columns()
    {
        static const char* const lists[] = {"EMP_ID, AMOUNT", "*", "REF, BIG", "DATE, QTY, PAID",
                                            "rowid, DESCR"};
        return Pick(lists);
    }

    // A value the field is compared with, of its own kind or not quite.
    std::string Value(const std::string& Field)
    {
        const int kind = Below(10);
        if (Field == "EMP_ID") {
            const std::string id = "'E" + std::to_string(Below(Employees)) + "'";
            return kind == 0   ? "'E" + std::to_string(Below(50)) + "' || char(1)"
                   : kind == 1 ? "'É'"
                   : kind == 2 ? "'E" + std::to_string(Below(50)) + "'"
                               : id;
        }
        if (Field == "DATE") {
            char date[40];
            const int month = 1 + Below(12), day = 1 + Below(28);
            switch (kind) {
            case 0: std::snprintf(date, sizeof date, "julianday('2008-%02d-%02d')", month, day); break;
            case 1: std::snprintf(date, sizeof date, "'2008-%02d'", month); break;
            case 2: return "'2008'";
            case 3: std::snprintf(date, sizeof date, "'2008-%02d-%02d 12:00'", month, day); break;
            default: std::snprintf(date, sizeof date, "'2008-%02d-%02d'", month, day);
            }
            return date;
        }
        if (Field == "AMOUNT")
            return kind == 0 ? std::to_string(Below(100000)) + "." + std::to_string(Below(100))
                             : std::to_string(Below(100000)) + "." + std::to_string(10 + Below(90));
        if (Field == "REF") {
            const std::string ref = "'R" + std::to_string(100000 + Below(900000)) + "'";
            return kind == 0   ? "'R" + std::to_string(Below(1000)) + "' || char(1)"
                   : kind == 1 ? "'R5€'"
                   : kind == 2 ? "'R" + std::to_string(Below(100)) + "'"
                               : ref;
        }
        if (Field == "BIG") {
            if (kind < 4)
                return Pick(Edges64);
            if (kind < 6)
                return std::to_string(9007199254740992LL + Below(64) - 32);
            return std::to_string(static_cast<long long>((std::uint64_t(FRandom()) << 32) | FRandom()) >>
                                  Below(40));
        }
        return kind == 0 ? "0" : kind == 1 ? "-1" : std::to_string(Below(1000));  // QTY
    }

    std::string Comparison(const std::string& Field)
    {
        static const char* const ops[] = {"=", "<", "<=", ">", ">="};
        switch (Below(10)) {
        case 0: return Field + " BETWEEN " + Value(Field) + " AND " + Value(Field);
        case 1: return Field + (Chance(50) ? " IS NULL" : " IS NOT NULL");
        case 2: return Field + " IS " + Value(Field);
        case 3: return Field + " IN (" + Value(Field) + ", " + Value(Field) + ")";
        default: return Field + " " + Pick(ops) + " " + Value(Field);
        }
    }

    // A condition on tagged fields, the OR of two, or one with a test of an untagged field beside it.
    std::string Condition()
    {
        const std::string first = Comparison(Pick(Tagged));
        switch (Below(6)) {
        case 0: return "(" + first + " OR " + Comparison(Pick(Tagged)) + ")";
        case 1: return first + " AND " + Comparison(Pick(Tagged));
        case 2: return first + " AND " + Scan();
        default: return first;
        }
    }

    // A condition no tag answers, which both must check on every record it meets.
    std::string Scan()
    {
        const std::string n = std::to_string(Below(100));
        switch (Below(6)) {
        case 0: return "DESCR LIKE '%" + n + "7%'";
        case 1: return Chance(50) ? "PAID = 1" : "NOT PAID";
        case 2: return "AMOUNT * 2 > " + std::to_string(100000 + Below(100000));
        case 3: return "substr(DESCR, 9, 2) = '" + n + "'";
        case 4: return "QTY + " + n + " > 990";
        default: return "length(REF) < " + std::to_string(6 + Below(3));
        }
    }

    std::string Order(bool Optional)
    {
        if (Optional && Chance(50))
            return "";
        const std::string field = Pick(Tagged);
        std::string order = " ORDER BY " + field + (Chance(50) ? " DESC" : "");
        switch (Below(4)) {
        case 0: order += Chance(50) ? " NULLS FIRST" : " NULLS LAST"; break;
        case 1: order += order.ends_with("DESC") && Chance(50) ? ", rowid DESC" : ", rowid"; break;
        default: break;
        }
        return order;
    }

    std::string Limit(bool Always)
    {
        if (!Always && Chance(50))
            return "";
        return " LIMIT " + std::to_string(1 + Below(20)) +
               (Chance(25) ? " OFFSET " + std::to_string(Below(200)) : "");
    }

    std::string Aggregate()
    {
        const std::string field = Pick(Tagged);
        switch (Below(4)) {
        case 0: return "MIN(" + field + "), MAX(" + field + ")";
        case 1: return "COUNT(" + field + ")";
        case 2: return "MAX(" + field + ")";
        default: return "SUM(QTY), AVG(AMOUNT)";
        }
    }

    // MIN() or MAX() of a tagged field, alone or with what makes the statement no bare one.
    std::string Extreme()
    {
        const std::string field = Pick(Tagged);
        std::string sql = std::string("SELECT ") + (Chance(50) ? "MIN(" : "MAX(") + field + ") FROM PM";
        if (Chance(30))
            sql += " WHERE " + Comparison(Pick(Tagged));
        switch (Below(4)) {
        case 0: sql += " ORDER BY 1"; break;
        case 1: sql += " -- the extreme"; break;
        case 2: sql += ";"; break;
        default: break;
        }
        return sql;
    }

    std::string Correlated()
    {
        const std::string field = Pick(Tagged);
        const int from = Below(Employees - 20);
        return std::string("SELECT ID, (SELECT ") + (Chance(50) ? "MAX(" : "MIN(") + field +
               ") FROM PM WHERE PM.EMP_ID = EM.ID) FROM EM WHERE ID BETWEEN 'E" + std::to_string(from) +
               "' AND 'E" + std::to_string(from + 10) + "'";
    }

    std::string Join()
    {
        const std::string id = "'E" + std::to_string(Below(Employees)) + "'";
        switch (Below(3)) {
        case 0:
            return "SELECT EM.NAME, PM.DATE, PM.AMOUNT FROM EM JOIN PM ON PM.EMP_ID = EM.ID WHERE EM.ID = " +
                   id;
        case 1:
            return "SELECT EM.STATE, COUNT(*) FROM EM JOIN PM ON PM.EMP_ID = EM.ID WHERE " +
                   Comparison("DATE") + " GROUP BY EM.STATE";
        default:
            return "SELECT EM.NAME, PM.REF FROM PM JOIN EM ON EM.ID = PM.EMP_ID WHERE " +
                   Comparison(Pick(Tagged)) + " ORDER BY PM.REF LIMIT 10";
        }
    }

    std::mt19937 FRandom;
};

// The shapes that read far more records than plain SQLite does where the layer walks every record,
// by class, each drawn a few times with its own values.
class TClasses {
public:
    explicit TClasses(unsigned Seed) : FRandom(Seed) { }

    static constexpr const char* Names[] = {"nulls_order", "nested_extreme", "empty_extreme", "edge64",
                                            "text_range",  "left_join",      "like",          "join",
                                            "between",     "distinct",       "exists",        "in_untagged",
                                            "in_tagged",   "self_join"};

    std::string Statement(const std::string& Class)
    {
        if (Class == "nulls_order") {
            // An order that places blanks against SQL's default, with a LIMIT.
            const std::string field = Pick(Ordered);
            return "SELECT rowid, " + field + " FROM PM ORDER BY " + field +
                   (Chance(50) ? " NULLS LAST" : " DESC NULLS FIRST") + " LIMIT " +
                   std::to_string(1 + Below(5)) + (Chance(30) ? " OFFSET " + std::to_string(Below(50)) : "");
        }
        if (Class == "nested_extreme") {
            const std::string field = Pick(Ordered), first = std::to_string(1 + Below(Payments - 50));
            return "SELECT O.rowid, (SELECT " + Extreme() + "P." + field + ") FROM PM AS P WHERE P." + field +
                   (Chance(50) ? " > O." : " < O.") + field + ") FROM PM AS O WHERE O.rowid BETWEEN " +
                   first + " AND " + first + " + " + std::to_string(10 + Below(40));
        }
        if (Class == "empty_extreme") {
            const std::string field = Pick(Ordered);
            const char* const dates[] = {" BETWEEN '2008-05-01' AND '2008-04-01'", " IS NULL", " > '9999'"};
            const char* const numbers[] = {" BETWEEN 5 AND 4", " IS NULL", " > '9999'", " < -1e300"};
            const std::string range = field == "DATE" ? Pick(dates) : Pick(numbers);
            return "SELECT " + Extreme() + field + ") FROM PM WHERE " + field + range +
                   (Chance(50) ? " AND PAID = 1" : "");
        }
        if (Class == "edge64") {
            const std::string edge = Pick(EdgesNear63);
            switch (Below(3)) {
            case 0: return "SELECT rowid, BIG FROM PM WHERE BIG IN (" + edge + ", " + Pick(EdgesNear63) + ")";
            case 1: return "SELECT rowid, BIG FROM PM WHERE BIG >= " + edge + " ORDER BY BIG LIMIT 5";
            default:
                return "SELECT rowid, BIG FROM PM ORDER BY BIG" + std::string(Chance(50) ? " DESC" : "") +
                       " LIMIT 3 OFFSET " + std::to_string(Below(20));
            }
        }
        if (Class == "text_range") {
            const std::string low = std::to_string(Below(Employees)), field = Chance(50) ? "EMP_ID" : "REF";
            return field == "EMP_ID" ? "SELECT rowid, AMOUNT FROM PM WHERE EMP_ID >= 'E" + low +
                                               "' AND EMP_ID < 'E" + low + "5' ORDER BY EMP_ID LIMIT 20"
                                     : "SELECT COUNT(*) FROM PM WHERE REF BETWEEN 'R" +
                                               std::to_string(100 + Below(800)) + "' AND 'R" +
                                               std::to_string(100 + Below(800)) + "9'";
        }
        if (Class == "left_join")
            return "SELECT EM.ID, PM.rowid FROM EM LEFT JOIN PM ON PM.EMP_ID = EM.ID AND PM.QTY = " +
                   std::to_string(Below(1000)) + " WHERE EM.ID BETWEEN 'E1" + std::to_string(Below(10)) +
                   "' AND 'E2'";
        if (Class == "like")
            return "SELECT rowid, REF FROM PM WHERE REF LIKE 'R" + std::to_string(10000 + Below(90000)) +
                   "%'";
        if (Class == "join")
            return "SELECT EM.NAME, PM.AMOUNT FROM EM JOIN PM ON PM.EMP_ID = EM.ID WHERE EM.STATE = '" +
                   std::string(Pick(States)) + "' AND PM.DATE = '2008-0" + std::to_string(1 + Below(9)) +
                   "-1" + std::to_string(Below(10)) + "'";
        if (Class == "between")
            return "SELECT rowid, QTY FROM PM WHERE QTY BETWEEN " + std::to_string(Below(990)) + " AND " +
                   std::to_string(Below(990) + 2) + " AND DATE BETWEEN '2008-03-01' AND '2008-03-0" +
                   std::to_string(1 + Below(9)) + "'";
        if (Class == "distinct")
            return "SELECT DISTINCT EMP_ID FROM PM WHERE DATE = '2008-0" + std::to_string(1 + Below(9)) +
                   "-1" + std::to_string(Below(10)) + "'";
        if (Class == "in_untagged") {
            const std::string first = std::to_string(1 + Below(Payments - 600));
            switch (Below(4)) {
            case 0:
                return "SELECT COUNT(*) FROM PM WHERE FEE IN (SELECT FEE FROM PM WHERE rowid BETWEEN " +
                       first + " AND " + first + " + 499)";
            case 1: {
                std::string list;
                for (int i = 0; i < 8; ++i)
                    list += (i ? ", " : "") + std::to_string(Below(200)) + "." +
                            std::to_string(10 + Below(90));
                return "SELECT rowid, FEE FROM PM WHERE FEE IN (" + list + ")";
            }
            case 2:
                return "SELECT COUNT(*), SUM(AMOUNT) FROM PM WHERE FEE IN (SELECT AMOUNT FROM PM WHERE rowid "
                       "< " +
                       std::to_string(50 + Below(500)) + ")";
            default:
                return "SELECT COUNT(*) FROM PM WHERE DESCR IN ('Payment " + std::to_string(Below(1000)) +
                       "', 'Payment " + std::to_string(Below(1000)) + "')";
            }
        }
        if (Class == "in_tagged") {
            switch (Below(3)) {
            case 0:
                return "SELECT rowid, AMOUNT FROM PM WHERE AMOUNT IN (" + std::to_string(Below(5000)) + ", " +
                       std::to_string(Below(5000)) + ".5, '" + std::to_string(Below(5000)) + "')";
            case 1:
                return "SELECT COUNT(*) FROM PM WHERE EMP_ID IN (SELECT ID FROM EM WHERE ID < 'E1" +
                       std::to_string(Below(10)) + "')";
            default:
                return "SELECT COUNT(*) FROM PM WHERE QTY IN (SELECT QTY FROM PM WHERE rowid < " +
                       std::to_string(20 + Below(200)) + ")";
            }
        }
        if (Class == "self_join") {
            const std::string first = std::to_string(1 + Below(Payments - 100));
            return Chance(50)
                           ? "SELECT COUNT(*) FROM PM AS A JOIN PM AS B ON B.REF = A.REF WHERE A.rowid "
                             "BETWEEN " +
                                     first + " AND " + first + " + 40"
                           : "SELECT A.rowid, B.rowid FROM PM AS A JOIN PM AS B ON B.EMP_ID = A.EMP_ID AND "
                             "B.DATE = A.DATE WHERE A.rowid BETWEEN " +
                                     first + " AND " + first + " + 20";
        }
        // exists
        return std::string("SELECT ID FROM EM WHERE ") + (Chance(30) ? "NOT " : "") +
               "EXISTS (SELECT 1 FROM PM WHERE PM.EMP_ID = EM.ID AND PM.QTY = " +
               std::to_string(Below(1000)) + ") AND ID < 'E2'";
    }

private:
    int Below(int N) { return int(FRandom() % unsigned(N)); }
    bool Chance(int Percent) { return Below(100) < Percent; }
    template<typename T, size_t N> T Pick(T (&Items)[N]) { return Items[Below(int(N))]; }
    std::string Extreme() { return Chance(50) ? "MIN(" : "MAX("; }

    static constexpr const char* Ordered[] = {"DATE", "AMOUNT", "BIG", "QTY"};
    static constexpr const char* EdgesNear63[] = {"9223372036854775807", "9223372036854775806",
                                                  "-9223372036854775808", "-9223372036854775807",
                                                  "9223372036854775000"};

    std::mt19937 FRandom;
};
constexpr int StatementsPerClass = 8;

// Runs Sql to its end on the plain database; the rows it gave.
int PlainRows(sqlite3* Db, const char* Sql)
{
    const SqlStatement statement = PrepareSql(Db, Sql);
    int rows = 0;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement.get()); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement.get(), c));
        ++rows;
    }
    return rows;
}

// What a statement's run gave, for the summary.
struct TOutcome {
    std::string Name, Sql, Class;
    double Ratio = 0, RecordsRead = 0;
    double FirstRatio = 0;  // of the fresh statement's first Open
};
// By benchmark name: the last of the runs Google Benchmark makes of each.
std::map<std::string, TOutcome>& Outcomes()
{
    static std::map<std::string, TOutcome> outcomes;
    return outcomes;
}

void Select(benchmark::State& state, const std::string& Name, const std::string& Sql,
            const std::string& Class = {})
{
    const TTables& tables = Tables();
    const std::vector<localsql::TTableRef> refs = {{"PAYMENTS.DBF", "PM", 2, {}},
                                                   {"EMPLOYEES.DBF", "EM", 2, {}}};
    String message;
    auto statement = localsql::TStatement::Prepare({&LinkedEngine(), LinkedEngineError, xbx_Collect},
                                                   tables.Dir, refs, {}, {}, message);
    if (!statement) {
        state.SkipWithError(message.c_str());
        return;
    }
    using clock = std::chrono::steady_clock;
    // The fresh statement's first Open, which makes the plan and reads what it rests on, against
    // plain SQLite's first run of the statement.
    const auto firstStart = clock::now();
    int failed = statement->Open(Sql, message);
    const auto firstMiddle = clock::now();
    PlainRows(tables.Plain, Sql.c_str());
    const double firstRatio = double((firstMiddle - firstStart).count()) /
                              double(std::max<clock::rep>((clock::now() - firstMiddle).count(), 1));
    clock::duration sql {}, plain {};
    int rows = 0, plainRows = 0;
    for (auto _ : state) {
        const auto start = clock::now();
        failed = statement->Open(Sql, message);
        rows = statement->RecordCount();
        const auto middle = clock::now();
        plainRows = PlainRows(tables.Plain, Sql.c_str());
        sql += middle - start;
        plain += clock::now() - middle;
    }
    if (failed)
        state.SkipWithError(("the statement failed: " + message).c_str());
    else if (rows != plainRows)
        state.SkipWithError(("the rows differ from plain SQLite's: " + std::to_string(rows) + " against " +
                             std::to_string(plainRows))
                                    .c_str());
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double ratio = double(sql.count()) / double(std::max<clock::rep>(plain.count(), 1));
    state.counters["rows"] = rows;
    state.counters["records_read"] = double(statement->Counters().RecordsRead) / runs;
    state.counters["index_reads"] = double(statement->Counters().IndexedReads) / runs;
    state.counters["sql_over_plain"] = ratio;
    state.counters["first_open_over_plain"] = firstRatio;
    state.SetLabel(Sql);
    Outcomes()[Name] = {Name,      Sql, Class, ratio, double(statement->Counters().RecordsRead) / runs,
                        firstRatio};
}

void Summary(benchmark::State& state)
{
    for (auto _ : state) { }
    std::vector<TOutcome> outcomes;
    for (const auto& [name, outcome] : Outcomes())
        outcomes.push_back(outcome);
    if (outcomes.empty())
        return;
    std::sort(outcomes.begin(), outcomes.end(),
              [](const auto& a, const auto& b) { return a.Ratio < b.Ratio; });
    const auto median = [](const std::vector<TOutcome>& Sorted) {
        const size_t n = Sorted.size();
        return n % 2 ? Sorted[n / 2].Ratio : (Sorted[n / 2 - 1].Ratio + Sorted[n / 2].Ratio) / 2;
    };
    std::map<std::string, std::vector<TOutcome>> classes;
    for (const TOutcome& o : outcomes)
        if (!o.Class.empty())
            classes[o.Class].push_back(o);
    std::cout << "By class (median and worst of sql_over_plain):\n";
    for (const auto& [name, members] : classes) {
        std::printf("  %-15s median %7.2fx  worst %7.2fx\n", name.c_str(), median(members),
                    members.back().Ratio);
        state.counters["median_" + name] = median(members);
        state.counters["worst_" + name] = members.back().Ratio;
    }
    const size_t n = outcomes.size();
    const auto over = [&](double limit) {
        return double(std::count_if(outcomes.begin(), outcomes.end(),
                                    [&](const auto& o) { return o.Ratio > limit; }));
    };
    state.counters["statements"] = double(n);
    state.counters["median_sql_over_plain"] = median(outcomes);
    state.counters["over_3x"] = over(3);
    state.counters["over_10x"] = over(10);
    std::vector<TOutcome> byFirst = outcomes;
    for (TOutcome& o : byFirst)
        o.Ratio = o.FirstRatio;
    std::sort(byFirst.begin(), byFirst.end(), [](const auto& a, const auto& b) { return a.Ratio < b.Ratio; });
    state.counters["median_first_open_over_plain"] = median(byFirst);
    std::cout << "Statements over 3x plain SQLite (ratio, records read per run):\n";
    for (auto o = outcomes.rbegin(); o != outcomes.rend() && o->Ratio > 3; ++o)
        std::cout << "  " << o->Name << "  " << o->Ratio << "x  " << o->RecordsRead << "  " << o->Sql << "\n";
}

// The generated statements, each its own benchmark, then the summary.
const bool Registered = [] {
    TGrammar grammar(Seed);
    for (int i = 1; i <= Statements; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "S%03d", i);
        const std::string sql = grammar.Statement();
        benchmark::RegisterBenchmark(
                name, [name = std::string(name), sql](benchmark::State& state) { Select(state, name, sql); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.05);
    }
    TClasses classes(Seed);
    for (const char* name : TClasses::Names)
        for (int i = 1; i <= StatementsPerClass; ++i) {
            const std::string label = std::string(name) + "/" + std::to_string(i),
                              sql = classes.Statement(name);
            benchmark::RegisterBenchmark(label.c_str(),
                                         [label, sql, name = std::string(name)](benchmark::State& state) {
                                             Select(state, label, sql, name);
                                         })
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(0.05);
        }
    benchmark::RegisterBenchmark("Summary", Summary)->Iterations(1);
    return true;
}();

}  // namespace

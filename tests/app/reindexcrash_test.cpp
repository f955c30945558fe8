// The program's reindex of a loaded client (the configuration's Reindex, a
// change of client, the year-end update), stopped before each of its writes
// and cut by a power cut after each of its events (per file and per page):
// the client then opens as the program opens it, with its old index or the
// new one whole. Every tag of both tables walks each record once and in
// order, a seek of a sampled record's own key finds the first record of that
// key, no walk runs on without end, and nothing is left beside the tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>

#include "app/clientdatabase.h"
#include "app/user.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileops.h"
#include "tables/droenv.h"
#include "tables/enginelibrary.h"
#include "tests/app/clientmodule.h"
#include "tests/support/powercut.h"
#include "tests/support/tempdir.h"

namespace {

using namespace powercut;

constexpr int Recipients = 300;
constexpr int Transactions = 1200;
// Every this many records one is sampled for a seek of its own key in each tag.
constexpr int SeekEvery = 41;

// A field of a tag: its value as the program stores it, the text a seek is
// given, and a text that sorts as the tag does.
struct Key {
    String Stored, Seek, Sort;
};

// The records of one table: per field, the key of each record (by record number - 1).
using Column = std::vector<Key>;

Key Text(const String& text, size_t width) { return {text, text, text + String(width - text.size(), ' ')}; }

Key Number(double value)
{
    char stored[32], sort[32];
    std::snprintf(stored, sizeof stored, "%.2f", value);
    std::snprintf(sort, sizeof sort, "%015.2f", value);
    return {stored, stored, sort};
}

struct Outcome {
    enum Result { Whole, Refused, Damaged, Hung } Kind = Whole;
    String Why;
};

class ReindexCrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadEngineAsTheProgramDoes());
        std::filesystem::create_directories(Temp / "data");
        Module = NewClientModule(Temp / "data/", Temp / "data/", User);
        Module->OnShowMessage = [this](const String& m) { Messages.push_back(m); };
        Load();
    }
    void TearDown() override
    {
        Module->Free();
        XBE_CALL(xb_SetDeleted, 0);
    }

    // The client C1 with its recipients and transactions, closed; its files.
    void Load()
    {
        Module->CreateClientTables("C1");
        User.ClientID = "C1";
        Module->OpenClient();
        ASSERT_TRUE(Module->tblEmployee->Active());
        std::vector<int> ids(Recipients);
        std::iota(ids.begin(), ids.end(), 1);
        std::shuffle(ids.begin(), ids.end(), std::mt19937(1096));
        {
            TDaroruWriteGroup group(Module->tblEmployee);
            for (int i = 0; i < Recipients; ++i) {
                char id[16], name[32], last[32];
                std::snprintf(id, sizeof id, "E%04d", ids[size_t(i)]);
                std::snprintf(name, sizeof name, "name %03d %c", (i * 37) % 211, char('a' + i % 26));
                std::snprintf(last, sizeof last, "last %02d", i % 57);
                Add(Module->tblEmployee, {{"ID", id}, {"NAME1", name}, {"LAST", last}});
                Employees["ID"].push_back(Text(id, 8));
                Employees["NAME1"].push_back(Text(name, 30));
                Employees["LAST"].push_back(Text(last, 40));
            }
            group.Done();
        }
        {
            TDaroruWriteGroup group(Module->tblTransactions);
            for (int i = 0; i < Transactions; ++i) {
                char descr[40], payee[40], emp[16], date[16], dtos[16];
                std::snprintf(descr, sizeof descr, "paid for %04d", (i * 7919) % 1009);
                std::snprintf(payee, sizeof payee, "payee %03d", i % 150);
                std::snprintf(emp, sizeof emp, "E%04d", 1 + i % Recipients);
                std::snprintf(date, sizeof date, "%02d/%02d/2026", 1 + i % 12, 1 + i % 28);
                std::snprintf(dtos, sizeof dtos, "2026%02d%02d", 1 + i % 12, 1 + i % 28);
                const double accno = (i * 31) % 500 + 0.5, number = 100000 - (i * 3) % 7777;
                Add(Module->tblTransactions, {{"ACCNO", Number(accno).Stored},
                                              {"DESCR", descr},
                                              {"PAYEE", payee},
                                              {"NUMBER", Number(number).Stored},
                                              {"EMP_ID", emp},
                                              {"DATE", date}});
                TransactionKeys["ACCNO"].push_back(Number(accno));
                TransactionKeys["DESCR"].push_back(Text(descr, 60));
                TransactionKeys["PAYEE"].push_back(Text(payee, 40));
                TransactionKeys["NUMBER"].push_back(Number(number));
                TransactionKeys["EMP_ID"].push_back(Text(emp, 8));
                TransactionKeys["DATE"].push_back({date, dtos, dtos});
            }
            group.Done();
        }
        Module->CloseClient();
        Base = ReadFiles(ClientDir());
    }

    static void Add(TDaroruTable* Table, const std::vector<std::pair<const char*, String>>& Values)
    {
        Table->Append();
        for (const auto& [name, value] : Values)
            Table->FieldByName(name)->SetAsString(value);
        Table->Post();
    }

    String ClientDir() const { return Temp / "data/C1/"; }

    // Each tag of the table walked and sought, against the keys it was given.
    Outcome CheckTable(TDaroruTable* Table, const TTableSchema& Schema, std::map<String, Column>& Keys)
    {
        for (const char* tag : Schema.Tags) {
            const Column& keys = Keys[tag];
            const int order = Table->TagArea(tag);
            if (order == 0)
                return {Outcome::Damaged, String("the tag ") + tag + " is missing"};
            Table->SetOrder(order);
            std::vector<int> expected(keys.size());
            std::iota(expected.begin(), expected.end(), 1);
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                return keys[size_t(a - 1)].Sort < keys[size_t(b - 1)].Sort;
            });
            std::vector<int> walked;
            for (Table->First(); !Table->Eof(); Table->Next()) {
                if (walked.size() > keys.size())
                    return {Outcome::Hung, String("the walk of tag ") + tag + " does not end"};
                walked.push_back(Table->GetSXRecno());
            }
            if (walked != expected)
                return {Outcome::Damaged, String("tag ") + tag + " does not walk each record once in order"};
            for (size_t r = 1; r <= keys.size(); r += SeekEvery) {
                const Key& key = keys[r - 1];
                const int first = *std::find_if(expected.begin(), expected.end(),
                                                [&](int n) { return keys[size_t(n - 1)].Sort == key.Sort; });
                if (!Table->Seek(key.Seek) || Table->GetSXRecno() != first)
                    return {Outcome::Damaged,
                            String("a seek in tag ") + tag + " misses record " + std::to_string(r)};
            }
        }
        return {};
    }

    // The files opened as the program opens the client, and checked in full.
    Outcome Check(const Files& files)
    {
        for (const auto& [name, bytes] : files)
            if (bytes && name.size() > 4 && name.substr(name.size() - 4) == ".OLD")
                return {Outcome::Damaged, name + " is left beside the tables"};
        WriteFiles(files, ClientDir());
        Messages.clear();
        User.ClientID = "C1";
        Module->OpenClient();
        Outcome outcome;
        if (!Messages.empty() || !Module->tblEmployee->Active())
            outcome = {Outcome::Refused, Messages.empty() ? String("not opened") : Messages[0]};
        else if (Module->tblTransactions->RecordCount() != Transactions ||
                 Module->tblEmployee->RecordCount() != Recipients)
            outcome = {Outcome::Damaged, "records are missing"};
        else {
            outcome = CheckTable(Module->tblTransactions, TransactionSchema, TransactionKeys);
            if (outcome.Kind == Outcome::Whole)
                outcome = CheckTable(Module->tblEmployee, EmployeeSchema, Employees);
        }
        Module->CloseClient();
        return outcome;
    }

    struct Tally {
        int Opens = 0, Whole = 0, Refused = 0, Damaged = 0, Hung = 0;
        String FirstFault;
        void Add(const Outcome& outcome, const String& where)
        {
            ++Opens;
            ++(outcome.Kind == Outcome::Whole     ? Whole
               : outcome.Kind == Outcome::Refused ? Refused
               : outcome.Kind == Outcome::Hung    ? Hung
                                                  : Damaged);
            if (outcome.Kind != Outcome::Whole && FirstFault.empty())
                FirstFault = where + ": " + outcome.Why;
        }
    };

    std::vector<std::string> Command() const { return {REINDEX_PEER_PATH, Temp / "data/", "C1"}; }

    TempDir Temp;
    TUser User;
    TDClientDataBase* Module = nullptr;
    std::vector<String> Messages;
    std::map<String, Column> Employees, TransactionKeys;
    Files Base;
};

TEST_F(ReindexCrash, EveryStoppingPointLeavesTheOldIndexOrTheNewOneWhole)
{
    Tally tally;
    long stop = 1;
    for (;; ++stop) {
        WriteFiles(Base, ClientDir());
        const bool finished = RunStopped(Command(), stop);
        tally.Add(Check(ReadFiles(ClientDir())), "stopped before write " + std::to_string(stop));
        if (finished || HasFailure())
            break;
    }
    EXPECT_GT(stop, 10);
    EXPECT_EQ(tally.Damaged + tally.Hung + tally.Refused, 0) << tally.FirstFault;
    std::printf(
            "program's reindex: %ld stopping points: %d whole, %d refused, %d silently damaged, %d hung\n",
            stop, tally.Whole, tally.Refused, tally.Damaged, tally.Hung);
}

TEST_F(ReindexCrash, EveryPowerCutLeavesTheOldIndexOrTheNewOneWhole)
{
    WriteFiles(Base, ClientDir());
    const std::string log = Temp / "writes.log";
    ASSERT_TRUE(RunStopped(Command(), 0, log));
    const Recording run = ReadRecording(log);
    Tally tally;
    std::mt19937 random(1099);
    for (size_t count = 0; count <= run.Events.size(); ++count)
        for (Model model : {Model::PerFile, Model::PerPage})
            tally.Add(Check(Cut(Base, run, count, model, random)),
                      String(model == Model::PerFile ? "per file" : "per page") + ", after event " +
                              std::to_string(count) + " of " + std::to_string(run.Events.size()));
    EXPECT_EQ(tally.Damaged + tally.Hung + tally.Refused, 0) << tally.FirstFault;
    std::printf(
            "program's reindex: %zu events, %d cuts: %d whole, %d refused, %d silently damaged, %d hung\n",
            run.Events.size(), tally.Opens, tally.Whole, tally.Refused, tally.Damaged, tally.Hung);
}

}  // namespace

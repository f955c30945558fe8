// The program's operations that change several files (Back Up, Restore, the
// year-end update, Reconstruct, the first start, a payment posted) run in a
// process of their own, killed or failed with EIO at each of their changes of
// the disk in turn (faultshim.c: every write, cut, sync, rename, link, removal
// and directory creation). The program is then started again, as a user would,
// and every table is read with python3-dbfread and walked through each of its
// tags: a back-up folder holds one moment (the earlier back-up or the new one),
// a client its old tables or its new ones, whole, the pick list its clients
// with its tags, no temporary is left, and a message of success is shown only
// for what stands. The outcome of each run goes to
// build/artifacts/stopped/<operation>.txt. STOPPED_ONLY=n runs change n alone;
// STOPPED_KEEP=folder keeps the program directory of the first wrong run there.

#include <gmock/gmock.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "app/clientschemas.h"
#include "maintenance/datamaintenance.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/sharelocks.h"
#include "platform/rtl/strutils.h"
#include "tests/maintenance/clientformsfixture.h"

namespace {

namespace fs = std::filesystem;

// The tags on character fields, whose keys sort as their texts.
const std::set<String> TextTags {"ID", "NAME", "NAME1", "LAST", "DESCR", "PAYEE", "EMP_ID"};

struct TRun {
    String Output;
    bool Killed = false;
};

// The program's messages in a run's output.
std::vector<String> MessagesOf(const String& Output)
{
    std::vector<String> messages;
    std::istringstream lines(Output);
    for (String line; std::getline(lines, line);)
        if (line.rfind("MESSAGE ", 0) == 0 || line.rfind("EXCEPTION ", 0) == 0)
            messages.push_back(line);
    return messages;
}

bool AnyStartsWith(const std::vector<String>& Messages, const String& Text)
{
    return std::any_of(Messages.begin(), Messages.end(),
                       [&](const String& m) { return m.find(Text) != String::npos; });
}

// The tables of a folder as python3-dbfread reads them: per table its live
// records' count, then the payments that name no recipient of the folder and
// the recipients whose totals are not the sums of their payments.
const char* const DbfreadScript = R"(import sys, os, dbfread
folder = sys.argv[1]
def read(name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return None
    table = dbfread.DBF(path, encoding='cp1252')
    rows = list(table)
    print('TABLE', name, len(rows))
    return rows
read('CLIENT.DBF')
recipients = read('EMPLOYEE.DBF')
payments = read('TOTTRANS.DBF')
if recipients is not None and payments is not None:
    ids = set(r['ID'].strip() for r in recipients)
    sums = {}
    for p in payments:
        sums[p['EMP_ID'].strip()] = sums.get(p['EMP_ID'].strip(), 0) + round((p['AMOUNT'] or 0) * 100)
    print('ORPHANS', sum(1 for p in payments if p['EMP_ID'].strip() not in ids))
    print('BADTOTALS', sum(1 for r in recipients if round((r['TOTAMT'] or 0) * 100) != sums.get(r['ID'].strip(), 0)))
list = read('CLIENTLIST.DBF')
if list is not None:
    print('LIST', ' '.join(sorted(r['ID'].strip() for r in list)))
)";

class StoppedOperationTest : public ClientFormsFixture {
protected:
    void SetUp() override
    {
        ClientFormsFixture::SetUp();
        TFMain::ProgramDirOverride = Program();
        ForceDirectories(Program());
        std::ofstream(Dir / "dbf.py") << DbfreadScript;
    }

    String Program() const { return Dir / "p/"; }
    String Base() const { return Dir / "base"; }

    // The client 08ACME with three recipients and their payments, listed, and a
    // back-up of an earlier moment in bak/08ACME; 08ACME is the stored client and
    // closed. Kept in base/ for each run.
    void MakeBase()
    {
        StartMain();
        OpenClient("08ACME", {{"NAME1", "ACME SUPPLY"}});
        StartMenu();
        AddPickListRows({{"08ACME", "ACME SUPPLY"}});
        for (const char* id : {"R1", "R2", "R3"}) {
            DClientDataBase->tblEmployee->Append();
            DClientDataBase->tblEmployee->FieldByName("ID")->SetAsString(id);
            DClientDataBase->tblEmployee->Post();
        }
        // Payments go in as the program posts them, totals and all.
        FMain->SaveUserSettings();
        DClientDataBase->CloseClient();
        const auto pay = [this](std::initializer_list<std::pair<const char*, const char*>> Payments) {
            for (const auto& [id, amount] : Payments)
                Run({"post", id, amount}, "");
        };
        pay({{"R1", "100.25"}, {"R2", "40.00"}, {"R3", "7.50"}});
        DClientDataBase->OpenClient();
        BackupClientTo(Program() + "bak");
        ASSERT_EQ(Shown().back(), "Back up complete");
        FMain->SaveUserSettings();
        DClientDataBase->CloseClient();
        DClientDataBase->CloseClientList();
        pay({{"R1", "50.00"}, {"R2", "12.10"}});
        Earlier = TableBytes(Program() + "bak/08ACME/");
        Later = TableBytes(Program() + "08ACME/");
        ASSERT_NE(Earlier, Later);
        fs::copy(Program(), Base(), fs::copy_options::recursive);
    }

    std::vector<String> TableBytes(const String& Folder) const
    {
        std::vector<String> bytes;
        for (const String& table : ClientTableFiles())
            bytes.push_back(Dir.Read(Folder + table));
        return bytes;
    }

    // The program directory as the base left it (empty for a first start).
    void Reset(bool Empty)
    {
        fs::remove_all(Program());
        if (Empty)
            ForceDirectories(Program());
        else
            fs::copy(Base(), Program(), fs::copy_options::recursive);
    }

    // Runs the operation, stopped or failed at the change Fault ("n kill", "n eio",
    // "" for none), its changes logged to Log when one is named.
    TRun Run(const std::vector<String>& Operation, const String& Fault, const String& Log = "") const
    {
        String command =
                "QT_QPA_PLATFORM=offscreen FAULT_ROOT='" + Program() + "' LD_PRELOAD='" FAULT_SHIM_PATH "'";
        if (!Fault.empty())
            command += " FAULT_AT='" + Fault + "'";
        if (!Log.empty())
            command += " FAULT_LOG='" + Log + "'";
        command += " '" OPERATION_PEER_PATH "' '" + Program() + "'";
        for (const String& arg : Operation)
            command += " '" + arg + "'";
        command += " 2>/dev/null";
        TRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            run.Output.append(buffer, n);
        const int status = ::pclose(pipe);
        run.Killed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128);
        EXPECT_TRUE(run.Killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << command << "\n"
                                                                                   << run.Output;
        // An ended process's holds on its files go with it, not always at the very
        // moment its end is reported.
        for (int i = 0; i < 500 && AnyHeld(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return run;
    }

    // Whether another open holds a table file under the program directory.
    bool AnyHeld() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(Program()))
            if (entry.is_regular_file() && sharelocks::FileInUse(entry.path().string()))
                return true;
        return false;
    }

    // The lines python3-dbfread prints for a folder's tables.
    std::map<String, String> Dbfread(const String& Folder) const
    {
        std::map<String, String> found;
        FILE* pipe =
                ::popen(("/usr/bin/python3 '" + Dir / "dbf.py" + "' '" + Folder + "' 2>&1").c_str(), "r");
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) {
            String text = TrimRight(line);
            const size_t space = text.find(' ');
            const String key = text.substr(0, space);
            const String rest = space == String::npos ? String() : text.substr(space + 1);
            if (key == "TABLE") {
                const size_t second = rest.find(' ');
                found[rest.substr(0, second)] = rest.substr(second + 1);
            } else {
                found[key] = rest;
            }
        }
        EXPECT_EQ(::pclose(pipe), 0) << "python3-dbfread could not read " << Folder;
        return found;
    }

    // Walks each tag of the table from its first key to its last: "" when every
    // tag is there and walks every record once, else what is wrong.
    static String WalkTags(const String& File, std::initializer_list<const char*> Tags)
    {
        TDaroruTable table(nullptr);
        table.SetDatabaseName(ExtractFilePath(File));
        table.SetTableName(File);
        table.SetExclusive(WordFalse);
        try {
            table.Open();
        } catch (const Exception& E) {
            return File + " does not open: " + E.Message();
        }
        // The records a walk in the table's own order visits.
        int records = 0;
        for (table.First(); !table.Eof(); table.Next())
            ++records;
        String wrong;
        for (const char* tag : Tags) {
            const int order = table.TagArea(tag);
            if (order == 0) {
                wrong = File + " has no tag " + tag;
                break;
            }
            table.SetOrder(order);
            int walked = 0;
            String previous;
            for (table.First(); !table.Eof() && walked <= records; table.Next()) {
                const String key = table.FieldByName(tag)->AsString();
                const bool text = TextTags.count(tag) > 0;
                if (walked++ > 0 && text && key < previous)
                    wrong = File + ": tag " + tag + " is out of order";
                previous = key;
            }
            if (walked != records)
                wrong = File + ": tag " + tag + " walks " + std::to_string(walked) + " of " +
                        std::to_string(records) + " records";
            if (!wrong.empty())
                break;
        }
        table.Close();
        return wrong;
    }

    // A client folder whole: its tables read by python3-dbfread, payments with
    // their recipients and totals that are their sums, every tag walked. "" when
    // whole.
    String ClientWhole(const String& Folder) const
    {
        const std::map<String, String> read = Dbfread(Folder);
        for (const String& table : ClientTableFiles())
            if (read.count(table) == 0)
                return Folder + table + " is missing or unreadable";
        if (read.at("ORPHANS") != "0")
            return Folder + ": " + read.at("ORPHANS") + " payments name no recipient";
        if (read.at("BADTOTALS") != "0")
            return Folder + ": " + read.at("BADTOTALS") + " recipients' totals are not their payments'";
        if (String wrong = WalkTags(Folder + "EMPLOYEE.DBF", {"ID", "NAME1", "LAST"}); !wrong.empty())
            return wrong;
        return WalkTags(Folder + "TOTTRANS.DBF", {"ACCNO", "DESCR", "PAYEE", "NUMBER", "EMP_ID", "DATE"});
    }

    // The pick list whole, with its tags; its IDs, or what is wrong.
    String PickListIDs() const
    {
        if (String wrong = WalkTags(Program() + "CLIENTLIST.DBF", {"ID", "NAME"}); !wrong.empty())
            return "WRONG " + wrong;
        const std::map<String, String> read = Dbfread(Program());
        return read.count("LIST") ? read.at("LIST") : String("WRONG unreadable");
    }

    // Temporaries, half-made sets and leftovers under the program directory.
    std::vector<String> LeftOver() const
    {
        std::vector<String> left;
        for (const auto& entry : fs::recursive_directory_iterator(Program())) {
            const String name = entry.path().filename().string();
            if (name[0] == '.' || name.find("_NEW") != String::npos || name == "WRITABLE.TMP" ||
                name == "LOCKTEST.TMP" || name.ends_with(".NEW") || name.ends_with(".JNL"))
                left.push_back(entry.path().string());
        }
        return left;
    }

    struct TPoint {
        String Call, File;
    };
    // The changes of the disk an operation makes, in order.
    std::vector<TPoint> Points(const std::vector<String>& Operation, bool Empty)
    {
        Reset(Empty);
        const String log = Dir / "points.log";
        fs::remove(log);
        Run(Operation, "", log);
        std::vector<TPoint> points;
        std::ifstream in(log);
        for (String n, call, file; in >> n >> call >> file;)
            points.push_back({call, file.substr(std::min(file.size(), Program().size()))});
        return points;
    }

    // Stops or fails the operation at each of its changes in turn, starts the
    // program again and judges what it finds with Judge (the stopped run's
    // messages; "" for what may stand, else what is wrong). Writes the table of
    // outcomes to build/artifacts/stopped/<Name>.txt.
    void EveryPoint(const String& Name, const std::vector<String>& Operation, bool Empty,
                    const std::function<String(const std::vector<String>& Messages, String& Outcome)>& Judge)
    {
        const std::vector<TPoint> points = Points(Operation, Empty);
        ASSERT_FALSE(points.empty());
        std::ostringstream table;
        table << Name << ": " << points.size()
              << " changes of the disk, each stopped (kill) and failed (EIO)\n";
        int wrong = 0;
        for (size_t n = 1; n <= points.size(); ++n) {
            if (std::getenv("STOPPED_ONLY") && n != std::stoul(std::getenv("STOPPED_ONLY")))
                continue;
            table << n << "\t" << points[n - 1].Call << "\t" << points[n - 1].File;
            for (const char* mode : {"kill", "eio"}) {
                Reset(Empty);
                const TRun stopped = Run(Operation, std::to_string(n) + " " + mode);
                const TRun again = Run({"start"}, "");
                String outcome;
                String fault = Judge(MessagesOf(stopped.Output), outcome);
                for (const String& message : MessagesOf(again.Output))
                    if (message.find("could not") != String::npos || message.find("Unable") != String::npos)
                        fault = "the next start says " + message;
                if (const std::vector<String> left = LeftOver(); fault.empty() && !left.empty())
                    fault = "left behind: " + left.front();
                table << "\t" << mode << ": " << (fault.empty() ? outcome : "WRONG " + fault);
                if (!fault.empty() && std::getenv("STOPPED_KEEP") && wrong == 0) {
                    fs::remove_all(std::getenv("STOPPED_KEEP"));
                    fs::copy(Program(), std::getenv("STOPPED_KEEP"), fs::copy_options::recursive);
                    std::ofstream(String(std::getenv("STOPPED_KEEP")) + "/OUTPUT")
                            << stopped.Output << again.Output;
                }
                if (!fault.empty() && ++wrong <= 5)
                    ADD_FAILURE() << Name << " " << mode << " at change " << n << " (" << points[n - 1].Call
                                  << " " << points[n - 1].File << "): " << fault;
            }
            table << "\n";
        }
        const String folder = TOTAMUND_ARTIFACT_DIR "/stopped/";
        ForceDirectories(folder);
        std::ofstream(folder + Name + ".txt") << table.str();
        EXPECT_EQ(wrong, 0) << table.str();
    }

    // Which of two sets of tables Folder holds, judged with whether the user was
    // told the operation is done: "" for the new set, or the old one with no such
    // word; else what is wrong.
    String OneMoment(const String& Folder, const std::vector<String>& Old, const std::vector<String>& New,
                     bool ToldDone, const std::vector<String>& Messages, String& Outcome) const
    {
        const std::vector<String> held = TableBytes(Folder);
        if (held == New) {
            Outcome = ToldDone ? "new set, told done" : "new set";
            return "";
        }
        if (held == Old && !ToldDone) {
            Outcome = Messages.empty() ? "old set" : "old set, told: " + Messages.back();
            return "";
        }
        return held == Old ? "the old set stands, but the user was told it is done"
                           : Folder + " holds tables of two moments";
    }

    std::vector<String> Earlier, Later;
};

TEST_F(StoppedOperationTest, BackUpLeavesTheEarlierBackUpOrTheNewOneWhole)
{
    MakeBase();
    EveryPoint("backup", {"backup", Program() + "bak"}, false,
               [this](const std::vector<String>& Messages, String& Outcome) -> String {
                   if (String wrong = OneMoment(Program() + "bak/08ACME/", Earlier, Later,
                                                AnyStartsWith(Messages, "MESSAGE Back up complete"), Messages,
                                                Outcome);
                       !wrong.empty())
                       return wrong;
                   // The next Back Up puts the new set in place and leaves nothing beside it.
                   Run({"backup", Program() + "bak"}, "");
                   if (TableBytes(Program() + "bak/08ACME/") != Later)
                       return "the next Back Up did not make the new set";
                   const std::map<String, String> read = Dbfread(Program() + "bak/08ACME/");
                   if (read.size() != 5 || read.at("ORPHANS") != "0")
                       return "python3-dbfread does not read the back-up as one client";
                   return "";
               });
}

TEST_F(StoppedOperationTest, RestoreLeavesTheOldTablesOrTheRestoredOnes)
{
    MakeBase();
    EveryPoint("restore", {"restore", Program() + "bak/08ACME/"}, false,
               [this](const std::vector<String>& Messages, String& Outcome) -> String {
                   // The restore's old tables are the client's later ones; its new, the back-up's.
                   if (String wrong = OneMoment(Program() + "08ACME/", Later, Earlier,
                                                AnyStartsWith(Messages, "Restoration for 08ACME complete"),
                                                Messages, Outcome);
                       !wrong.empty())
                       return wrong;
                   return ClientWhole(Program() + "08ACME/");
               });
}

TEST_F(StoppedOperationTest, YearEndLeavesTheNewClientWholeOrNothingOfIt)
{
    MakeBase();
    const String oldEmployees = Dir.Read(Program() + "08ACME/EMPLOYEE.DBF");
    EveryPoint("yearend", {"yearend", "09ACME"}, false,
               [&](const std::vector<String>& Messages, String& Outcome) -> String {
                   if (Dir.Read(Program() + "08ACME/EMPLOYEE.DBF") != oldEmployees)
                       return "the old year changed";
                   if (String wrong = ClientWhole(Program() + "08ACME/"); !wrong.empty())
                       return wrong;
                   const String list = PickListIDs();
                   if (list.rfind("WRONG", 0) == 0 || list.find("08ACME") == String::npos)
                       return "the pick list: " + list;
                   const bool finished = AnyStartsWith(Messages, "Year-end-update procedure is finished");
                   if (!DClientDataBase->HasClientTables("09ACME")) {
                       if (finished)
                           return "told finished, but 09ACME is not there";
                       if (list.find("09ACME") != String::npos)
                           return "09ACME is listed but not there";
                       Outcome = "no new client";
                   } else {
                       if (String wrong = ClientWhole(Program() + "09ACME/"); !wrong.empty())
                           return "09ACME is there but not whole: " + wrong;
                       Outcome = String("new client whole") + (finished ? ", told finished" : "") +
                                 (list.find("09ACME") != String::npos ? ", listed" : ", not listed");
                   }
                   if (!Messages.empty() && !finished)
                       Outcome += ", told: " + Messages.back();
                   return "";
               });
}

TEST_F(StoppedOperationTest, ReconstructLeavesTheOldListOrTheNewOne)
{
    MakeBase();
    EveryPoint("reconstruct", {"reconstruct"}, false,
               [this](const std::vector<String>& Messages, String& Outcome) -> String {
                   const String list = PickListIDs();
                   if (list != "08ACME")
                       return "the pick list: " + list;
                   Outcome = Messages.empty() ? "list whole" : "list whole, told: " + Messages.back();
                   return "";
               });
}

TEST_F(StoppedOperationTest, AFirstStartLeavesAPickListWithItsTags)
{
    EveryPoint("firststart", {"start"}, true,
               [this](const std::vector<String>& Messages, String& Outcome) -> String {
                   const String list = PickListIDs();
                   if (list != "")
                       return "the pick list: " + list;
                   Outcome = Messages.empty() ? "empty list with its tags"
                                              : "list whole, told: " + Messages.back();
                   return "";
               });
}

TEST_F(StoppedOperationTest, APaymentStoppedBeforeItsTotalsIsCountedAtTheNextOpening)
{
    MakeBase();
    EveryPoint("post", {"post", "R3", "12.34"}, false,
               [this](const std::vector<String>& Messages, String& Outcome) -> String {
                   const std::map<String, String> read = Dbfread(Program() + "08ACME/");
                   Outcome = "payments " + read.at("TOTTRANS.DBF") +
                             (Messages.empty() ? String() : ", told: " + Messages.back());
                   return ClientWhole(Program() + "08ACME/");
               });
}

}  // namespace

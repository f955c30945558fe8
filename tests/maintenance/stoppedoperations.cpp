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
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // The command that runs the operation, stopped or failed at the change Fault
    // ("n kill", "n eio", "n stop", "" for none), its changes logged to Log when
    // one is named.
    String Command(const std::vector<String>& Operation, const String& Fault, const String& Log) const
    {
        String command = "exec env QT_QPA_PLATFORM=offscreen FAULT_ROOT='" + Program() +
                         "' LD_PRELOAD='" FAULT_SHIM_PATH "'" + Environment;
        if (!Fault.empty())
            command += " FAULT_AT='" + Fault + "'";
        if (!Log.empty())
            command += " FAULT_LOG='" + Log + "'";
        command += " '" OPERATION_PEER_PATH "' '" + Program() + "'";
        for (const String& arg : Operation)
            command += " '" + arg + "'";
        return command + " 2>/dev/null";
    }

    // Runs the operation, stopped or failed at the change Fault. Unless Beside
    // another program that holds its files, it returns once its own holds are gone.
    TRun Run(const std::vector<String>& Operation, const String& Fault, const String& Log = "",
             bool Beside = false) const
    {
        const String command = Command(Operation, Fault, Log);
        TRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            run.Output.append(buffer, n);
        const int status = ::pclose(pipe);
        run.Killed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128);
        EXPECT_TRUE(run.Killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << command << "\n"
                                                                                   << run.Output;
        if (!Beside)
            WaitForHoldsToGo();
        return run;
    }

    // An ended process's holds on its files go with it, not always at the very
    // moment its end is reported.
    void WaitForHoldsToGo() const
    {
        for (int i = 0; i < 500 && AnyHeld(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Starts the operation stopped (SIGSTOP) at the change N, its files held as it
    // holds them there, and returns once it stands there (or has ended before).
    pid_t Stopped(const std::vector<String>& Operation, size_t N) const
    {
        const String command = Command(Operation, std::to_string(N) + " stop", "") + " >/dev/null";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, WUNTRACED);
        return pid;
    }

    // Kills a stopped operation and waits for its end.
    void Kill(pid_t Pid) const
    {
        ::kill(Pid, SIGKILL);
        int status = 0;
        ::waitpid(Pid, &status, 0);
        WaitForHoldsToGo();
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
                LastKilled = stopped.Killed;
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
            Outcome = ToldDone ? "new set, told done"
                               : (Messages.empty() ? "new set" : "new set, told: " + Messages.back());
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
    // Whether the run just judged was killed (else it failed and went on).
    bool LastKilled = false;
    // More of the operations' environment, " NAME=value" each.
    String Environment;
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
    EveryPoint(
            "restore", {"restore", Program() + "bak/08ACME/"}, false,
            [this](const std::vector<String>& Messages, String& Outcome) -> String {
                // The restore's old tables are the client's later ones; its new, the back-up's.
                if (String wrong = OneMoment(Program() + "08ACME/", Later, Earlier,
                                             AnyStartsWith(Messages, "Restoration for 08ACME complete"),
                                             Messages, Outcome);
                    !wrong.empty())
                    return wrong;
                // A restore a failure stopped says which tables the client keeps.
                const bool restored = Outcome.rfind("new set", 0) == 0;
                if (!LastKilled && !restored && !AnyStartsWith(Messages, "No restoration took place"))
                    return "the old tables stand, and the user was not told so";
                if (!LastKilled && restored && !AnyStartsWith(Messages, "Restoration for 08ACME complete") &&
                    !AnyStartsWith(Messages, "were restored") && !AnyStartsWith(Messages, "were copied in"))
                    return "restored, and the user was not told so";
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
                       // A failure the update gave up on says the new year was not made.
                       if (!LastKilled && !AnyStartsWith(Messages, "the new year was not made") &&
                           !AnyStartsWith(Messages, "Year end update aborted"))
                           return "given up without saying the new year was not made";
                       Outcome = "no new client";
                   } else {
                       if (String wrong = ClientWhole(Program() + "09ACME/"); !wrong.empty())
                           return "09ACME is there but not whole: " + wrong;
                       // Only a list another program holds may be without it, the user told.
                       if (list.find("09ACME") == String::npos)
                           return "09ACME is whole but not listed";
                       Outcome = String("new client whole, listed") + (finished ? ", told finished" : "");
                   }
                   if (!Messages.empty() && !finished)
                       Outcome += ", told: " + Messages.back();
                   return "";
               });
}

// A second program, started before, meets the update stopped at each of its
// changes: the client being made is neither listed to it nor opened by it, and
// what it posts in a client it could open is there after the next start.
TEST_F(StoppedOperationTest, ASecondProgramNeitherListsNorOpensAClientTheYearEndIsMaking)
{
    MakeBase();
    const std::vector<TPoint> points = Points({"yearend", "09ACME"}, false);
    ASSERT_FALSE(points.empty());
    std::ostringstream table;
    table << "yearend with a second program: " << points.size()
          << " changes of the disk, each stopped there\n";
    int wrong = 0;
    for (size_t n = 1; n <= points.size(); ++n) {
        if (std::getenv("STOPPED_ONLY") && n != std::stoul(std::getenv("STOPPED_ONLY")))
            continue;
        Reset(false);
        const pid_t update = Stopped({"yearend", "09ACME"}, n);
        const TRun second = Run({"choose", "09ACME", "5.00"}, "", "", true);
        Kill(update);
        Run({"start"}, "");
        const size_t listAt = second.Output.find("LIST");
        const bool listed =
                listAt != String::npos &&
                second.Output.substr(listAt, second.Output.find('\n', listAt) - listAt).find("09ACME") !=
                        String::npos;
        const bool posted = second.Output.find("POSTED 09ACME") != String::npos;
        const bool stands = DClientDataBase->HasClientTables("09ACME");
        String fault;
        if (stands) {
            fault = ClientWhole(Program() + "09ACME/");
            if (fault.empty() && PickListIDs().find("09ACME") == String::npos)
                fault = "09ACME is whole but not listed";
            if (fault.empty() && posted && Dbfread(Program() + "09ACME/").at("TOTTRANS.DBF") != "1")
                fault = "the payment the second program posted in 09ACME is gone";
        } else if (posted) {
            fault = "09ACME, where the second program posted a payment, was removed";
        } else if (listed) {
            fault = "09ACME was listed to the second program, then removed";
        }
        table << n << "\t" << points[n - 1].Call << "\t" << points[n - 1].File << "\t"
              << (fault.empty() ? String(stands ? "09ACME stands" : "no 09ACME") +
                                          (listed ? ", listed" : "") + (posted ? ", posted there" : "")
                                : "WRONG " + fault)
              << "\n";
        if (!fault.empty() && ++wrong <= 5)
            ADD_FAILURE() << "stopped at change " << n << " (" << points[n - 1].Call << " "
                          << points[n - 1].File << "): " << fault << "\n"
                          << second.Output;
    }
    const String folder = TOTAMUND_ARTIFACT_DIR "/stopped/";
    ForceDirectories(folder);
    std::ofstream(folder + "yearend-second-program.txt") << table.str();
    EXPECT_EQ(wrong, 0) << table.str();
}

// A new client stopped or failed at each change of its making is, after the next
// start, whole and listed or not there at all, and its ID can be made again; a
// client that stands is never said not made, nor one that is not said made.
TEST_F(StoppedOperationTest, ANewClientIsWholeAndListedOrNotThere)
{
    MakeBase();
    EveryPoint("newclient", {"newclient", "09NEW"}, false,
               [this](const std::vector<String>& Messages, String& Outcome) -> String {
                   const String list = PickListIDs();
                   if (list.rfind("WRONG", 0) == 0)
                       return "the pick list: " + list;
                   if (DClientDataBase->HasClientTables("09NEW")) {
                       if (String wrong = ClientWhole(Program() + "09NEW/"); !wrong.empty())
                           return "09NEW is there but not whole: " + wrong;
                       if (list.find("09NEW") == String::npos)
                           return "09NEW is whole but not listed";
                       if (AnyStartsWith(Messages, "could not be made") ||
                           AnyStartsWith(Messages, "Nothing of it"))
                           return "09NEW stands, but the user was told it was not made";
                       Outcome = "new client whole, listed";
                   } else {
                       if (list.find("09NEW") != String::npos)
                           return "09NEW is listed but not there";
                       if (!LastKilled && !AnyStartsWith(Messages, "could not be"))
                           return "not made, and not told so";
                       if (AnyStartsWith(Messages, "was made"))
                           return "not there, but the user was told it was made";
                       Run({"newclient", "09NEW"}, "");
                       if (!DClientDataBase->HasClientTables("09NEW") || PickListIDs() != "08ACME 09NEW")
                           return "09NEW cannot be made again: " + PickListIDs();
                       Outcome = "no new client, made again";
                   }
                   if (!Messages.empty())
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

// A first start leaves an empty pick list with its tags. The settings written at
// its end among its changes: a failed write of theirs says what failed and that
// the settings saved before stay.
class FirstStartTest : public StoppedOperationTest {
protected:
    void EveryPointOfAFirstStart(const String& Name)
    {
        EveryPoint(Name, {"start"}, true,
                   [this](const std::vector<String>& Messages, String& Outcome) -> String {
                       const String list = PickListIDs();
                       if (list != "")
                           return "the pick list: " + list;
                       for (const String& message : Messages)
                           if (message.find("TOTUSER.USR") != String::npos &&
                               (message.find("The settings could not be saved") == String::npos ||
                                message.find("Input/output error") == String::npos))
                               return "the settings' failure told as: " + message;
                       Outcome = Messages.empty() ? "empty list with its tags" : "told: " + Messages.back();
                       return "";
                   });
    }
};

TEST_F(FirstStartTest, AFirstStartLeavesAPickListWithItsTags) { EveryPointOfAFirstStart("firststart"); }

// On a file system that cannot make unnamed files (a network share), the start's
// write test names its file: stopped or failed anywhere, nothing of it is left
// after the next start.
TEST_F(FirstStartTest, AFirstStartWithoutUnnamedFilesLeavesNoWriteTestBehind)
{
    Environment = " FAULT_NO_TMPFILE=1";
    const std::vector<TPoint> points = Points({"start"}, true);
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const TPoint& P) {
        return P.Call == "unlink" && P.File.rfind(".WRITABLE.TMP.", 0) == 0;
    })) << "the write test did not name a file";
    EveryPointOfAFirstStart("firststart-named-probe");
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

// A payment typed into the grid's editor, stopped or failed at each change: after
// the next start it is there or not, the totals those of the payments; one that
// was written is never said not to be (and not asked for again), one that was not
// is said so, and the engine's own words never reach the user.
TEST_F(StoppedOperationTest, APaymentTypedIsWrittenOrSaidNotToBe)
{
    MakeBase();
    EveryPoint("newpayment", {"newpayment", "R3", "12.34"}, false,
               [this](const std::vector<String>& Messages, String& Outcome) -> String {
                   const String payments = Dbfread(Program() + "08ACME/").at("TOTTRANS.DBF");
                   if (payments != "5" && payments != "6")
                       return "payments " + payments;
                   if (AnyStartsWith(Messages, "must be in Edit or Insert mode"))
                       return "the engine's words were shown";
                   const bool toldNotWritten =
                           AnyStartsWith(Messages, "MESSAGE Unable to write the record") ||
                           AnyStartsWith(Messages, "EXCEPTION Unable to write the record");
                   if (payments == "6" && toldNotWritten)
                       return "the payment was written, but the user was told it was not";
                   if (payments == "5" && !LastKilled && !toldNotWritten)
                       return "the payment was not written, and the user was not told";
                   Outcome = (payments == "6" ? "written" : "not written") +
                             (Messages.empty() ? String() : ", told: " + Messages.back());
                   return ClientWhole(Program() + "08ACME/");
               });
}

// A payment deleted from the grid, stopped or failed at each change: after the
// next start it is gone or still there, the totals those of the payments, a
// delete that failed said so, and a payment that is gone never said to stay or
// to have failed its delete.
TEST_F(StoppedOperationTest, APaymentDeletedIsGoneOrStaysAndAFailureIsSaid)
{
    MakeBase();
    EveryPoint(
            "delete", {"delete", "R1"}, false,
            [this](const std::vector<String>& Messages, String& Outcome) -> String {
                const String payments = Dbfread(Program() + "08ACME/").at("TOTTRANS.DBF");
                if (payments != "4" && payments != "5")
                    return "payments " + payments;
                const bool told = AnyStartsWith(Messages, "could not be deleted") ||
                                  AnyStartsWith(Messages, "could not be brought up to date");
                if (payments == "5" && !LastKilled && !AnyStartsWith(Messages, "could not be deleted"))
                    return "the payment stays, and the user was not told";
                // The engine's words may follow, as a reason, a message of the program's.
                const bool engineAlone = std::any_of(Messages.begin(), Messages.end(), [](const String& M) {
                    return M.rfind("MESSAGE Unable to", 0) == 0 || M.rfind("EXCEPTION Unable to", 0) == 0;
                });
                if (payments == "4" && (AnyStartsWith(Messages, "could not be deleted") ||
                                        AnyStartsWith(Messages, "stays as it was") || engineAlone))
                    return "the payment is gone, but the user was told: " + Messages.back();
                if (payments == "5" && AnyStartsWith(Messages, "was deleted"))
                    return "the payment stays, but the user was told it was deleted";
                Outcome = (payments == "4" ? "deleted" : "stays") +
                          (told ? ", told: " + Messages.back() : String());
                return ClientWhole(Program() + "08ACME/");
            });
}

// A recipient deleted with its payments, stopped or failed at each change: after
// the next start the recipient and its payments are both there or both gone,
// never the recipient without its payments, and what the user was told is what
// became of them.
TEST_F(StoppedOperationTest, ARecipientDeletedGoesWithItsPaymentsOrStaysWithThem)
{
    MakeBase();
    EveryPoint("deleterecipient", {"deleterecipient", "R1"}, false,
               [this](const std::vector<String>& Messages, String& Outcome) -> String {
                   const std::map<String, String> read = Dbfread(Program() + "08ACME/");
                   const String recipients = read.at("EMPLOYEE.DBF");
                   const String payments = read.at("TOTTRANS.DBF");
                   const bool gone = recipients == "2" && payments == "3";
                   const bool stays = recipients == "3" && payments == "5";
                   if (!gone && !stays)
                       return "recipients " + recipients + ", payments " + payments;
                   const bool toldKept = AnyStartsWith(Messages, "It stays, with its payments");
                   if (gone && toldKept)
                       return "R1 is gone, but the user was told it stays";
                   if (stays && AnyStartsWith(Messages, "was deleted, but its payments"))
                       return "R1 stays, but the user was told it was deleted";
                   if (stays && !LastKilled && !AnyStartsWith(Messages, "could not be deleted"))
                       return "R1 stays, and the user was not told";
                   Outcome = (gone ? "deleted" : "stays") +
                             (Messages.empty() ? String() : ", told: " + Messages.back());
                   return ClientWhole(Program() + "08ACME/");
               });
}

// Two programs make the same new client at once, again and again: one of them
// makes it, the other is refused, and the client made stands whole and listed,
// never taken away by the other's giving up.
TEST_F(StoppedOperationTest, TwoMakingsOfOneIDAtOnceNeverRemoveAFinishedClient)
{
    MakeBase();
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        Reset(false);
        FILE* first = ::popen(Command({"newclient", "09NEW"}, "", "").c_str(), "r");
        FILE* second = ::popen(Command({"newclient", "09NEW"}, "", "").c_str(), "r");
        String output;
        int started = 0;
        for (FILE* pipe : {first, second}) {
            char buffer[4096];
            while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
                output.append(buffer, n);
            // Two starts at the same moment may meet in the start's lock test,
            // which stops one of them (exit 3) before it makes anything.
            const int status = ::pclose(pipe);
            EXPECT_TRUE(status == 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 3)) << output;
            started += status == 0 ? 1 : 0;
        }
        WaitForHoldsToGo();
        if (started == 0)
            continue;
        Run({"start"}, "");
        ASSERT_TRUE(DClientDataBase->HasClientTables("09NEW")) << "09NEW was removed:\n" << output;
        EXPECT_EQ(ClientWhole(Program() + "09NEW/"), "");
        EXPECT_EQ(PickListIDs(), "08ACME 09NEW");
        EXPECT_THAT(LeftOver(), ::testing::IsEmpty());
        const std::vector<String> messages = MessagesOf(output);
        EXPECT_LE(std::count(messages.begin(), messages.end(),
                             "MESSAGE That client ID is already in use.  Create was aborted."),
                  1)
                << output;
    }
}

// A Restore into an ID another program is making at that moment: the restored
// client stands whole and listed, and the making, let go on or killed, takes
// nothing of it away.
TEST_F(StoppedOperationTest, ARestoreIntoAnIDBeingMadeStands)
{
    MakeBase();
    fs::copy(Base() + "/bak/08ACME", Base() + "/bak/09NEW");
    const std::vector<TPoint> points = Points({"newclient", "09NEW"}, false);
    const auto placing = std::find_if(points.begin(), points.end(), [](const TPoint& P) {
        return P.Call == "renameat2" && P.File.rfind(".09NEW.", 0) == 0 && P.File.find('/') == String::npos;
    });
    ASSERT_NE(placing, points.end()) << "the new client never takes its name";
    const size_t at = static_cast<size_t>(placing - points.begin()) + 1;
    for (const bool goesOn : {true, false}) {
        SCOPED_TRACE(goesOn ? "the making goes on" : "the making is killed");
        Reset(false);
        const pid_t making = Stopped({"newclient", "09NEW"}, at);
        const TRun restore = Run({"restore", Program() + "bak/09NEW/"}, "", "", true);
        EXPECT_TRUE(AnyStartsWith(MessagesOf(restore.Output), "Restoration for 09NEW complete"))
                << restore.Output;
        if (goesOn) {
            ::kill(making, SIGCONT);
            int status = 0;
            ::waitpid(making, &status, 0);
            WaitForHoldsToGo();
        } else {
            Kill(making);
        }
        Run({"start"}, "");
        EXPECT_EQ(TableBytes(Program() + "09NEW/"), Earlier);
        EXPECT_EQ(ClientWhole(Program() + "09NEW/"), "");
        EXPECT_EQ(PickListIDs(), "08ACME 09NEW");
        EXPECT_THAT(LeftOver(), ::testing::IsEmpty());
    }
}

// A start where asking whether a file is locked fails (ENOLCK, a lock service
// that does not answer), with files named like an earlier build's markers in the
// client: nothing of the client is removed, and it opens as it is.
TEST_F(StoppedOperationTest, AStartWhoseLocksCannotBeAskedRemovesNothing)
{
    MakeBase();
    for (const char* marker : {"YEAREND.PND", "NEWCLIENT.PND", "yearend.pnd"}) {
        SCOPED_TRACE(marker);
        Reset(false);
        std::ofstream(Program() + "08ACME/" + marker) << "";
        Environment = " FAULT_NO_LOCK_QUERY=1";
        const TRun start = Run({"post", "R3", "1.00"}, "");
        Environment.clear();
        EXPECT_EQ(ClientWhole(Program() + "08ACME/"), "") << start.Output;
        EXPECT_EQ(PickListIDs(), "08ACME");
        EXPECT_TRUE(FileExists(Program() + "08ACME/" + marker));
        const String payments = Dbfread(Program() + "08ACME/").at("TOTTRANS.DBF");
        EXPECT_TRUE(payments == "5" || payments == "6") << payments << "\n" << start.Output;
    }
}

}  // namespace

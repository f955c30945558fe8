// The differential run's reading statements from three processes at once over
// one set of tables. Each statement opens its tables shared, as the program's
// statements do, while the other processes open, read and close the same
// tables: none is refused, and each process answers every statement as one
// process alone does.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/streams.h"
#include "tables/enginelibrary.h"
#include "tests/sql/sqldifferential.h"
#include "tests/support/tablefixture.h"
#include "tests/support/tempdir.h"

extern char** environ;

namespace {

constexpr unsigned TablesSeed = 20261211, StatementsSeed = 20261214;
constexpr int EmployeeRows = 90, TransactionRows = 1000;
constexpr int Processes = 3;
#ifdef __SANITIZE_ADDRESS__
constexpr int Statements = 60;
#else
constexpr int Statements = 250;
#endif
// Set for the processes the test starts: the tables' directory, and the file
// their answers go to.
constexpr const char* TablesVariable = "LOCALSQL_SHARED_TABLES";
constexpr const char* AnswersVariable = "LOCALSQL_SHARED_ANSWERS";

sqldifferential::TEngineAccess Engine() { return {&Xbe(), XbeLastErrorText, XbeCollect}; }

// The generator's statements that only read, the same in every process.
std::vector<sqldifferential::TStatementCase> ReadingStatements()
{
    sqldifferential::TGenerator generator(StatementsSeed);
    const std::vector<int> rowCounts = {EmployeeRows, TransactionRows, TransactionRows / 4};
    std::vector<sqldifferential::TStatementCase> reading;
    while (int(reading.size()) < Statements)
        if (sqldifferential::TStatementCase c = generator.Next(rowCounts); !c.Writes)
            reading.push_back(std::move(c));
    return reading;
}

// Each statement's answer over the tables in Dir: "done" and a hash of its
// rows (their images and their memos), or "failed" and the reason.
std::vector<std::string> Answers(const std::string& Dir)
{
    std::vector<localsql::TTableRef> refs;
    for (const sqldifferential::TShape* shape : sqldifferential::Shapes)
        refs.push_back({String(shape->Name) + ".DBF", shape->Alias, 2, {}});
    localsql::TSettings settings;
    settings.HideDeleted = true;
    std::vector<std::string> answers;
    for (const sqldifferential::TStatementCase& c : ReadingStatements()) {
        localsql::TParams params;
        for (const auto& [name, value] : c.Params)
            params.emplace_back(name, value);
        String message;
        auto statement = localsql::TStatement::Prepare(Engine(), Dir, refs, settings, params, message);
        if (!statement || statement->Open(Utf8ToCp1252(c.Sql), message) != 0) {
            std::string reason = Cp1252ToUtf8(message);
            std::replace(reason.begin(), reason.end(), '\n', ' ');
            answers.push_back("failed " + reason);
            continue;
        }
        TMemoryStream rows;
        statement->WriteRows(1, statement->RecordCount(), rows);
        for (int row = 1; row <= statement->RecordCount(); ++row)
            for (int column = 0; column < int(statement->Columns().size()); ++column)
                statement->WriteBlob(column, row, rows);
        const std::string bytes(reinterpret_cast<const char*>(rows.Memory()), size_t(rows.Size()));
        answers.push_back("done " + std::to_string(std::hash<std::string> {}(bytes)));
    }
    return answers;
}

class LocalSqlSharedTablesTest : public TableTest { };

// One of the three processes: answers the statements and writes the answers down.
TEST_F(LocalSqlSharedTablesTest, OneOfTheProcesses)
{
    const char* dir = std::getenv(TablesVariable);
    const char* answersPath = std::getenv(AnswersVariable);
    if (!dir || !answersPath)
        GTEST_SKIP() << "started by ThreeProcessesAtOnceAreNeverRefused";
    // Generous on a busy machine: another process's open or close may keep
    // the table's gate a while.
    Xbe().xb_SetLockTimeout(30);
    std::ofstream out(answersPath);
    for (const std::string& answer : Answers(dir))
        out << answer << "\n";
}

TEST_F(LocalSqlSharedTablesTest, ThreeProcessesAtOnceAreNeverRefused)
{
    if (std::getenv(TablesVariable))
        GTEST_SKIP() << "one of the processes";
    const TempDir scratch("localsql-shared", TempDir::MemoryBase());
    const std::string dir = scratch.Path();
    {
        sqldifferential::TDifferentialRun made(Engine(), dir, TablesSeed, EmployeeRows, TransactionRows);
    }
    // What one process alone answers.
    const std::vector<std::string> alone = Answers(dir);

    std::vector<pid_t> processes;
    for (int p = 0; p < Processes; ++p) {
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable)
            environment.emplace_back(*variable);
        environment.push_back(std::string(TablesVariable) + "=" + dir);
        environment.push_back(std::string(AnswersVariable) + "=" + dir + "answers" + std::to_string(p));
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe", filter = "--gtest_filter=*.OneOfTheProcesses";
        char* argv[] = {program.data(), filter.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        processes.push_back(pid);
    }
    for (pid_t pid : processes) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int refused = 0;
    for (int p = 0; p < Processes; ++p) {
        std::ifstream in(dir + "answers" + std::to_string(p));
        std::vector<std::string> answers;
        for (std::string line; std::getline(in, line);) {
            refused += line.find("in use") != std::string::npos;
            answers.push_back(line);
        }
        ASSERT_EQ(answers.size(), alone.size()) << "process " << p;
        for (size_t i = 0; i < alone.size(); ++i)
            EXPECT_EQ(answers[i], alone[i]) << "process " << p << ", statement " << i + 1;
    }
    EXPECT_EQ(refused, 0);
}

}  // namespace

// Seeks, record reads and record writes on a table of N records, through the
// engine directly and through the database server connection over loopback
// to the test server, which answers from the same engine. The counters give
// requests per second; the difference is the price of the protocol.

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/benchsupport.h"
#include "remote/drconn.h"
#include "tables/drodset.h"
#include "tables/enginelibrary.h"
#include "tests/support/testserver.h"

namespace {

const std::string& Scratch()
{
    // Built on the first call, so every table file and every test server in the run shares this
    // one directory.
    static const std::string dir = ScratchDir("remote-bench");
    return dir;
}

std::string Key(int i)
{
    char key[16];
    // The "%07d" format always yields eight characters, matching the 8-character ID field: 42
    // gives "K0000042". The keys then sort as the numbers do up to 9,999,999.
    std::snprintf(key, sizeof key, "K%07d", i);
    return key;
}

// ACCOUNTS<n>.DBF with n records and a tag on ID, made once per size.
std::string Table(int n)
{
    const std::string name = "ACCOUNTS" + std::to_string(n) + ".DBF";
    // This is per process, so a fresh run rebuilds each size it uses. Looking up an unseen n
    // inserts false, which sends it through the build below.
    static std::map<int, bool> made;
    if (!made[n]) {
        LoadDLL();
        const std::string path = Scratch() + name;
        // The new table is selected so the field, append and put calls that follow go to it.
        XBE_CALL(xb_Select, XBE_CALL(xb_CreateNew, path.c_str(), "MAKING", 2, 3));
        XBE_CALL(xb_CreateField, "ID", "C", 8, 0);
        XBE_CALL(xb_CreateField, "NAME", "C", 40, 0);
        XBE_CALL(xb_CreateField, "AMOUNT", "N", 10, 2);
        XBE_CALL(xb_CreateExec);
        for (int i = 1; i <= n; ++i) {
            XBE_CALL(xb_AppendBlank);
            // The leading space is the DBF deletion flag, followed by ID (8), NAME (40) and AMOUNT
            // (10). That makes 59 bytes in all: for i = 3 it is " K0000003", forty x's, then "
            // 100.25".
            const std::string image = " " + Key(i) + std::string(40, 'x') + "    100.25";
            XBE_CALL(xb_PutRecord, image.c_str());
        }
        // The tag is built after all records exist. It is the table's only tag, which the roads
        // select as order 1.
        XBE_CALL(xb_IndexTag, nullptr, "ID", "ID", 0, 0, nullptr);
        XBE_CALL(xb_Close);
        made[n] = true;
    }
    return name;
}

// The two roads to one table: the engine, or a connection to the test server.
struct Road {
    // Deleting through std::unique_ptr<Road> runs the derived destructor, which closes the table.
    virtual ~Road() = default;
    virtual bool Seek(const std::string& Key) = 0;
    virtual void Go(int RecNo) = 0;
    virtual void Get(char* Buffer) = 0;
    virtual void Put(const char* Buffer) = 0;
    virtual int RecordSize() = 0;
};

struct LocalRoad : Road {
    explicit LocalRoad(const std::string& Name)
    {
        XBE_CALL(xb_Select, XBE_CALL(xb_Use, (Scratch() + Name).c_str(), "LOCAL", 2, 2));
        // Switches to the ID tag so Seek looks up keys rather than record numbers.
        XBE_CALL(xb_SetOrder, 1);
    }
    ~LocalRoad() override { XBE_CALL(xb_Close); }
    bool Seek(const std::string& Key) override { return XBE_CALL(xb_Seek, Key.c_str()); }
    void Go(int RecNo) override { XBE_CALL(xb_Go, RecNo); }
    void Get(char* Buffer) override { XBE_CALL(xb_GetRecord, Buffer); }
    void Put(const char* Buffer) override { XBE_CALL(xb_PutRecord, Buffer); }
    int RecordSize() override { return XBE_CALL(xb_RecSize); }
};

struct ServerRoad : Road {
    // Server is initialized before Connection because it is declared first, so Port() is ready
    // here.
    explicit ServerRoad(const std::string& Name) : Server(Scratch()), Connection(nullptr)
    {
        Connection.SetPort(Server.Port());
        Connection.SetActive(true);
        // No database name: the table lies in the directory the server serves.
        Connection.ap_Select(Connection.ap_Use(Name.c_str(), "", 2, 2));
        Connection.ap_SetOrder(1);
    }
    ~ServerRoad() override { Connection.ap_Close(); }
    bool Seek(const std::string& Key) override { return Connection.ap_Seek(Key.c_str()); }
    void Go(int RecNo) override { Connection.ap_Go(RecNo); }
    void Get(char* Buffer) override { Connection.ap_GetRecord(Buffer); }
    void Put(const char* Buffer) override { Connection.ap_PutRecord(Buffer); }
    int RecordSize() override { return Connection.ap_RecSize(); }
    // Members are destroyed in reverse order, so after ap_Close the connection goes down before
    // the server stops.
    TTestServer Server;
    TDaroruServerConnection Connection;
};

std::unique_ptr<Road> Open(bool Server, int N)
{
    // The table file is made before either road opens it, so the server finds it in the directory
    // it serves.
    const std::string name = Table(N);
    if (Server)
        return std::make_unique<ServerRoad>(name);
    return std::make_unique<LocalRoad>(name);
}

void ReportRate(benchmark::State& state)
{
    // With the value 1, the rate equals iterations divided by elapsed seconds: 20,000 passes in
    // 0.5 s give 40,000 requests per second.
    state.counters["requests_per_second"] =
            benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

template<bool Server> void SeekKey(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto road = Open(Server, n);
    // A fixed seed means local and server runs visit the same sequence of keys.
    std::mt19937 random(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(road->Seek(Key(1 + int(random() % n))));
    ReportRate(state);
}

template<bool Server> void GetRecord(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto road = Open(Server, n);
    // Sized from the table's record length so that Get has room for a whole record, 59 bytes here.
    std::string buffer(size_t(road->RecordSize()), ' ');
    std::mt19937 random(7);
    for (auto _ : state) {
        road->Go(1 + int(random() % n));
        road->Get(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    ReportRate(state);
}

template<bool Server> void PutRecord(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto road = Open(Server, n);
    std::string buffer(size_t(road->RecordSize()), ' ');
    std::mt19937 random(7);
    for (auto _ : state) {
        const int recno = 1 + int(random() % n);
        road->Go(recno);
        road->Get(buffer.data());
        // The record just read is written back unchanged, so each pass costs a write while the
        // table's contents stay the same across runs.
        road->Put(buffer.data());
    }
    ReportRate(state);
}

// A table walked from the first record to the end as a program reads it,
// through the table layer on the engine or over the connection.
template<bool Server> void Walk(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string name = Table(n);
    // Left empty in local mode. Declared before the table, so the table is destroyed first.
    std::unique_ptr<TTestServer> server;
    std::unique_ptr<TDaroruServerConnection> connection;
    TDaroruTable table(nullptr);
    table.SetDatabaseName(Scratch());
    table.SetTableName(name);
    if (Server) {
        server = std::make_unique<TTestServer>(Scratch());
        connection = std::make_unique<TDaroruServerConnection>(nullptr);
        connection->SetPort(server->Port());
        connection->SetActive(true);
        table.SetDaroruConnection(connection.get());
        table.SetAccessMethod(amServer);
    }
    table.Open();
    for (auto _ : state) {
        int rows = 0;
        // Every pass walks the whole table again from First.
        for (table.First(); !table.Eof(); table.Next())
            ++rows;
        // A short walk marks the run as failed instead of reporting a rate for fewer records.
        if (rows != n)
            state.SkipWithError("the walk missed records");
    }
    // Counts n records per pass: 20 walks of 10,000 records in 2 s give 100,000 records per
    // second.
    state.counters["records_per_second"] =
            benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
    table.Close();
}

}  // namespace

BENCHMARK(Walk<false>)->Name("Local/Walk")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Walk<true>)->Name("Server/Walk")->Arg(10000)->Unit(benchmark::kMillisecond);
// Each size builds its table once; the matching local and server benchmarks then share it.
BENCHMARK(SeekKey<false>)->Name("Local/Seek")->Arg(1000)->Arg(10000);
BENCHMARK(SeekKey<true>)->Name("Server/Seek")->Arg(1000)->Arg(10000);
BENCHMARK(GetRecord<false>)->Name("Local/GoAndGetRecord")->Arg(1000)->Arg(10000);
BENCHMARK(GetRecord<true>)->Name("Server/GoAndGetRecord")->Arg(1000)->Arg(10000);
BENCHMARK(PutRecord<false>)->Name("Local/GoGetAndPutRecord")->Arg(1000)->Arg(10000);
BENCHMARK(PutRecord<true>)->Name("Server/GoGetAndPutRecord")->Arg(1000)->Arg(10000);

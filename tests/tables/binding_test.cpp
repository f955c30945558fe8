// Loading and binding the engine library, and the table's dispatch of engine
// calls, against the recording fake engine and the real library.

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "tables/drodset.h"
#include "tables/droerror.h"
#include "tables/enginelibrary.h"
#include "tests/support/fakeengine.h"

namespace {

using Calls = std::vector<std::string>;

// Each test runs on the fake engine, with load failures collected in Messages instead of being
// shown; TearDown puts back the default handler and the real engine so later tests start clean.
class BindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFakeEngine();
        // The handler captures this, so it must be cleared in TearDown before the fixture and its
        // Messages vector are destroyed.
        SetXbeLoadFailureHandler([this](const String& message) { Messages.push_back(message); });
    }
    void TearDown() override
    {
        SetXbeLoadFailureHandler(nullptr);
        UseRealEngine();
    }
    std::vector<String> Messages;
};

TEST_F(BindingTest, MissingLibraryShowsTheMessageAtEveryTryAndCallsNothing)
{
    // A failed load is not remembered: each LoadDLL tries again, giving two opens and two
    // messages; since nothing was loaded, UnloadDLL closes nothing.
    Fake().Loadable = false;
    LoadDLL();
    LoadDLL();
    EXPECT_EQ(Messages, (std::vector<String> {XbeLoadFailureText, XbeLoadFailureText}));
    EXPECT_STREQ(XbeLoadFailureText, "DARORU: Unable to load required XBE50.DLL");
    EXPECT_EQ(Fake().Opens, 2);
    EXPECT_FALSE(XbeLoaded());
    EXPECT_TRUE(Fake().Calls.empty());
    // An operation that needs the engine after the failed load ends with an error, not a crash.
    EXPECT_THROW(XBE_CALL(xb_GoTop), EDaroruError);
    UnloadDLL();
    EXPECT_EQ(Fake().Closes, 0);
}

TEST_F(BindingTest, FirstLoadMakesTheTwoSetUpCallsAndLaterLoadsNothing)
{
    // The two set-up calls are made only on the first successful load; a second LoadDLL neither
    // reopens the library nor repeats them.
    LoadDLL();
    ASSERT_TRUE(XbeLoaded());
    EXPECT_EQ(Fake().Calls, (Calls {"xb_SetStringType(1)", "xb_SysProp(1009,0)"}));
    LoadDLL();
    EXPECT_EQ(Fake().Opens, 1);
    EXPECT_EQ(Fake().Calls.size(), 2u);
    UnloadDLL();
    EXPECT_EQ(Fake().Closes, 1);
}

// Binding stops at the first missing export. Names bound before it work, names after it stay null
// and a call through them throws EDaroruError. The library still counts as loaded, so a later
// LoadDLL does not open it again.
TEST_F(BindingTest, MissingExportStopsBindingAndItsSlotIsNeverCalled)
{
    Fake().Missing = {"xb_Locate"};
    try {
        LoadDLL();
        FAIL() << "no assertion failure";
    } catch (const EAssertionFailed& e) {
        // rfind with position 0 is a starts-with test: it finds the prefix only at index 0.
        EXPECT_EQ(e.Message().rfind("Assertion failure", 0), 0u) << e.Message();
        EXPECT_NE(e.Message().find("xbe50"), String::npos) << e.Message();
        EXPECT_NE(e.Message().find("xb_Locate"), String::npos) << e.Message();
    }
    EXPECT_TRUE(XbeLoaded());
    XBE_CALL(xb_GoTop);  // bound before the missing name
    EXPECT_EQ(Fake().Calls, (Calls {"xb_GoTop()"}));
    EXPECT_THROW(XBE_CALL(xb_Locate, "X", 0, 0), EDaroruError);
    EXPECT_THROW(XBE_CALL(xb_Zap), EDaroruError);  // after it: never bound
    LoadDLL();
    EXPECT_EQ(Fake().Opens, 1);
}

TEST(RealEngineBinding, EveryListedFunctionIsExportedAndBound)
{
    UseRealEngine();
    LoadDLL();
    ASSERT_TRUE(XbeLoaded()) << XbeLibraryFileName();
// Each entry of the function list expands to its own null check, labelled with the export's name,
// so one missing export fails with that name.
#define XBE_FUNCTION(name, result, parameters, tier) EXPECT_NE(Xbe().xb_##name, nullptr) << "xb_" #name;
#include "platform/xbengine/xbe_functions.def"
#undef XBE_FUNCTION
}

class DispatchTest : public FakeEngineTest {
protected:
    TDaroruTable Table {nullptr};
};

TEST_F(DispatchTest, AnyNonZeroEngineTruthReadsAsTrue)
{
    // Positive, negative and zero results are all checked, so truth is tested as non-zero rather
    // than as equal to 1.
    const std::pair<long long, bool> cases[] = {{1, true}, {2, true}, {-5, true}, {-1, true}, {0, false}};
    for (auto [engine, expected] : cases) {
        Fake().Results["xb_Found"] = engine;
        EXPECT_EQ(Table.cs_Found(), expected) << engine;
    }
    // Counts pass through unchanged.
    Fake().Results["xb_RecCount"] = 2;
    EXPECT_EQ(Table.cs_RecCount(), 2);
}

TEST_F(DispatchTest, EngineReceivesTheArgumentsInOrder)
{
    Table.cs_Replace("AMOUNT", 1024, "12.5");
    Table.cs_Go(7);
    Table.cs_OrderPosSet(0.25);
    // The fake logs the value argument of xb_Replace as ptr, so only its presence and position are
    // checked, not the text.
    EXPECT_EQ(Fake().Calls, (Calls {"xb_Replace(\"AMOUNT\",1024,ptr)", "xb_Go(7)", "xb_OrderPosSet(0.25)"}));
}

// Reports itself connected and logs each Seek and Go it receives; Seek answers 3, a non-zero truth
// that cs_Seek must read as true.
class RecordingConnection : public TDaroruConnection {
public:
    using TDaroruConnection::TDaroruConnection;
    bool Connected() const override { return true; }
    XBBOOL ap_Seek(const char* key) override
    {
        Requests.push_back(String("Seek ") + key);
        return 3;
    }
    void ap_Go(XBLONG recno) override { Requests.push_back("Go " + std::to_string(recno)); }
    std::vector<String> Requests;
};

TEST_F(DispatchTest, ServerAccessSendsTheCallToTheConnectionInstead)
{
    RecordingConnection connection(nullptr);
    Table.SetAccessMethod(amServer);
    // Under server access, a call with no connection set throws before anything reaches the
    // engine.
    EXPECT_THROW(Table.cs_Go(1), EDaroruError);  // no connection yet
    Table.SetDaroruConnection(&connection);
    Table.cs_Go(4);
    EXPECT_TRUE(Table.cs_Seek("AB"));
    EXPECT_EQ(connection.Requests, (std::vector<String> {"Go 4", "Seek AB"}));
    EXPECT_TRUE(Fake().Calls.empty());
    // The table is detached before the local connection goes out of scope, so it holds no pointer
    // to a destroyed object.
    Table.SetDaroruConnection(nullptr);
}

TEST_F(DispatchTest, ServerOpenNeedsAConnectedConnection)
{
    // Open under server access checks two things in order: first that a connection is set, then
    // that it is connected; either failure leaves the table inactive.
    Table.SetTableName("CLIENT");
    Table.SetAccessMethod(amServer);
    try {
        Table.Open();
        FAIL();
    } catch (const EDaroruError& e) {
        EXPECT_EQ(e.Message(), "No DaroruConnection specified");
    }
    // A plain TDaroruConnection, unlike RecordingConnection, reports itself not connected.
    TDaroruConnection idle(nullptr);
    Table.SetDaroruConnection(&idle);
    try {
        Table.Open();
        FAIL();
    } catch (const EDaroruError& e) {
        EXPECT_EQ(e.Message(), "Not connected");
    }
    EXPECT_FALSE(Table.Active());
    Table.SetDaroruConnection(nullptr);
}

}  // namespace

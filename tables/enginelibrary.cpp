/*
 * Holds one process-wide record of the engine library: a replaceable loader, the directory it is
 * looked up in, a failure handler, the open handle and the table of bound function pointers.
 * LoadDLL opens the file named by XbeLibraryFileName, binds each function listed in
 * xbe_functions.def under its "xb_" name, looks up three extension exports, then sets the string
 * type and a system property through the bound table. UnloadDLL closes the handle and empties the
 * slots, so the next LoadDLL starts over. A separate state binds the local SQL library from a
 * table handed in by SetSqlLibrary instead of from a file.
 */
#include "tables/enginelibrary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/dynlib.h"
#include "platform/rtl/fileops.h"
#include "platform/xbengine/xbe50.h"
#include "tables/droerror.h"

namespace {

struct TXbeState {
    TXbeFunctions Functions;
    // Extension exports: LoadDLL stores whatever Symbol returns, null included, and XbeLastError,
    // XbeLastErrorText and XbeCollect each handle a null slot.
    const char* (*LastErrorText)(void) = nullptr;
    int32_t (*LastError)(void) = nullptr;
    XBLONG (*Collect)(XBLONG, XBBOOL, XBLONG*, char*) = nullptr;
    bool Loaded = false;
    void* Handle = nullptr;
    // LoadDLL opens, looks up and closes through whatever loader is here when it runs, so
    // SetXbeLoader takes effect only for a later load.
    TXbeLoader Loader = SystemXbeLoader();
    String Dir;
    // Tells an unset directory from a set one; until it is set XbeLibraryFileName falls back to
    // ProgramDir().
    bool DirSet = false;
    TXbeLoadFailure OnFailure;

    // The library stays loaded for the whole process once bound.
    ~TXbeState()
    {
        if (Loaded && Handle && Loader.Close)
            Loader.Close(Handle);
    }
};

TXbeState& State()
{
    // A function-local static, built on first use and destroyed at process end, which runs the
    // destructor above.
    static TXbeState state;
    return state;
}

void DefaultLoadFailure(const String& Message)
{
    std::fprintf(stderr, "%s\n", Message.c_str());
    // Ends the process, so the return after the handler in LoadDLL and LoadSQLDLL is reached only
    // with a handler that returns.
    std::exit(EXIT_FAILURE);
}

// Stores the named export into its slot; an export that is missing stops the
// binding with an assertion failure.
template<class F> void Bind(TXbeState& s, F& Slot, const char* Name, int Line)
{
    void* address = s.Loader.Symbol(s.Handle, Name);
    if (!address)
        throw EAssertionFailed(String("Assertion failure: ") + Name + " is not exported by " +
                               XbeLibraryFileName() + " (xbe50, line " + std::to_string(Line) + ")");
    // Copies the address bits into the function-pointer slot, which converts from void* without a
    // cast.
    std::memcpy(&Slot, &address, sizeof address);
}

}  // namespace

TXbeLoader SystemXbeLoader()
{
    TXbeLoader loader;
    loader.Open = DynLibOpen;
    loader.Symbol = DynLibSymbol;
    loader.Close = DynLibClose;
    return loader;
}

void SetXbeLoader(const TXbeLoader& Loader) { State().Loader = Loader; }

void SetXbeLibraryDir(const String& Dir)
{
    // Normalized and given a trailing delimiter so the file name can be appended directly.
    State().Dir = IncludeTrailingPathDelimiter(NormalizePath(Dir));
    State().DirSet = true;
}

String XbeLibraryFileName() { return (State().DirSet ? State().Dir : ProgramDir()) + "libxbe50.so"; }

void SetXbeLoadFailureHandler(TXbeLoadFailure Handler) { State().OnFailure = std::move(Handler); }

bool XbeLoaded() { return State().Loaded; }

const TXbeFunctions& Xbe() { return State().Functions; }

void LoadDLL()
{
    TXbeState& s = State();
    // Once loaded, further calls do nothing.
    if (s.Loaded)
        return;
    s.Handle = s.Loader.Open(XbeLibraryFileName());
    if (!s.Handle) {
        (s.OnFailure ? s.OnFailure : DefaultLoadFailure)(XbeLoadFailureText);
        return;
    }
    s.Loaded = true;
// Each XBE_FUNCTION entry of the .def expands to one Bind; __LINE__ expands where the entry
// stands, so a failure message names the line of the .def.
#define XBE_FUNCTION(name, result, parameters, tier) Bind(s, s.Functions.xb_##name, "xb_" #name, __LINE__);
#include "platform/xbengine/xbe_functions.def"
#undef XBE_FUNCTION
    // These three are looked up without Bind, so a missing one leaves its slot null instead of
    // failing the load.
    void* text = s.Loader.Symbol(s.Handle, "xbx_LastErrorText");
    std::memcpy(&s.LastErrorText, &text, sizeof text);
    void* code = s.Loader.Symbol(s.Handle, "xbx_LastError");
    std::memcpy(&s.LastError, &code, sizeof code);
    void* collect = s.Loader.Symbol(s.Handle, "xbx_Collect");
    std::memcpy(&s.Collect, &collect, sizeof collect);
    // Called through XBE_CALL, so a slot left empty raises EDaroruError naming it.
    XBE_CALL(xb_SetStringType, 1);
    XBE_CALL(xb_SysProp, XBE_PROP_SET_OPTIMISTIC_BUFFER, 0);
}

void UnloadDLL()
{
    TXbeState& s = State();
    if (s.Loaded && s.Handle && s.Loader.Close)
        s.Loader.Close(s.Handle);
    s.Handle = nullptr;
    s.Loaded = false;
    // Replaces the table with a fresh default one, so calls through XBE_CALL after unloading find
    // empty slots.
    s.Functions = TXbeFunctions();
    s.LastErrorText = nullptr;
    s.LastError = nullptr;
    s.Collect = nullptr;
}

void XbeNotBound(const char* Name)
{
    throw EDaroruError(String("The engine function ") + Name + " is not bound");
}

int XbeLastError()
{
    const TXbeState& s = State();
    // 0 while the extension export is absent.
    return s.LastError ? int(s.LastError()) : 0;
}

XBLONG XbeCollect(XBLONG Max, XBBOOL Forward, XBLONG* RecNos, char* Images)
{
    // XbeCall raises EDaroruError when xbx_Collect was not exported.
    return XbeCall(State().Collect, "xbx_Collect", Max, Forward, RecNos, Images);
}

String XbeLastErrorText()
{
    const TXbeState& s = State();
    if (!s.LastErrorText)
        return String();
    const char* text = s.LastErrorText();
    // A null text from the engine also gives an empty string.
    return text ? String(text) : String();
}

// ---- The local SQL library

namespace {

struct TSqlState {
    // The provider's table, set by SetSqlLibrary and not owned here; Functions is the bound copy.
    const TSqlFunctions* Library = nullptr;
    TSqlFunctions Functions;
    bool Loaded = false;
    TXbeLoadFailure OnFailure;
};

TSqlState& SqlState()
{
    static TSqlState state;
    return state;
}

template<class F> void BindSql(F& Slot, F Function, const char* Name)
{
    // A null entry stops binding with EAssertionFailed; since LoadSQLDLL binds into a local, the
    // stored functions and Loaded stay as they were.
    if (!Function)
        throw EAssertionFailed(String("Assertion failure: ") + Name + " is not exported by XBESQL51.DLL");
    Slot = Function;
}

}  // namespace

void SetSqlLibrary(const TSqlFunctions* Library) { SqlState().Library = Library; }

void SetSqlLoadFailureHandler(TXbeLoadFailure Handler) { SqlState().OnFailure = std::move(Handler); }

bool SqlLoaded() { return SqlState().Loaded; }

void UnloadSQLDLL()
{
    SqlState().Functions = TSqlFunctions();
    SqlState().Loaded = false;
}

const TSqlFunctions& SqlFunctions() { return SqlState().Functions; }

bool LoadSQLDLL()
{
    TSqlState& s = SqlState();
    if (s.Loaded)
        return true;
    // No provider table: the handler gets the message and the functions stay empty.
    if (!s.Library) {
        (s.OnFailure ? s.OnFailure : DefaultLoadFailure)(SqlLoadFailureText);
        return false;
    }
    // Bound into a local and copied in only after all nine succeed, so a partly bound table is
    // never stored.
    TSqlFunctions bound;
#define SQL_BIND(name) BindSql(bound.name, s.Library->name, #name)
    SQL_BIND(dll_sql_Prepare);
    SQL_BIND(dll_sql_OpenSQL);
    SQL_BIND(dll_sql_GetStructure);
    SQL_BIND(dll_sql_GetRecord);
    SQL_BIND(dll_sql_ExecSQL);
    SQL_BIND(dll_sql_CloseSQL);
    SQL_BIND(dll_sql_ReadBlobData);
    SQL_BIND(dll_sql_RecCount);
    SQL_BIND(dll_sql_Refresh);
#undef SQL_BIND
    s.Functions = bound;
    s.Loaded = true;
    return true;
}

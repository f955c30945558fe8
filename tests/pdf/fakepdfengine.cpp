// A PDF engine library that records every call the component makes, for the
// component's protocol tests. Built without PXPDF_XPOS as well, as a library
// that is not compatible.

#include <cstdio>
#include <string>

#include "platform/pdf/pxpdfapi.h"

// Each function is exported with C linkage and default visibility, so it keeps its plain,
// unmangled name in the library even when the build hides symbols by default.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Holds one line per call, in the order the calls came; FakeEngineLog hands it out and
// FakeEngineReset empties it.
std::string Log;
int FailingAction = 0;  // an action that returns 1

void Note(const std::string& Line) { Log += Line + "\n"; }

// Reads a length-prefixed name: the first byte is the count and the characters follow, so the
// bytes 3 'a' 'b' 'c' give "abc".
std::string NameOf(const uint8_t* Field)
{
    return std::string(reinterpret_cast<const char*>(Field) + 1, Field[0]);
}

}  // namespace

FAKE_EXPORT const char* FakeEngineLog() { return Log.c_str(); }

FAKE_EXPORT void FakeEngineReset(int Failing)
{
    Log.clear();
    FailingAction = Failing;
}

// Logs the four numbers it was given and returns the same nonzero handle every time;
// PXPDF_Finalize logs the handle it gets back.
FAKE_EXPORT intptr_t PXPDF_Initialize(int32_t a, int32_t b, int32_t c, int32_t d, TPXPDF_Callback, void*)
{
    Note("Initialize " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
         std::to_string(d));
    return 7;
}

FAKE_EXPORT void PXPDF_Finalize(intptr_t Handle) { Note("Finalize " + std::to_string(Handle)); }

FAKE_EXPORT void PXPDF_SetIProp(intptr_t, int32_t Property, int32_t Value)
{
    Note("I" + std::to_string(Property) + "=" + std::to_string(Value));
}

FAKE_EXPORT void PXPDF_SetSProp(intptr_t, int32_t Property, const char* Value)
{
    Note("S" + std::to_string(Property) + "=" + Value);
}

// Reads Data as a file name, a TPXGraphicDef, a TPXPDF_Command or text, chosen by the action
// number, so a caller must pass the matching type; other actions log their number alone.
FAKE_EXPORT int64_t PXPDF_Action(intptr_t, int32_t Action, intptr_t Value, void* Data)
{
    std::string line = "Action " + std::to_string(Action);
    if (Action == PXPDF_BEGINDOC || Action == PXPDF_WRITEFILE)
        line += Data ? std::string(" ") + static_cast<const char*>(Data) : " -";
    if (Action == PXPDF_DRAWBITMAP) {
        const auto* g = static_cast<const TPXGraphicDef*>(Data);
        line += " " + std::to_string(g->X) + "," + std::to_string(g->Y) + " " + std::to_string(g->Width) +
                "x" + std::to_string(g->Height) + " kind " + std::to_string(g->Kind);
    }
    if (Action == PXPDF_DRAWMETAFILE || (Action >= PXPDF_LINKAREA && Action <= PXPDF_OUTLINE) ||
        Action == PXPDF_BEGINWATERMARK || Action == PXPDF_PLACEWATERMARK) {
        const auto* c = static_cast<const TPXPDF_Command*>(Data);
        line += " " + std::to_string(c->X) + "," + std::to_string(c->Y) + " " + std::to_string(c->Width) +
                "x" + std::to_string(c->Height) + " res " + std::to_string(c->ResolutionX) + "," +
                std::to_string(c->ResolutionY) + " '" + NameOf(c->Name) + "' '" + NameOf(c->Name2) + "' " +
                std::to_string(c->OutlineKind) + "/" + std::to_string(c->OutlineLevel);
    }
    if (Action == PXPDF_COMMAND)
        line += " " + std::to_string(Value) + " " + static_cast<const char*>(Data);
    Note(line);
    // The line is noted before the failure is returned, so a failing action still shows in the
    // log.
    if (Action == FailingAction)
        return 1;
    return Action == PXPDF_OUTLINE ? 3 : 0;
}

FAKE_EXPORT void PXPDF_StartPXTPage(intptr_t, int32_t, const TPXPDF_InitRec* Page)
{
    char value[16];
    // Eight upper-case hex digits, zero-padded, so a PageValue of 255 logs as 000000FF.
    std::snprintf(value, sizeof value, "%08X", Page->PageValue);
    Note("StartPXTPage " + std::to_string(Page->Width) + "x" + std::to_string(Page->Height) + " at " +
         std::to_string(Page->ResolutionX) + "x" + std::to_string(Page->ResolutionY) + " rot " +
         std::to_string(Page->Rotation) + " value " + value + " thumbs " +
         std::to_string(Page->CreateThumbnails));
}

#ifndef FAKE_INCOMPLETE
// Left out when FAKE_INCOMPLETE is defined, so that build lacks the symbol; its factor differs
// from PXPDF_YPOS's, so 10 comes back as 20 here and 30 there, which shows which conversion was
// used.
FAKE_EXPORT int32_t PXPDF_XPOS(intptr_t, int32_t Position) { return Position * 2; }
#endif

FAKE_EXPORT int32_t PXPDF_YPOS(intptr_t, int32_t Position) { return Position * 3; }

FAKE_EXPORT int32_t _PXPDF_PXTEXEC(intptr_t) { return 0; }

// The engine's entry points. None lets an exception out: a failure is a 0
// handle, a -1 or non-zero result, or an error message through the callback.

#include "platform/pdf/engine/pdfdocument.h"
#include "platform/pdf/engine/pdfreading.h"

// Gives the entry points C names and default visibility so the binding can find them by name, even
// in a build that hides other symbols.
#define PXPDF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A handle is the pointer value PXPDF_Initialize returned, cast back with no check; 0 stands for
// no document.
TPdfDocument* Document(intptr_t Handle) { return reinterpret_cast<TPdfDocument*>(Handle); }

}  // namespace

// The four leading integers are ignored. Any exception from allocation or construction becomes the
// 0 handle.
PXPDF_EXPORT intptr_t PXPDF_Initialize(int32_t, int32_t, int32_t, int32_t, TPXPDF_Callback Callback,
                                       void* Component)
{
    try {
        return reinterpret_cast<intptr_t>(new TPdfDocument(Callback, Component));
    } catch (...) {
        return 0;
    }
}

// Deleting a 0 handle does nothing. After this call the handle must not be passed to any entry
// point again.
PXPDF_EXPORT void PXPDF_Finalize(intptr_t Handle) { delete Document(Handle); }

PXPDF_EXPORT void PXPDF_SetIProp(intptr_t Handle, int32_t Property, int32_t Value)
{
    if (Handle)
        Document(Handle)->SetInteger(Property, Value);
}

PXPDF_EXPORT void PXPDF_SetSProp(intptr_t Handle, int32_t Property, const char* Value)
{
    try {
        if (Handle)
            Document(Handle)->SetText(Property, Value);
    } catch (...) {
    }
}

PXPDF_EXPORT int64_t PXPDF_Action(intptr_t Handle, int32_t Action, intptr_t Value, void* Data)
{
    try {
        return Handle ? Document(Handle)->Action(Action, Value, Data) : -1;
    } catch (...) {
        return -1;
    }
}

// The integer argument is ignored, and a null page record or a 0 handle makes the call do nothing.
PXPDF_EXPORT void PXPDF_StartPXTPage(intptr_t Handle, int32_t, const TPXPDF_InitRec* Page)
{
    try {
        if (Handle && Page)
            Document(Handle)->StartPage(*Page);
    } catch (...) {
    }
}

// Without a document, the position comes back unchanged; the same holds for PXPDF_YPOS.
PXPDF_EXPORT int32_t PXPDF_XPOS(intptr_t Handle, int32_t Position)
{
    return Handle ? Document(Handle)->XPos(Position) : Position;
}

PXPDF_EXPORT int32_t PXPDF_YPOS(intptr_t Handle, int32_t Position)
{
    return Handle ? Document(Handle)->YPos(Position) : Position;
}

// Takes the page record itself rather than a document handle. Target is passed on as given,
// possibly null; only a null Page gives -1 directly.
PXPDF_EXPORT int32_t PXPDF_ProcessPDF(void* Page, char* Text, int32_t Length, void* Target,
                                      int32_t Resolution)
{
    try {
        return Page ? ProcessReadPage(*static_cast<TPXPDF_ReadPage*>(Page), Text, Length,
                                      static_cast<TPXPDF_RenderTarget*>(Target), Resolution)
                    : -1;
    } catch (...) {
        return -1;
    }
}

// Kept for the binding, which requires it; it does nothing.
PXPDF_EXPORT int32_t _PXPDF_PXTEXEC(intptr_t) { return -1; }

/*
 * Loads the engine library once and binds each function from the shared X-macro list, plus five
 * xbx_ functions, by exported name; the same list also builds the name and tier table. Any load or
 * lookup failure prints to stderr and aborts, so Xbe() returns only a fully bound struct.
 */
#include "tests/xbengine/xbebinding.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

// Tier keeps only the first character of the tier token as written in the list.
const XbeName XbeNames[] = {
#define XBE_FUNCTION(name, result, parameters, tier) {"xb_" #name, #tier[0]},
#include "platform/xbengine/xbe_functions.def"
#undef XBE_FUNCTION
};
const int XbeNameCount = sizeof XbeNames / sizeof XbeNames[0];

namespace {

// F is the slot's function-pointer type; a null lookup counts as a missing export.
template<class F> void Bind(void* handle, F& slot, const char* name)
{
    slot = reinterpret_cast<F>(dlsym(handle, name));
    if (!slot) {
        std::fprintf(stderr, "libxbe50.so does not export %s\n", name);
        std::abort();
    }
}

}  // namespace

XbeBinding& Xbe()
{
    // The static is built on the first call only, and C++11 makes that initialization thread-safe.
    static XbeBinding binding = [] {
        XbeBinding b;
        b.Handle = dlopen(XBE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!b.Handle) {
            std::fprintf(stderr, "cannot load %s: %s\n", XBE_LIBRARY_PATH, dlerror());
            std::abort();
        }
#define XBE_FUNCTION(name, result, parameters, tier) Bind(b.Handle, b.xb_##name, "xb_" #name);
#include "platform/xbengine/xbe_functions.def"
#undef XBE_FUNCTION
        Bind(b.Handle, b.xbx_LastError, "xbx_LastError");
        Bind(b.Handle, b.xbx_LastErrorText, "xbx_LastErrorText");
        Bind(b.Handle, b.xbx_FileInUse, "xbx_FileInUse");
        Bind(b.Handle, b.xbx_SetCacheBudget, "xbx_SetCacheBudget");
        Bind(b.Handle, b.xbx_Collect, "xbx_Collect");
        return b;
    }();
    return binding;
}

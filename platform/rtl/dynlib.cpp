/*
 * Thin wrappers over dlopen, dlsym and dlclose. The file name passes ToSystemName first, and a
 * null handle makes the lookup return null and the close do nothing.
 */
#include "platform/rtl/dynlib.h"

#include "platform/rtl/filenames.h"

#include <dlfcn.h>

void* DynLibOpen(const String& FileName)
{
    return ::dlopen(ToSystemName(FileName).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DynLibSymbol(void* Handle, const char* Name) { return Handle ? ::dlsym(Handle, Name) : nullptr; }

void DynLibClose(void* Handle)
{
    if (Handle)
        ::dlclose(Handle);
}

/*
 * Keeps the process's one engine binding in a function-local static, made on first use; its
 * destructor unloads the library when the program exits. The free functions read and change that
 * binding. LoadPdfEngine opens the library and fills the entry points, and UnloadPdfEngine closes
 * it and resets them. The count of open documents blocks a change of library name.
 */
#include "platform/pdf/pxpdfbinding.h"

#include <cstring>

#include "platform/pdf/pxpdfr1.h"
#include "platform/rtl/dynlib.h"
#include "platform/rtl/fileops.h"

namespace {

struct TBinding {
    String Name = "libpxpdf10a.so";
    void* Module = nullptr;
    TPXPDFEngine Engine;
    bool Loaded = false;
    int DocumentsOpen = 0;
    intptr_t DrawingHandle = 0;

    ~TBinding() { UnloadPdfEngine(); }
};

TBinding& Binding()
{
    static TBinding binding;
    return binding;
}

// Copies the symbol's address bit for bit into the function-pointer slot instead of casting a data
// pointer to a function pointer. A missing symbol leaves the slot null and returns false.
template<class F> bool Bind(void* Module, F& Slot, const char* Name)
{
    void* address = DynLibSymbol(Module, Name);
    std::memcpy(&Slot, &address, sizeof address);
    return address != nullptr;
}

}  // namespace

const String& PdfEngineLibraryName() { return Binding().Name; }

void SetPdfEngineLibraryName(const String& Name)
{
    TBinding& binding = Binding();
    if (Name == binding.Name)
        return;
    // The library cannot be swapped while any document still holds a handle from the loaded one.
    if (binding.DocumentsOpen > 0)
        throw EPXPDFError("DLL is in use. Cannot unload it");
    UnloadPdfEngine();
    binding.Name = Name;
}

bool LoadPdfEngine(const String& Name)
{
    TBinding& binding = Binding();
    if (binding.Module)
        return true;
    // A name with no slash gets ProgramDir() put in front of it; a name with any slash is used as
    // given.
    const String path = Name.find('/') == String::npos ? ProgramDir() + Name : Name;
    binding.Module = DynLibOpen(path);
    if (!binding.Module)
        throw EPXPDFError("DLL \"" + Name + "\" was not found. PDF Export is not possible.");
    TPXPDFEngine& e = binding.Engine;
    // Uses & rather than &&, so every entry point is still bound after one is found missing.
    const bool complete = Bind(binding.Module, e.Initialize, "PXPDF_Initialize") &
                          Bind(binding.Module, e.Finalize, "PXPDF_Finalize") &
                          Bind(binding.Module, e.SetIProp, "PXPDF_SetIProp") &
                          Bind(binding.Module, e.SetSProp, "PXPDF_SetSProp") &
                          Bind(binding.Module, e.Action, "PXPDF_Action") &
                          Bind(binding.Module, e.StartPXTPage, "PXPDF_StartPXTPage") &
                          Bind(binding.Module, e.XPos, "PXPDF_XPOS") &
                          Bind(binding.Module, e.YPos, "PXPDF_YPOS") &
                          Bind(binding.Module, e.PXTExec, "_PXPDF_PXTEXEC");
    // ProcessPDF is optional. Its result does not count toward complete, and when it is missing
    // the slot stays null, which ReadPage checks.
    Bind(binding.Module, e.ProcessPDF, "PXPDF_ProcessPDF");
    if (!complete) {
        UnloadPdfEngine();
        throw EPXPDFError("DLL \"" + Name + "\" is not compatible. PDF Export is not possible.");
    }
    binding.Loaded = true;
    binding.DocumentsOpen = 0;
    return true;
}

void UnloadPdfEngine()
{
    TBinding& binding = Binding();
    if (binding.Module)
        DynLibClose(binding.Module);
    binding.Module = nullptr;
    // Resetting the slots means no pointer into the closed library is left.
    binding.Engine = TPXPDFEngine();
    binding.Loaded = false;
    binding.DocumentsOpen = 0;
}

bool PdfEngineLoaded() { return Binding().Loaded; }

const TPXPDFEngine& PdfEngine() { return Binding().Engine; }

int& PdfDocumentsOpen() { return Binding().DocumentsOpen; }

intptr_t& PdfDrawingHandle() { return Binding().DrawingHandle; }

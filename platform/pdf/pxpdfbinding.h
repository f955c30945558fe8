#pragma once
// The PDF engine library of the process, loaded by name at run time and bound
// through its ten entry points (pxpdfapi.h). One engine serves every export
// component; it stays loaded until the process ends or its name changes.

#include "platform/pdf/pxpdfapi.h"
#include "platform/rtl/types.h"

struct TPXPDFEngine {
    TPXPDF_Initialize Initialize = nullptr;
    TPXPDF_Finalize Finalize = nullptr;
    TPXPDF_SetIProp SetIProp = nullptr;
    TPXPDF_SetSProp SetSProp = nullptr;
    TPXPDF_Action Action = nullptr;
    TPXPDF_StartPXTPage StartPXTPage = nullptr;
    TPXPDF_XPOS XPos = nullptr;
    TPXPDF_YPOS YPos = nullptr;
    TPXPDF_ProcessPDF ProcessPDF = nullptr;  // may be missing
    TPXPDF_PXTEXEC PXTExec = nullptr;
};

// The library's file name, "libpxpdf10a.so" at first; a name without a directory
// is looked for in the program directory.
const String& PdfEngineLibraryName();
// Unloads the engine loaded under the old name; raises "DLL is in use. Cannot
// unload it" while a document is open.
void SetPdfEngineLibraryName(const String& Name);

// Loads and binds the library once; raises "DLL \"<name>\" was not found. PDF
// Export is not possible." when it cannot be loaded and "DLL \"<name>\" is not
// compatible. PDF Export is not possible." when an entry point other than
// PXPDF_ProcessPDF is missing (the library is unloaded again).
bool LoadPdfEngine(const String& Name);
void UnloadPdfEngine();
bool PdfEngineLoaded();
const TPXPDFEngine& PdfEngine();

// Documents open on the engine.
int& PdfDocumentsOpen();
// The document that drawing calls address while a page or watermark is open.
intptr_t& PdfDrawingHandle();

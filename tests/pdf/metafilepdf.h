#pragma once
// Metafiles drawn into a PDF by the PDF export component, as a program does.

#include <set>
#include <string>
#include <vector>

#include "platform/pdf/pxpdfr2.h"
#include "platform/vcl/graphics/metafile.h"

namespace pdfcheck {

// Metafiles of Letter size at 300 per inch, drawn on Letter pages of the component
// into a PDF; the messages it tells.
inline std::multiset<std::string> MetafilePdf(const String& Pdf, const std::vector<const TMetafile*>& Pages)
{
    std::multiset<std::string> messages;
    TPXPDFPrinter* printer = new TPXPDFPrinter(nullptr);
    printer->OnError = [&messages](TObject*, int, const String& Text) { messages.insert(Text); };
    printer->SetFilename(Pdf);
    printer->BeginDoc();
    for (const TMetafile* page : Pages) {
        printer->StartPage(12240, 15840, 1440, 1440, 0);
        printer->DrawMetafile(0, 0, const_cast<TMetafile*>(page));
        printer->EndPage();
    }
    printer->EndDoc();
    printer->Free();
    return messages;
}

}  // namespace pdfcheck

#pragma once
// What qpdf and poppler's tools, readers independent of our engine, say of a PDF
// file, beyond tests/support/popplerreader.h; and what the component raised.

#include <functional>
#include <string>

#include "platform/pdf/pxpdfr1.h"

#include "tests/support/popplerreader.h"

namespace pdfcheck {

// qpdf's structure check passes.
inline bool Checks(const std::string& Pdf, const std::string& Password = "")
{
    const std::string options = Password.empty() ? "" : "--password=" + Password + " ";
    return poppler::Run("qpdf --check " + options + poppler::Quoted(Pdf), true)
                   .find("No syntax or stream encoding errors found") != std::string::npos;
}

// What qpdf's structure check said of a file it finds whole but warns about, or
// of one it finds broken; "" when it passes without a warning.
inline std::string Complaints(const std::string& Pdf, const std::string& Password = "")
{
    const std::string options = Password.empty() ? "" : "--password=" + Password + " ";
    const std::string said = poppler::Run("qpdf --check " + options + poppler::Quoted(Pdf), true);
    const bool clean = said.find("No syntax or stream encoding errors found") != std::string::npos &&
                       said.find("WARNING") == std::string::npos;
    return clean ? std::string() : said;
}

inline int PageCount(const std::string& Pdf)
{
    const std::string n = poppler::Run("qpdf --show-npages " + poppler::Quoted(Pdf));
    return n.empty() ? -1 : std::stoi(n);
}

// qpdf's JSON of the file, one part of it ("outlines", "pages", "objects"...).
inline std::string Json(const std::string& Pdf, const std::string& Key)
{
    return poppler::Run("qpdf --json --json-key=" + Key + " " + poppler::Quoted(Pdf));
}

// The pdfinfo line beginning with Prefix, options included ("-upw secret ").
inline std::string Info(const std::string& Pdf, const std::string& Prefix, const std::string& Options = "")
{
    const std::vector<std::string> lines = poppler::InfoLines(Pdf, Prefix, Options);
    return lines.empty() ? "<none>" : lines[0];
}

// pdftotext's text in the order of the content, with the password given.
inline std::string RawText(const std::string& Pdf, const std::string& Options = "")
{
    return poppler::Run("pdftotext -raw " + Options + poppler::Quoted(Pdf) + " -");
}

// The words of a text, one blank between them.
inline std::string Words(const std::string& Text)
{
    std::string words;
    bool gap = false;
    for (char c : Text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') {
            gap = !words.empty();
            continue;
        }
        if (gap)
            words += ' ';
        gap = false;
        words += c;
    }
    return words;
}

// The message of the component's error, or "" when none was raised.
inline String ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EPXPDFError& e) {
        return e.Message();
    }
    return "";
}

}  // namespace pdfcheck

#pragma once
// What mupdf's tool says of a PDF file, a reader independent of our engine
// beside qpdf and poppler.

#include <map>
#include <regex>
#include <set>
#include <string>

#include "tests/support/popplerreader.h"

namespace mupdf {

// What mutool info and mutool draw (every page, as text, no colour management)
// say of the file, warnings included.
inline std::string Said(const std::string& Pdf)
{
    return poppler::Run("mutool info " + poppler::Quoted(Pdf), true) +
           poppler::Run("mutool draw -N -F txt -o - " + poppler::Quoted(Pdf), true);
}

// Whether a reader's words hold an error, a warning or a repair.
inline bool Complains(const std::string& Said)
{
    return std::regex_search(Said, std::regex("error|warning|repair", std::regex::icase));
}

// Whether the free entries of the file's cross-reference section, as mutool
// lists them, make one list from object 0 back to 0 that holds every one.
inline bool FreeListWhole(const std::string& Pdf)
{
    const std::string xref = poppler::Run("mutool show " + poppler::Quoted(Pdf) + " xref");
    std::map<long, long> next;  // by free entry, the next
    static const std::regex entry("(\\d+): (\\d+) \\d+ f");
    for (std::sregex_iterator it(xref.begin(), xref.end(), entry), end; it != end; ++it)
        next[std::stol((*it)[1])] = std::stol((*it)[2]);
    std::set<long> seen;
    for (long at = 0; seen.insert(at).second;) {
        const auto found = next.find(at);
        if (found == next.end())
            return false;
        at = found->second;
    }
    return next.count(0) && seen.size() == next.size();
}

}  // namespace mupdf

#pragma once
// Objects of a PDF read by qpdf (the metafiles' file, an input PDF) copied into
// the document being written: references renumbered, each object copied once,
// as it is first referred to, its strings and streams coded as the document's.
// What became of each object is kept by its number in a scratch array, which
// outlives the copier: objects keep their numbers in another read of the same file.

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "platform/pdf/engine/pdfwriter.h"
#include "platform/pdf/engine/scratcharray.h"

// The descriptor of a font dictionary (of its descendant for a composite font);
// unset for anything else.
QPDFObjectHandle FontDescriptorOf(QPDFObjectHandle Font);

class TObjectCopier {
public:
    // Numbers: by a source object's number, the number of its copy (0: none yet).
    // The names of the embedded fonts copied are added to EmbeddedFonts.
    TObjectCopier(TPdfWriter& Writer, TScratchArray<int32_t>& Numbers, std::set<std::string>& EmbeddedFonts);

    // Object as the document writes it: a direct object whole, an indirect one as
    // a reference to its copy, which is queued.
    std::string Direct(QPDFObjectHandle Object);
    // The number of the copy of an indirect object, queued to be written; 0 for
    // a page or a page tree not copied as such (a reference to it becomes null).
    int Copy(QPDFObjectHandle Object);
    // Writes the copies queued, and those they refer to.
    void Flush();

    // The data of a stream and the filters it stays coded with: decoded when
    // the document codes it, else as read.
    std::pair<std::string, std::vector<TPdfWriter::TFilter>> StreamData(QPDFObjectHandle Stream);
    // The entries of a dictionary but Skipped, each as " /Key value".
    std::string Entries(QPDFObjectHandle Dictionary, const std::set<std::string>& Skipped);

private:
    // Object written whole, whether indirect or not.
    std::string Body(QPDFObjectHandle Object);
    void Write(QPDFObjectHandle Object, int Number);

    TPdfWriter& FWriter;
    TScratchArray<int32_t>& FNumbers;
    std::set<std::string>& FEmbeddedFonts;
    std::deque<std::pair<QPDFObjectHandle, int>> FQueue;
};

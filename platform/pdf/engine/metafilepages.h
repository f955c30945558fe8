#pragma once
// The PDF Qt's writer made of a document's metafiles, a page each, shown to
// qpdf a few hundred pages at a time: qpdf keeps something of every object a
// file's cross-reference table lists, so a section listing only the pages
// asked for and the objects they lead to is appended to the file (and read as
// its last) before each reading. Where each object is and the pages' numbers
// are kept in scratch arrays, so that memory does not grow with the pages.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pdf/engine/scratcharray.h"

class TMetafilePages {
public:
    // Reads the file open as Descriptor, as Qt writes it (one cross-reference
    // table, one page tree); throws when it is not.
    explicit TMetafilePages(int Descriptor);

    uint64_t Count() const { return FPages.Size(); }
    // The object number of the page at Index, from 0.
    int32_t Page(uint64_t Index) const { return FPages.Get(Index); }
    // The file shows qpdf the pages from First on, Count of them, and no more.
    void ShowOnly(uint64_t First, uint64_t Count);

private:
    std::string Read(int64_t Offset, size_t Size) const;
    // An object's text up to its stream's data, or to its end.
    std::string ObjectText(int Number) const;
    // The objects Text refers to but a page's parent, added to Numbers.
    static void References(const std::string& Text, std::vector<int>& Numbers);
    void AddPages(int Node, int Depth);

    int FDescriptor;
    int64_t FEnd;                     // of the file as Qt wrote it
    int64_t FXref;                    // where its cross-reference table starts
    int FSize = 0;                    // its objects' numbers are below it
    int FRoot = 0;                    // its catalogue
    TScratchArray<int64_t> FOffsets;  // by object number
    TScratchArray<int32_t> FPages;
};

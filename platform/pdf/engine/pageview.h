#pragma once
// A PDF file of one cross-reference section, a table or an uncompressed stream (or one being written,
// whose objects' places its writer gives), and one page tree (what Qt's writer and ours write) shown to
// a reader a few hundred pages at a time, as only those pages and the objects they lead to, under a catalogue
// and a page tree of their own: qpdf keeps something of every object a file's cross-reference table lists,
// and poppler something of every object number up to the highest and every page up to the one asked for.
// Where each object is and the pages' numbers are kept in scratch arrays, so that memory does not grow with
// the pages.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/pdf/engine/scratcharray.h"

class TPageView {
public:
    // Reads the file open as Descriptor; throws when it is not as said above.
    explicit TPageView(int Descriptor);
    // Reads the file open as Descriptor, its objects where Offsets says (by
    // number, 0 for none; numbers below Size), its pages those of the page tree
    // PageTree; throws when it is not as said above. Offsets must outlive the view.
    TPageView(int Descriptor, const TScratchArray<int64_t>& Offsets, int Size, int PageTree);
    TPageView(const TPageView&) = delete;
    TPageView& operator=(const TPageView&) = delete;

    uint64_t Count() const { return FPages.Size(); }
    // The object number of the page at Index, from 0.
    int32_t Page(uint64_t Index) const { return FPages.Get(Index); }
    // The file shows the pages at Pages (indexes from 0), in that order, as its
    // pages, and no more: a cross-reference section listing them is appended
    // to it (and read as its last), replacing the one appended before.
    void ShowOnly(const std::vector<uint64_t>& Pages);
    // The pages at Pages as a PDF of their own, written to the file open as
    // Descriptor: objects numbered from 1, their data as they are (encrypted
    // data stays readable: AES-256 does not depend on the objects' numbers);
    // Trailer (an /ID and an /Encrypt, say) is added to its trailer.
    void Extract(const std::vector<uint64_t>& Pages, const std::string& Trailer, int Descriptor) const;

private:
    int64_t Size() const;
    // The cross-reference table at Xref, or stream, read into FOffsets; the
    // trailer's text, or the stream's dictionary.
    std::string ReadTable(int64_t Xref, int64_t End);
    std::string ReadStream(int64_t Xref);
    std::string Read(int64_t Offset, size_t Size) const;
    // An object's text up to its stream's data, or to its end.
    std::string ObjectText(int Number) const;
    // Each reference of Text: the number, where it starts and ends in Text, and
    // whether it is a page's parent.
    using TReferenceVisitor = std::function<void(int Number, size_t Begin, size_t End, bool Parent)>;
    static void References(const std::string& Text, const TReferenceVisitor& Visit);
    // Those objects and all they refer to, a page's parent excepted.
    std::set<int> Closure(std::vector<int> Objects) const;
    void AddPages(int Node, int Depth);

    int FDescriptor;
    int64_t FShownAt = -1;                            // where what ShowOnly added starts, while it is there
    int FSize = 0;                                    // the file's objects' numbers are below it
    TScratchArray<int64_t> FRead;                     // by object number, as the file lists them
    const TScratchArray<int64_t>* FOffsets = &FRead;  // by object number
    TScratchArray<int32_t> FPages;
};

#pragma once
// A PDF written as it is made: each object goes to the file as soon as it is
// complete, its stream data coded as the document asks (compressed, encoded,
// encrypted); where each object starts is kept in a scratch file, so that
// memory does not grow with the objects. Numbers are handed out first and the
// objects written in any order; the end writes the one cross-reference stream
// (its offsets as wide as the file needs). What is written so far may be read
// back before the end (thumbnails are rendered from the pages written), so that
// nothing needs to follow the cross-reference stream as an update.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/pdf/engine/pdfencryption.h"
#include "platform/pdf/engine/scratcharray.h"
#include "platform/pdf/engine/streamfilters.h"
#include "platform/pdf/engine/workerthread.h"

class TPdfWriter {
public:
    struct TCoding {
        int Compress = 0;        // 0 none, 1 Flate, 2 RunLength
        int Encode = 0;          // 0 none, 1 ASCII85, 2 ASCIIHex
        bool FastFlate = false;  // Flate at zlib's fastest level, else at its default
    };
    // A filter the data of a stream is already coded with.
    struct TFilter {
        std::string Name;        // e.g. "/DCTDecode"
        std::string Parameters;  // its decode parameters, empty for none
    };

    // Writes to File from its start; Encryption null for none.
    TPdfWriter(std::FILE* File, TCoding Coding, std::unique_ptr<TPdfEncryption> Encryption);

    // The number of a new object, to be written later.
    int Reserve();
    void Object(int Number, const std::string& Body);
    // A stream of Entries (its dictionary's but for the length and the filters)
    // and Data; data coded by no filter is compressed as the document asks, a
    // picture's Samples at zlib's fastest level (most of a bitmap page's bytes,
    // which it compresses nearly as well, three times as fast). All streams are
    // then encoded as the document asks, and encrypted. Samples to be coded are
    // coded on a worker thread while the document goes on, and written a few
    // streams later (all of them before a cross-reference stream).
    void Stream(int Number, const std::string& Entries, std::string Data,
                const std::vector<TFilter>& Filters = {}, bool Samples = false);
    // An object written in parts, which must not contain another.
    void Begin(int Number);
    void Append(const std::string& Text);
    void End();
    // A string object of the bytes, encrypted when the document is.
    std::string Text(const std::string& Bytes) const;
    // A text string object of UTF-8: as PDFDocEncoding where it can be, else UTF-16.
    std::string Unicode(const std::string& Utf8) const;
    // A name object of the bytes (which hold no NUL, which no name can): every
    // byte outside the regular characters but '#' as '#' and two hex digits.
    static std::string Name(const std::string& Bytes);
    bool Encrypted() const { return FEncryption != nullptr; }
    const TCoding& Coding() const { return FCoding; }

    // Every object begun so far written to the file, and where each starts, by
    // number (0 for a number not written); numbers are below NextNumber().
    const TScratchArray<int64_t>& Written();
    int NextNumber() const { return FNext; }
    // The cross-reference stream of the document of that catalogue and
    // information, numbers given out and not written free (the free list
    // whole): the last thing written.
    void Finish(int Root, int Info);
    // What identifies the document in its trailer: its /ID, and its /Encrypt.
    std::string Identity() const;

private:
    // A picture's stream being coded on the worker.
    struct TPendingStream {
        int Number;
        std::string Entries;
        std::vector<TFilter> Filters;
        std::future<std::string> Data;
    };

    // Data coded as Coding asks: compressed when Compress says (Flate by Flate), then encoded.
    static std::string Coded(std::string Data, const TCoding& Coding, bool Compress, TFlateEncoder* Flate);
    // The streams the worker codes written: the oldest beyond the few kept pending, or All.
    void WritePending(bool All);
    // A stream of data coded as Filters say, encrypted when the document is.
    void WriteStream(int Number, const std::string& Entries, std::string Data,
                     const std::vector<TFilter>& Filters);
    void StartObject(int Number);
    void Put(const std::string& Text);
    // What is written so far in the file.
    void Flush();

    std::FILE* FFile;
    TCoding FCoding;
    std::unique_ptr<TFlateEncoder> FFlate, FFastFlate;  // at zlib's default level and its fastest, once used
    std::unique_ptr<TPdfEncryption> FEncryption;
    int FEncryptionObject = 0;
    std::string FId;  // of a document not encrypted
    int64_t FOffset = 0;
    bool FFailed = false;
    int FNext = 1;
    TScratchArray<int64_t> FOffsets;  // by object number, from 1 on
    // The pictures' coding, once there is any: the worker's encoder, the worker
    // (after it, so that it stops first) and the streams it codes, in order.
    std::unique_ptr<TFlateEncoder> FSampleFlate;
    std::unique_ptr<TWorkerThread> FWorker;
    std::deque<TPendingStream> FPending;
};

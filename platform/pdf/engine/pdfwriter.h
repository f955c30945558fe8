#pragma once
// A PDF written as it is made: each object goes to the file as soon as it is
// complete, its stream data coded as the document asks (compressed, encoded,
// encrypted); where each object starts is kept in a scratch file, so that
// memory does not grow with the objects. Numbers are handed out first and the
// objects written in any order; the end writes the cross-reference table and
// the trailer. Objects may follow as an incremental update of the file.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/pdf/engine/pdfencryption.h"
#include "platform/pdf/engine/scratcharray.h"

class TPdfWriter {
public:
    struct TCoding {
        int Compress = 0;  // 0 none, 1 Flate, 2 RunLength
        int Encode = 0;    // 0 none, 1 ASCII85, 2 ASCIIHex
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
    // and Data; data coded by no filter is compressed as the document asks. All
    // streams are then encoded as it asks, and encrypted.
    void Stream(int Number, const std::string& Entries, std::string Data,
                const std::vector<TFilter>& Filters = {});
    // An object written in parts, which must not contain another.
    void Begin(int Number);
    void Append(const std::string& Text);
    void End();
    // A string object of the bytes, encrypted when the document is.
    std::string Text(const std::string& Bytes) const;
    // A text string object of UTF-8: as PDFDocEncoding where it can be, else UTF-16.
    std::string Unicode(const std::string& Utf8) const;
    bool Encrypted() const { return FEncryption != nullptr; }
    const TCoding& Coding() const { return FCoding; }

    // The cross-reference table and the trailer of the document of that
    // catalogue and information. Objects written after it make an update,
    // ended by FinishUpdate.
    void Finish(int Root, int Info);
    void FinishUpdate();
    // What identifies the document in its trailer: its /ID, and its /Encrypt.
    std::string Identity() const;

private:
    void Put(const std::string& Text);
    // What is written so far in the file.
    void Flush();
    void Trailer(int Size, int64_t Previous);

    std::FILE* FFile;
    TCoding FCoding;
    std::unique_ptr<TPdfEncryption> FEncryption;
    int FEncryptionObject = 0;
    std::string FId;  // of a document not encrypted
    int64_t FOffset = 0;
    bool FFailed = false;
    int FNext = 1;
    TScratchArray<int64_t> FOffsets;  // by object number, from 1 on
    // After Finish: the update's objects, by number and offset, as written.
    struct TUpdated {
        int32_t Number;
        int64_t Offset;
    };
    std::unique_ptr<TScratchArray<TUpdated>> FUpdate;
    int FRoot = 0, FInfo = 0;
    int64_t FLastXref = 0;
};

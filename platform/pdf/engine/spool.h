#pragma once
// The data of the streams the engine makes (page contents, pictures), kept in
// a file of its own from the moment each is made until the document is
// written, so that a document's memory does not grow with its pages. The
// file has no name: it is in the directory TMPDIR gives, and goes with the run.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <qpdf/QPDFObjectHandle.hh>

class TSpool : public QPDFObjectHandle::StreamDataProvider, public std::enable_shared_from_this<TSpool> {
public:
    TSpool();
    ~TSpool() override;
    TSpool(const TSpool&) = delete;
    TSpool& operator=(const TSpool&) = delete;

    // Stream's data becomes Data, coded by Filter (null: none), read back from the
    // spool when the stream is written.
    void Keep(QPDFObjectHandle Stream, const std::string& Data, QPDFObjectHandle Filter);
    void provideStreamData(QPDFObjGen const& Object, Pipeline* Output) override;

private:
    std::FILE* FFile;
    std::map<QPDFObjGen, std::pair<long, size_t>> FParts;  // where each stream's data is
    long FEnd = 0;
};

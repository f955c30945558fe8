/*
 * Copies qpdf objects into a TPdfWriter document through a first-in first-out queue. Direct and
 * Copy reserve a number for each indirect object the first time they see it, record it in FNumbers
 * under the source object's number, and queue the object. Flush writes the queued objects, whose
 * bodies can queue more, until none are left. Body renders each kind of object in the writer's
 * syntax, and Write passes streams through StreamData and records the base names of fonts that
 * carry a font file. Flush must follow the last Direct or Copy, or queued objects are never
 * written.
 */
#include "platform/pdf/engine/objectcopier.h"

#include <algorithm>

#include <qpdf/Buffer.hh>

QPDFObjectHandle FontDescriptorOf(QPDFObjectHandle Font)
{
    // Only a dictionary of /Type /Font qualifies; anything else gets an unset handle.
    if (!Font.isDictionary() || !Font.getKey("/Type").isNameAndEquals("/Font"))
        return QPDFObjectHandle();
    QPDFObjectHandle descriptor = Font.getKey("/FontDescriptor");
    QPDFObjectHandle descendants = Font.getKey("/DescendantFonts");
    // A composite font keeps its descriptor in its first descendant, which is consulted only when
    // the font has no descriptor of its own.
    if (!descriptor.isDictionary() && descendants.isArray() && descendants.getArrayNItems() > 0)
        descriptor = descendants.getArrayItem(0).getKey("/FontDescriptor");
    return descriptor.isDictionary() ? descriptor : QPDFObjectHandle();
}

TObjectCopier::TObjectCopier(TPdfWriter& Writer, TScratchArray<int32_t>& Numbers,
                             std::set<std::string>& EmbeddedFonts)
    : FWriter(Writer), FNumbers(Numbers), FEmbeddedFonts(EmbeddedFonts)
{
}

std::string TObjectCopier::Direct(QPDFObjectHandle Object)
{
    if (Object.isIndirect()) {
        const int number = Copy(Object);
        // Copy returns 0 for an object that gets no copy (a page, a page tree, or one without a
        // positive number), and the reference to it is written as null.
        return number ? std::to_string(number) + " 0 R" : "null";
    }
    return Body(Object);
}

std::string TObjectCopier::Body(QPDFObjectHandle Object)
{
    if (Object.isString())
        return FWriter.Text(Object.getStringValue());
    if (Object.isArray()) {
        std::string out = "[";
        for (QPDFObjectHandle& item : Object.getArrayAsVector())
            out += " " + Direct(item);
        return out + " ]";
    }
    if (Object.isDictionary())
        return "<<" + Entries(Object, {}) + " >>";
    // An unset handle, such as the one FontDescriptorOf returns, is written as null.
    if (!Object.isInitialized())
        return "null";
    if (Object.isName())
        return TPdfWriter::Name(Object.getName().substr(1));
    return Object.unparseResolved();
}

std::string TObjectCopier::Entries(QPDFObjectHandle Dictionary, const std::set<std::string>& Skipped)
{
    std::string out;
    // Entries come out in the key order of the map qpdf returns.
    for (auto& [key, value] : Dictionary.getDictAsMap())
        if (!Skipped.count(key))
            out += " " + TPdfWriter::Name(key.substr(1)) + " " + Direct(value);
    return out;
}

int TObjectCopier::Copy(QPDFObjectHandle Object)
{
    const int id = Object.getObjectID();
    if (id <= 0)
        return 0;
    // A nonzero entry means the object is already queued or written. Each source object is
    // therefore copied once however often it is referred to, and cycles of references end here.
    if (const int copied = FNumbers.Get(static_cast<uint64_t>(id)))
        return copied;
    // Pages and page trees are not pulled in through references from copied objects; those
    // references become null.
    if (Object.isDictionary() &&
        (Object.getKey("/Type").isNameAndEquals("/Page") || Object.getKey("/Type").isNameAndEquals("/Pages")))
        return 0;
    const int number = FWriter.Reserve();
    // The number is recorded before the object is written, so a reference back to it from its own
    // body finds the number instead of queuing it again.
    FNumbers.Set(static_cast<uint64_t>(id), number);
    FQueue.emplace_back(Object, number);
    return number;
}

void TObjectCopier::Flush()
{
    while (!FQueue.empty()) {
        // The front entry is copied out before pop_front destroys it. Write may append to the
        // queue while this loop runs.
        auto [object, number] = FQueue.front();
        FQueue.pop_front();
        Write(object, number);
    }
}

void TObjectCopier::Write(QPDFObjectHandle Object, int Number)
{
    if (Object.isStream()) {
        auto [data, filters] = StreamData(Object);
        FWriter.Stream(Number,
                       Entries(Object.getDict(), {"/Length", "/Filter", "/DecodeParms", "/DL", "/F",
                                                  "/FFilter", "/FDecodeParms"}),
                       std::move(data), filters);
        return;
    }
    QPDFObjectHandle descriptor = FontDescriptorOf(Object);
    // A font counts as embedded when its /BaseFont is a name and its descriptor has any of
    // /FontFile, /FontFile2 or /FontFile3. The name is stored without its slash.
    if (descriptor.isInitialized() && Object.getKey("/BaseFont").isName() &&
        (descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") ||
         descriptor.hasKey("/FontFile3")))
        FEmbeddedFonts.insert(Object.getKey("/BaseFont").getName().substr(1));
    FWriter.Object(Number, Body(Object));
}

std::pair<std::string, std::vector<TPdfWriter::TFilter>> TObjectCopier::StreamData(QPDFObjectHandle Stream)
{
    QPDFObjectHandle dict = Stream.getDict();
    QPDFObjectHandle filter = dict.getKey("/Filter");
    QPDFObjectHandle parameters = dict.getKey("/DecodeParms");
    // A one-element filter array and a one-element parameter array are unwrapped, so a lone Flate
    // filter is recognised in either spelling.
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    if (parameters.isArray() && parameters.getArrayNItems() == 1)
        parameters = parameters.getArrayItem(0);
    const auto bytes = [](const std::shared_ptr<Buffer>& Data) {
        return std::string(reinterpret_cast<const char*>(Data->getBuffer()), Data->getSize());
    };
    // Only Flate without decode parameters qualifies; Flate with a predictor goes down the general
    // path below.
    const bool flate = filter.isNameAndEquals("/FlateDecode") && parameters.isNull();
    // Data only compressed is the document's to compress, or keeps Flate where the document does.
    if (flate && FWriter.Coding().Compress == 1)
        return {bytes(Stream.getRawStreamData()), {{"/FlateDecode", ""}}};
    // Unfiltered data, and Flate data when the coding's Compress is not 1, is decoded with qpdf's
    // generalized filters and passed on with no filter.
    if (filter.isNull() || flate)
        return {bytes(Stream.getStreamData(qpdf_dl_generalized)), {}};
    // Any other chain keeps its raw bytes and lists each filter with its parameters. Missing
    // parameters are padded with null to the number of filters and become an empty string. For
    // example, /Filter [/ASCII85Decode /FlateDecode] with no /DecodeParms gives two filters, each
    // with "".
    std::vector<TPdfWriter::TFilter> filters;
    std::vector<QPDFObjectHandle> names =
            filter.isArray() ? filter.getArrayAsVector() : std::vector<QPDFObjectHandle> {filter};
    std::vector<QPDFObjectHandle> parms =
            parameters.isArray() ? parameters.getArrayAsVector() : std::vector<QPDFObjectHandle> {parameters};
    parms.resize(names.size(), QPDFObjectHandle::newNull());
    for (size_t i = 0; i < names.size(); ++i)
        filters.push_back({Body(names[i]), parms[i].isNull() ? std::string() : Direct(parms[i])});
    return {bytes(Stream.getRawStreamData()), filters};
}

#include "platform/richedit/codepages.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace rtf {

namespace {

// Every charset RTF names, with the code page its text is in. Charset 1 is the document's
// own code page (\ansicpg); 2 (symbol fonts) keeps its bytes as Windows-1252 characters.
constexpr std::array<std::pair<int, int>, 34> CharsetCodePages {{
        {0, 1252},   {2, 1252},   {77, 10000}, {78, 10001}, {79, 10003}, {80, 10008}, {81, 10002},
        {82, 1361},  {83, 10005}, {84, 10004}, {85, 10006}, {86, 10081}, {87, 10021}, {88, 10029},
        {89, 10007}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {161, 1253},
        {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {179, 1256}, {180, 1256}, {181, 1255},
        {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850},
}};

// The Mac pages of the Far East are read as the Windows pages they extend.
int WindowsPageOf(int CodePage)
{
    switch (CodePage) {
    case 10001: return 932;
    case 10002: return 950;
    case 10003: return 949;
    case 10008: return 936;
    default: return CodePage;
    }
}

// iconv's names of the code pages it does not call "CP" and a number.
std::string IconvName(int CodePage)
{
    switch (CodePage) {
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    case 1361: return "JOHAB";
    default: return "CP" + std::to_string(WindowsPageOf(CodePage));
    }
}

// The user-defined ranges of the Far East pages that iconv does not know, as Windows maps
// them: lead bytes First to Last, each with the trail bytes of its page, in order onto the
// private use characters from Private.
struct UserDefinedRange {
    int CodePage;
    unsigned char First, Last;
    // Trail bytes: one or two ranges.
    std::array<std::pair<unsigned char, unsigned char>, 2> Trails;
    char16_t Private;
};
constexpr std::array<UserDefinedRange, 8> UserDefinedRanges {{
        {936, 0xAA, 0xAF, {{{0xA1, 0xFE}, {1, 0}}}, 0xE000},
        {936, 0xF8, 0xFE, {{{0xA1, 0xFE}, {1, 0}}}, 0xE234},
        {936, 0xA1, 0xA7, {{{0x40, 0x7E}, {0x80, 0xA0}}}, 0xE4C6},
        {949, 0xC9, 0xC9, {{{0xA1, 0xFE}, {1, 0}}}, 0xE000},
        {949, 0xFE, 0xFE, {{{0xA1, 0xFE}, {1, 0}}}, 0xE05E},
        {950, 0xFA, 0xFE, {{{0x40, 0x7E}, {0xA1, 0xFE}}}, 0xE000},
        {950, 0x8E, 0xA0, {{{0x40, 0x7E}, {0xA1, 0xFE}}}, 0xE311},
        {950, 0x81, 0x8D, {{{0x40, 0x7E}, {0xA1, 0xFE}}}, 0xEEB8},
}};

int TrailsPerLead(const UserDefinedRange& Range)
{
    int count = 0;
    for (const auto& [first, last] : Range.Trails)
        count += std::max(last - first + 1, 0);
    return count;
}

// The private use character of a user-defined pair of bytes; 0 when it is none.
char16_t UserDefinedCharacter(int CodePage, unsigned char Lead, unsigned char Trail)
{
    for (const UserDefinedRange& range : UserDefinedRanges) {
        if (range.CodePage != WindowsPageOf(CodePage) || Lead < range.First || Lead > range.Last)
            continue;
        int index = (Lead - range.First) * TrailsPerLead(range);
        for (const auto& [first, last] : range.Trails) {
            if (Trail >= first && Trail <= last)
                return static_cast<char16_t>(range.Private + index + (Trail - first));
            index += std::max(last - first + 1, 0);
        }
    }
    return 0;
}

// The pair of bytes of a private use character in a user-defined range; empty when none.
QByteArray UserDefinedBytes(int CodePage, char32_t C)
{
    for (const UserDefinedRange& range : UserDefinedRanges) {
        const int perLead = TrailsPerLead(range);
        const auto size = static_cast<char32_t>((range.Last - range.First + 1) * perLead);
        if (range.CodePage != WindowsPageOf(CodePage) || C < range.Private || C >= range.Private + size)
            continue;
        const auto index = static_cast<int>(C - range.Private);
        int trail = index % perLead;
        for (const auto& [first, last] : range.Trails) {
            if (trail <= last - first) {
                const std::array<char, 2> pair {static_cast<char>(range.First + index / perLead),
                                                static_cast<char>(first + trail)};
                return QByteArray(pair.data(), 2);
            }
            trail -= last - first + 1;
        }
    }
    return QByteArray();
}

// Windows-1252's characters 0x80 to 0x9F; 0 where it has none.
constexpr std::array<char16_t, 32> Cp1252High {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString DecodeCp1252(const QByteArray& Bytes)
{
    // Latin-1 but for 0x80 to 0x9F, which text seldom has.
    QString text = QString::fromLatin1(Bytes);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && u < 0xA0 && Cp1252High[u - 0x80])
            c = QChar(Cp1252High[u - 0x80]);
    }
    return text;
}

// Closes the descriptor however the conversion ends.
class Converter {
public:
    explicit Converter(int CodePage)
        : FCodePage(CodePage), FHandle(iconv_open("UTF-16LE", IconvName(CodePage).c_str()))
    {
    }
    ~Converter()
    {
        if (Usable())
            iconv_close(FHandle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Usable() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

    QString Convert(const QByteArray& Bytes)
    {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        QString text;
        QByteArray input = Bytes;
        char* in = input.data();
        size_t inLeft = static_cast<size_t>(input.size());
        while (inLeft > 0) {
            const int error = Step(text, &in, &inLeft);
            if (error == 0 || error == E2BIG)
                continue;
            // The letter a page holds back for a combining mark comes before what stops it.
            Step(text, nullptr, nullptr);
            // A pair of a user-defined range, or a byte that is not (or not whole) a
            // character of the code page.
            const char16_t own = inLeft >= 2
                                         ? UserDefinedCharacter(FCodePage, static_cast<unsigned char>(in[0]),
                                                                static_cast<unsigned char>(in[1]))
                                         : 0;
            text.append(QChar(own ? own : char16_t(0xFFFD)));
            in += own ? 2 : 1;
            inLeft -= own ? 2 : 1;
        }
        // The pages of letters and combining marks (Hebrew, Vietnamese) hold the last letter
        // back until the input says it ends.
        Step(text, nullptr, nullptr);
        return text;
    }

private:
    // Converts what iconv takes of the input into Text, giving iconv's error (0 when none);
    // a null input ends the input, giving the letter held back and returning the
    // converter to its initial state.
    int Step(QString& Text, char** In, size_t* InLeft)
    {
        std::array<char, 4096> buffer;  // (what iconv writes is all that is read)
        char* out = buffer.data();
        size_t outLeft = buffer.size();
        const int error = iconv(FHandle, In, InLeft, &out, &outLeft) == static_cast<size_t>(-1) ? errno : 0;
        const auto written = static_cast<qsizetype>(buffer.size() - outLeft);
        Text.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), written / 2));
        return error;
    }

    int FCodePage;
    iconv_t FHandle;
};

}  // namespace

int CodePageOfCharset(int Charset)
{
    for (const auto& [charset, codePage] : CharsetCodePages)
        if (charset == Charset)
            return codePage;
    return 0;
}

int CharsetOfCodePage(int CodePage)
{
    // (Charset 2 shares Windows-1252 with charset 0, and 130 Johab with 82.)
    for (const auto& [charset, codePage] : CharsetCodePages)
        if (codePage == CodePage && charset != 2 && charset != 82)
            return charset;
    return 0;
}

QString DecodeCodePage(const QByteArray& Bytes, int CodePage)
{
    if (CodePage == 1252 || CodePage <= 0)
        return DecodeCp1252(Bytes);
    // Opening a converter costs more than most texts do: each thread keeps those it used.
    thread_local std::map<int, std::unique_ptr<Converter>> converters;
    std::unique_ptr<Converter>& converter = converters[CodePage];
    if (!converter)
        converter = std::make_unique<Converter>(CodePage);
    return converter->Usable() ? converter->Convert(Bytes) : DecodeCp1252(Bytes);
}

int EncodeCp1252(QChar C)
{
    const char16_t u = C.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (size_t i = 0; i < Cp1252High.size(); ++i)
        if (Cp1252High[i] && Cp1252High[i] == u)
            return static_cast<int>(0x80 + i);
    return -1;
}

CodePageEncoder::CodePageEncoder(int CodePage) : FCodePage(CodePage <= 0 ? 1252 : CodePage)
{
    if (FCodePage == 1252)
        return;
    const iconv_t handle = iconv_open(IconvName(FCodePage).c_str(), "UTF-32LE");
    if (handle != reinterpret_cast<iconv_t>(-1))
        FHandle = handle;
}

CodePageEncoder::~CodePageEncoder()
{
    if (FHandle)
        iconv_close(static_cast<iconv_t>(FHandle));
}

QByteArray CodePageEncoder::Encode(char32_t C)
{
    if (FCodePage == 1252 || !FHandle) {
        const int byte = C <= 0xFFFF ? EncodeCp1252(QChar(static_cast<char16_t>(C))) : -1;
        return byte < 0 ? QByteArray() : QByteArray(1, static_cast<char>(byte));
    }
    if (const auto known = FKnown.constFind(C); known != FKnown.constEnd())
        return *known;
    // Control characters go as Unicode: a page's bytes for them are read as other
    // characters elsewhere.
    if (C >= 0x80 && C < 0xA0)
        return QByteArray();
    auto handle = static_cast<iconv_t>(FHandle);
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    std::array<char, 4> in {static_cast<char>(C & 0xFF), static_cast<char>((C >> 8) & 0xFF),
                            static_cast<char>((C >> 16) & 0xFF), static_cast<char>((C >> 24) & 0xFF)};
    std::array<char, 16> out {};
    char* inAt = in.data();
    char* outAt = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    QByteArray bytes;
    if (iconv(handle, &inAt, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1) &&
        iconv(handle, nullptr, nullptr, &outAt, &outLeft) != static_cast<size_t>(-1))
        bytes = QByteArray(out.data(), static_cast<qsizetype>(out.size() - outLeft));
    else
        bytes = UserDefinedBytes(FCodePage, C);
    // Only bytes that read back as the same character: a page's look-alikes would change
    // the text.
    const char16_t units[2] = {QChar::highSurrogate(C), QChar::lowSurrogate(C)};
    const QString original = QChar::requiresSurrogates(C) ? QString(reinterpret_cast<const QChar*>(units), 2)
                                                          : QString(QChar(static_cast<char16_t>(C)));
    if (!bytes.isEmpty() && DecodeCodePage(bytes, FCodePage) != original)
        bytes.clear();
    FKnown.insert(C, bytes);
    return bytes;
}

bool CodePageEncoder::Joins(const QByteArray& First, const QByteArray& Second) const
{
    if (First.isEmpty() || Second.isEmpty())
        return false;
    return DecodeCodePage(First + Second, FCodePage).size() <
           DecodeCodePage(First, FCodePage).size() + DecodeCodePage(Second, FCodePage).size();
}

}  // namespace rtf

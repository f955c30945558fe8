#pragma once
// The Windows code pages of RTF text, through glibc's iconv (and our own table of the
// user-defined ranges it does not know).

#include <QByteArray>
#include <QHash>
#include <QString>

namespace rtf {

// The code page an \fcharset stands for; 0 when the charset names none (Windows-1252 then).
int CodePageOfCharset(int Charset);
// The charset whose code page this is; 0 when none is.
int CharsetOfCodePage(int CodePage);
// Bytes in the code page (Windows-1252 when it is unknown to iconv); the user-defined
// ranges of the Far East pages are the private use characters Windows maps them to, and a
// byte that does not convert becomes U+FFFD.
QString DecodeCodePage(const QByteArray& Bytes, int CodePage);
// The character in Windows-1252, or -1 when it has none there.
int EncodeCp1252(QChar C);

// Characters in one code page, for writing.
class CodePageEncoder {
public:
    explicit CodePageEncoder(int CodePage);
    ~CodePageEncoder();
    CodePageEncoder(const CodePageEncoder&) = delete;
    CodePageEncoder& operator=(const CodePageEncoder&) = delete;
    // The character's bytes in the code page; empty when the page does not hold it.
    QByteArray Encode(char32_t C);
    // The page reads the bytes of two characters as one (a letter and a mark).
    bool Joins(const QByteArray& First, const QByteArray& Second) const;

private:
    int FCodePage;
    void* FHandle = nullptr;
    QHash<char32_t, QByteArray> FKnown;
};

}  // namespace rtf

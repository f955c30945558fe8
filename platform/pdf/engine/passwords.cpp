#include "platform/pdf/engine/passwords.h"

#include <QList>
#include <QString>

namespace {

// SASLprep's table C.1.2, the spaces other than the blank.
bool IsOtherSpace(char32_t C)
{
    return C == 0x00A0 || C == 0x1680 || (C >= 0x2000 && C <= 0x200B) || C == 0x202F || C == 0x205F ||
           C == 0x3000;
}

// Its table B.1, the characters mapped to nothing.
bool IsMappedToNothing(char32_t C)
{
    return C == 0x00AD || C == 0x034F || C == 0x1806 || (C >= 0x180B && C <= 0x180D) ||
           (C >= 0x200B && C <= 0x200D) || C == 0x2060 || (C >= 0xFE00 && C <= 0xFE0F) || C == 0xFEFF;
}

}  // namespace

std::string PreparedForAes256(const std::string& Utf8)
{
    QString mapped;
    for (const char32_t c : QString::fromUtf8(Utf8).toUcs4()) {
        if (IsMappedToNothing(c))
            continue;
        mapped += IsOtherSpace(c) ? QString(QChar(u' ')) : QString::fromUcs4(&c, 1);
    }
    return mapped.normalized(QString::NormalizationForm_KC).toStdString();
}

#pragma once
// The font a character is drawn in where the one Qt gives it cannot go into a
// PDF: Qt's PDF writer leaves the glyphs of a colour font blank.

#include <QRawFont>
#include <QString>

// Whether Font's glyphs are pictures in colour.
bool ColourFont(const QRawFont& Font);

// The family of the first monochrome font fontconfig offers for Character in
// place of Family, one Qt draws it with; "" when there is none.
QString MonochromeFamily(const QString& Family, char32_t Character);

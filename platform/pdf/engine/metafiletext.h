#pragma once
// What Qt's PDF writer does not do for the text of a metafile: tell which
// characters no installed font can draw (it draws nothing for them), and keep
// the Unicode of characters beyond U+FFFF in the text layer (its fonts' ToUnicode
// maps leave them out). The writer numbers a font subset's glyphs in the order
// they are first drawn, so the glyphs its map leaves out are, in that order, the
// characters beyond U+FFFF first drawn in that font.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>

#include <qpdf/QPDFObjectHandle.hh>

class QPicture;

class TMetafileText {
public:
    // Looks at the characters Picture draws, in the order it draws them;
    // Undrawable is told of each one no installed font can draw, once a document.
    void Scan(const QPicture& Picture, const std::function<void(uint32_t Character)>& Undrawable);
    // Adds to the ToUnicode map of each font of Resources (made by the writer
    // that drew the scanned pictures) the characters beyond U+FFFF it draws.
    void CompleteUnicode(QPDFObjectHandle Resources);

private:
    std::map<QByteArray, std::set<uint32_t>> FChecked;  // the characters seen, by the font asked for, stored
    std::set<uint32_t> FUndrawable;
    // By the PostScript name of the font drawing them, the characters beyond
    // U+FFFF in the order they were first drawn.
    std::map<std::string, std::vector<uint32_t>> FWide;
    std::set<QPDFObjGen> FCompleted;
};

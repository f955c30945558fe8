#pragma once
// What Qt's PDF writer does not do for the text of a metafile: tell which
// characters no installed font can draw (it draws nothing for them), and give
// each glyph it draws the characters it was drawn for in the text layer (its
// fonts' ToUnicode maps leave out characters beyond U+FFFF and the glyphs no
// character map reaches, and give a glyph the first character mapped to it,
// a control character where a font maps one to it). The writer numbers a font
// subset's glyphs in the order they are first drawn; the scan lays the texts
// out as it does and follows that order, taking each glyph's characters from
// the cluster it was drawn for.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QRawFont>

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
    // A font's glyphs as the writer numbers them in its subset (glyph 0 is its
    // own), each with the characters of the cluster it was first drawn for.
    struct TSubset {
        QRawFont Font;                      // to check the numbering against the writer's map
        std::vector<uint32_t> Glyphs;       // subset glyph n's glyph in Font at n - 1
        std::vector<std::u32string> Drawn;  // and its characters, empty for none
        std::map<uint32_t, size_t> Number;  // by glyph in Font, its subset glyph
    };
    void FollowSubsets(const QString& Text, const QFont& Font);

    std::map<QByteArray, std::set<uint32_t>> FChecked;  // the characters seen, by the font asked for, stored
    std::set<uint32_t> FUndrawable;
    std::map<std::string, TSubset> FSubsets;  // by the PostScript name of the font
    std::set<QPDFObjGen> FCompleted;
};

#pragma once
// What Qt's PDF writer does not do for the text of a metafile: draw what a
// colour font would draw (it leaves it blank) in a monochrome font, tell which
// characters no installed font can draw (it draws nothing for them), and give
// each glyph it draws the characters it was drawn for in the text layer (its
// fonts' ToUnicode maps leave out characters beyond U+FFFF and the glyphs no
// character map reaches, and give a glyph the first character mapped to it,
// a control character where a font maps one to it, a compatibility or
// presentation form of the character where the font maps both to one glyph). The
// writer numbers a font subset's glyphs in the order they are first drawn; the
// scan lays the texts out as it does and follows that order, taking each glyph's
// characters from the cluster it was drawn for. A glyph drawn again for other
// characters (a shaped script's glyph in another cluster) is drawn there as a
// copy of itself that stands for those; a cluster of several glyphs drawn left
// to right is marked with its characters, which poppler reads in its place.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/pdf/engine/scratcharray.h"
#include "platform/pdf/engine/textcontent.h"

class QPicture;
class QTextLayout;

class TMetafileText {
public:
    // Looks at the characters Picture draws on the writer's page Page, in the
    // order it draws them; Undrawable is told of each one no installed font can
    // draw, once a document. A text with characters Qt would draw in a font in
    // colour, which its writer leaves blank, is given the monochrome fonts that
    // draw them as further families of its font.
    void Scan(QPicture& Picture, uint64_t Page, const std::function<void(uint32_t Character)>& Undrawable);
    // Gives the fonts of the writer's page Page (once each) the characters their
    // glyphs were drawn for, and the page's glyphs drawn for other characters than
    // where first drawn copies of those glyphs that stand for them; a cluster of
    // several glyphs (marks drawn apart from their letter) is marked with its
    // characters as the text it stands for, which readers that follow such marks
    // take in place of its glyphs' own.
    void CompletePage(uint64_t Page, QPDFPageObjectHelper PageObject);

private:
    // A glyph drawn, as its number in its subset and the copy of it drawn in its
    // place (0 for none, else the copy's index + 1); the first of a cluster of
    // several glyphs with the cluster's characters, the glyphs that stand for
    // them (up to the one reaching furthest, where readers end the text) and the
    // glyphs after those, which stand for nothing.
    struct TDrawnGlyph {
        uint32_t Number = 0;
        uint32_t Copy = 0;
        uint32_t Cluster = 0, Quiet = 0;
        std::u32string Characters;
    };
    // A font's glyphs as the writer numbers them in its subset (glyph 0 is its
    // own), each with the characters of the cluster it was first drawn for, and
    // copies of them for other characters.
    struct TSubset {
        std::string Name;                   // the PostScript name of the font
        QRawFont Font;                      // to check the numbering against the writer's map
        std::vector<uint32_t> Glyphs;       // subset glyph n's glyph in Font at n - 1
        std::vector<std::u32string> Drawn;  // and its characters, empty for none
        std::map<uint32_t, size_t> Number;  // by glyph in Font, its subset glyph
        std::map<std::pair<uint32_t, std::u32string>, uint32_t> CopyIndex;  // by number and characters
        std::vector<std::pair<uint32_t, std::u32string>> Copies;            // the copies, in that order
        uint32_t FirstCopy = 0;  // the character identifier of copy 0 once its font is written; 0 for none
    };
    using TPageFonts = std::map<std::string, TFontDrawing>;  // by the PostScript name of the font
    using TFollowed = std::vector<std::pair<TSubset*, TDrawnGlyph>>;
    // The monochrome families that draw what Qt would draw of Text in a colour font
    // (or not at all) in the font FontKey stores; a character none draws (or all
    // where the picture's fonts cannot be changed) is told.
    QStringList MonochromeFamilies(const QByteArray& FontKey, const QString& Text,
                                   const std::function<const QFont&()>& Font, bool Steerable,
                                   const std::function<void(uint32_t Character)>& Undrawable);
    // Each glyph Text draws in Font, as the picture replays it, with its number in
    // its subset (glyphs new to it numbered in the order drawn) and what it stands
    // for there; kept by Key a while.
    const TFollowed& Follow(const QString& Text, const QFont& Font, const QByteArray& Key);
    // Glyphs, drawn on a page after what Fonts holds, added to it; whether any of
    // them is a copy or begins a cluster, for which the page's content is rewritten.
    static bool AddDrawn(const TFollowed& Glyphs, TPageFonts& Fonts);
    // A glyph laid out: its subset, its glyph in the font, where it is drawn and
    // where its advance ends.
    struct TPlaced {
        TSubset* Subset;
        uint32_t Glyph;
        QPointF At;
        double End;
        bool RightToLeft;
        bool operator==(const TPlaced&) const = default;
    };
    // A cluster: the characters from From to To, drawn by the same glyphs
    // (indexes into the text's glyphs, in the order drawn).
    struct TShaped {
        qsizetype From = 0, To = 0;
        std::vector<size_t> Glyphs;
    };
    // The glyphs Layout draws for Length code units from From, in the order drawn;
    // colour fonts, which the writer leaves blank, left out.
    std::vector<TPlaced> Placed(const QTextLayout& Layout, int From, int Length);
    // The clusters of Text, in its order, and the cluster of each glyph.
    std::vector<TShaped> Shaped(const QString& Text, const QTextLayout& Layout,
                                const std::vector<TPlaced>& Glyphs, std::vector<int>& ClusterOf);
    // Glyph G of Glyphs as followed, standing for StandsFor: a copy of it where it
    // first stood for other characters, and the start of its cluster's span where
    // it begins a cluster of several glyphs drawn left to right.
    static TDrawnGlyph Drawn(const QString& Text, const std::vector<TPlaced>& Glyphs, const TShaped* Cluster,
                             size_t G, const std::u32string& StandsFor);
    void CompleteUnicode(QPDFObjectHandle Resources);
    // A font's ToUnicode map: by character identifier, its UTF-16.
    using TUnicode = std::map<uint32_t, std::u16string>;
    // Whether Unicode, the writer's map of a font holding Glyphs glyphs, numbers
    // them as Subset does.
    static bool NumberingFollowed(const TSubset& Subset, uint32_t Glyphs, const TUnicode& Unicode);
    // Each glyph of Subset given in Unicode the characters it was first drawn for.
    static void PutDrawn(const TSubset& Subset, TUnicode& Unicode);
    // Subset's copies added to its font Descendant (of Glyphs glyphs, in Pdf) after
    // its own, in its widths, its glyph map and Unicode.
    static void AddCopies(TSubset& Subset, uint32_t Glyphs, QPDFObjectHandle Descendant, QPDF* Pdf,
                          TUnicode& Unicode);
    void RewriteContent(const TPageFonts& Fonts, QPDFPageObjectHelper& PageObject);

    // By the font asked for, stored, the characters seen, each with the monochrome
    // family it is drawn in in place of a colour font or none ("" where no font can
    // draw it, no value where the font Qt gives it draws it).
    std::map<QByteArray, std::map<uint32_t, std::optional<QString>>> FMonochrome;
    std::set<uint32_t> FUndrawable;
    std::map<std::string, TSubset> FSubsets;    // by the PostScript name of the font
    std::map<QByteArray, TFollowed> FFollowed;  // by font and text, what was followed of it lately
    // What pages with copies or clusters draw in each font, kept in scratch files
    // until their pages are written: by page, where its record is.
    struct TPageRecord {
        uint64_t At = 0, Size = 0;
    };
    void KeepPage(uint64_t Page, const TPageFonts& Fonts);
    TPageFonts KeptPage(uint64_t Page) const;
    std::unique_ptr<TScratchBytes> FPageBytes;
    std::unique_ptr<TScratchArray<TPageRecord>> FPages;
    uint64_t FPageBytesEnd = 0;
    std::set<QPDFObjGen> FCompleted;
};

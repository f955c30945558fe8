#pragma once
// A page's content rewritten for its text layer: where a glyph was drawn for
// other characters than where its font first drew it, the copy of it that
// stands for those is shown in its place; a cluster of several glyphs is marked
// with its characters as the text it stands for (readers that follow such marks
// take them in place of its glyphs' own), and the glyphs drawn after the
// cluster's text ends are marked as standing for nothing.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

// A cluster of several glyphs: the place of its first glyph among those a page
// draws in its font, how many glyphs stand for its characters (up to the one
// reaching furthest, where readers end the text) and how many after those stand
// for nothing.
struct TGlyphCluster {
    uint64_t First = 0;
    uint32_t Count = 0, Quiet = 0;
    std::u32string Characters;
};

// What a page draws in one font: how many glyphs, a hash of their numbers (to
// know the writer's drawing for the one followed), the copies among them (by the
// glyph's place, the copy's index + 1) and its clusters of several glyphs.
struct TFontDrawing {
    uint64_t Count = 0;
    uint64_t Hash = 0;
    std::vector<std::pair<uint64_t, uint32_t>> Copies;
    std::vector<TGlyphCluster> Clusters;
};

// The hash of a sequence of glyph numbers, the next number taken in.
inline uint64_t NextGlyphHash(uint64_t Hash, uint32_t Number)
{
    return (Hash ^ Number) * 0x100000001B3ull + 1;
}

// A 16-bit value as four hexadecimal digits, as content strings and CMaps hold it.
std::string Hex4(uint32_t Value);

// A font resource of a page to rewrite: what the page draws in it, and the
// character identifier of its first copy (0: the font has no copies).
struct TFontRewrite {
    const TFontDrawing* Drawn = nullptr;
    uint32_t FirstCopy = 0;
};

// Rewrites the content stream Contents for the fonts given by resource name;
// a content that shows other glyphs in them than those followed is left as it is.
void RewriteTextContent(QPDFObjectHandle Contents, const std::map<std::string, TFontRewrite>& Fonts);

/*
 * Decides whether a font draws in colour, and finds a monochrome family for a character.
 * fontconfig is asked for fonts sorted by how near they come to the family, and candidates that
 * lack the character or are marked as colour are skipped. Each remaining candidate is then
 * accepted only when Qt, laying the character out in that family alone, draws it with a real glyph
 * from that same family in a font that is not in colour. The second check holds the answer to what
 * Qt itself would draw, not only to what fontconfig lists.
 */
#include "platform/pdf/engine/monochromefont.h"

#include <memory>

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>

bool ColourFont(const QRawFont& Font)
{
    // Any one of the CBDT (colour bitmaps), sbix (images) or COLR (layered colour glyphs) tables
    // makes the font count as colour.
    return !Font.fontTable("CBDT").isEmpty() || !Font.fontTable("sbix").isEmpty() ||
           !Font.fontTable("COLR").isEmpty();
}

namespace {

// Whether Qt draws Character in Family itself, with a glyph of a monochrome font.
bool DrawsInMonochrome(const QString& Family, char32_t Character)
{
    QFont font(Family);
    // Without merging, a character the family lacks comes out as glyph 0 instead of in a fallback
    // font, and the test below then rejects it.
    font.setStyleStrategy(QFont::NoFontMerging);
    QTextLayout layout(QString::fromUcs4(&Character, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // All four must hold: a single run, a first glyph other than 0, a run font that reports Family
    // itself as its name (Qt can resolve a family name to another), and no colour tables in it.
    return runs.size() == 1 && !runs[0].glyphIndexes().isEmpty() && runs[0].glyphIndexes()[0] != 0 &&
           runs[0].rawFont().familyName() == Family && !ColourFont(runs[0].rawFont());
}

}  // namespace

QString MonochromeFamily(const QString& Family, char32_t Character)
{
    // The deleters free the pattern, the character set and the sorted font set on every return,
    // the early ones included.
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                          FcPatternDestroy);
    const std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)> wanted(FcCharSetCreate(), FcCharSetDestroy);
    if (!pattern || !wanted)
        return QString();
    FcCharSetAddChar(wanted.get(), Character);
    const QByteArray family = Family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    // The pattern asks for the family, a character set holding Character, and no colour.
    FcPatternAddBool(pattern.get(), FC_COLOR, FcFalse);
    // The configuration and default substitutions fill in the pattern as fontconfig needs before
    // it sorts.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
            FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result), FcFontSetDestroy);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcCharSet* has = nullptr;
        FcBool colour = FcFalse;
        FcChar8* name = nullptr;
        // A font is skipped when it lacks a character set, lacks the character, is marked as
        // colour, or has no family name. A font that does not state FC_COLOR counts as monochrome.
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
            !FcCharSetHasChar(has, Character) ||
            (FcPatternGetBool(font, FC_COLOR, 0, &colour) == FcResultMatch && colour) ||
            FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch)
            continue;
        const QString candidate = QString::fromUtf8(reinterpret_cast<const char*>(name));
        if (DrawsInMonochrome(candidate, Character))
            return candidate;
    }
    // Empty also when the fontconfig objects could not be made or the sort returned nothing.
    return QString();
}

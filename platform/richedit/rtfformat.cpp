/*
 * Keeps RTF paragraph measures in twips and derives Qt's layout values from them, converts list
 * levels between QTextListFormat and their RTF definitions, reads a HYPERLINK field's target, and
 * builds list labels. Each setter stores twips and then calls ApplyLayout, so the derived margins,
 * line height and tabs always follow the stored twips. ListFormatOf writes a level into user
 * properties that ListLevelOf reads back unchanged. ListNumbering::Next must be called once per
 * item in document order, because its counters carry state from one item to the next.
 */
#include "platform/richedit/rtfformat.h"

#include <QList>
#include <QTextOption>

#include <algorithm>

namespace rtf {

QVector<int> TabStopTwips(const QTextBlockFormat& Format)
{
    // A paragraph without the property yields an invalid QVariant, so this returns an empty
    // vector.
    return Format.property(TabStops).value<QVector<int>>();
}

// Re-derives every layout value, not just this property's, so changing one measure cannot leave
// the others stale.
void SetParagraphTwips(QTextBlockFormat& Format, int Property, int Value)
{
    Format.setProperty(Property, Value);
    ApplyLayout(Format);
}

void SetTabStopTwips(QTextBlockFormat& Format, const QVector<int>& Twips)
{
    // An empty list removes the property rather than storing an empty vector; ApplyLayout then
    // sets no tabs.
    if (Twips.isEmpty())
        Format.clearProperty(TabStops);
    else
        Format.setProperty(TabStops, QVariant::fromValue(Twips));
    ApplyLayout(Format);
}

void ApplyLayout(QTextBlockFormat& Format)
{
    // A missing property reads as 0 twips. With 15 twips per pixel, a 720-twip indent (half an
    // inch) becomes 48 pixels.
    Format.setLeftMargin(TwipsToPixels(Twips(Format, LeftIndent)));
    Format.setRightMargin(TwipsToPixels(Twips(Format, RightIndent)));
    Format.setTextIndent(TwipsToPixels(Twips(Format, FirstLineIndent)));
    Format.setTopMargin(TwipsToPixels(Twips(Format, SpaceBefore)));
    Format.setBottomMargin(TwipsToPixels(Twips(Format, SpaceAfter)));
    const int spacing = Twips(Format, LineSpacing);
    // 0 means single spacing. With \slmult, 360 twips is 360 * 100 / 240 = 150%. Otherwise a
    // positive value is a minimum height and a negative one an exact height (-300 gives a fixed 20
    // pixels).
    if (spacing == 0)
        Format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    else if (Format.intProperty(LineSpacingMultiple) == 1)
        Format.setLineHeight(spacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (spacing > 0)
        Format.setLineHeight(TwipsToPixels(spacing), QTextBlockFormat::MinimumHeight);
    else
        Format.setLineHeight(TwipsToPixels(-spacing), QTextBlockFormat::FixedHeight);
    // Every stop becomes a left tab, and the list replaces any tab positions the format had.
    QList<QTextOption::Tab> tabs;
    for (const int twips : TabStopTwips(Format))
        tabs.append(QTextOption::Tab(TwipsToPixels(twips), QTextOption::LeftTab));
    Format.setTabPositions(tabs);
}

}  // namespace rtf

namespace rtf {

namespace {

QString Roman(int N)
{
    // Greedy subtraction from the largest value down, so 1994 gives m, cm, xc, iv. Output stops at
    // 40 characters, so huge numbers cannot build huge labels.
    static const std::array<std::pair<int, const char*>, 13> numerals {{{1000, "m"},
                                                                        {900, "cm"},
                                                                        {500, "d"},
                                                                        {400, "cd"},
                                                                        {100, "c"},
                                                                        {90, "xc"},
                                                                        {50, "l"},
                                                                        {40, "xl"},
                                                                        {10, "x"},
                                                                        {9, "ix"},
                                                                        {5, "v"},
                                                                        {4, "iv"},
                                                                        {1, "i"}}};
    QString text;
    for (const auto& [value, numeral] : numerals)
        for (; N >= value && text.size() < 40; N -= value)
            text += QLatin1String(numeral);
    return text;
}

// a to z, then aa to zz and so on, as word processors count.
QString Letters(int N)
{
    // 1 gives "a", 26 gives "z", 27 gives "aa", and 28 gives round 1 and letter (27 % 26) = 'b',
    // so "bb". The repeat count is capped at 40.
    const int round = (N - 1) / 26;
    return QString(std::min(round + 1, 40), QChar('a' + (N - 1) % 26));
}

QString NumberText(int N, int Style)
{
    // Roman numerals and letters cannot show zero or negatives, so those fall back to digits.
    if (N <= 0 && Style != NumberDecimal)
        return QString::number(N);
    switch (Style) {
    case NumberUpperRoman: return Roman(N).toUpper();
    case NumberLowerRoman: return Roman(N);
    case NumberUpperLetter: return Letters(N).toUpper();
    case NumberLowerLetter: return Letters(N);
    case NumberBullet:
    case NumberNone: return QString();
    default: return QString::number(N);
    }
}

// Characters 0 to 8 in a level's text stand for the numbers of levels 0 to 8.
bool IsPlaceholder(QChar C) { return C.unicode() < 9; }

}  // namespace

ListLevelDefinition ListLevelOf(const QTextListFormat& Format)
{
    ListLevelDefinition level;
    // An explicit level wins; otherwise Qt's indent minus one is used (indent 1 is level 0), both
    // clamped to 0..8.
    level.Level = Format.hasProperty(ListLevel) ? std::clamp(Format.intProperty(ListLevel), 0, 8)
                                                : std::clamp(Format.indent() - 1, 0, 8);
    // ListFormatOf always writes this property, so a format that has it returns its stored
    // definition unchanged.
    if (Format.hasProperty(ListNumberStyle)) {
        level.Style = Format.intProperty(ListNumberStyle);
        level.StartAt = Format.intProperty(ListStartAt);
        level.Text = Format.stringProperty(ListLevelText);
        level.Font = Format.stringProperty(ListLevelFont);
        level.FontCharset = Format.intProperty(ListLevelFontCharset);
        level.LevelStyles = Format.property(ListLevelStyles).value<QList<int>>();
        return level;
    }
    // Lists made in the editor get a label of prefix, this level's placeholder, and the suffix or
    // "." by default, so level 0 decimal gives "1.".
    const QString number =
            Format.numberPrefix() + QChar(level.Level) +
            (Format.hasProperty(QTextFormat::ListNumberSuffix) ? Format.numberSuffix() : QStringLiteral("."));
    switch (Format.style()) {
    case QTextListFormat::ListDecimal: level.Style = NumberDecimal; break;
    case QTextListFormat::ListUpperRoman: level.Style = NumberUpperRoman; break;
    case QTextListFormat::ListLowerRoman: level.Style = NumberLowerRoman; break;
    case QTextListFormat::ListUpperAlpha: level.Style = NumberUpperLetter; break;
    case QTextListFormat::ListLowerAlpha: level.Style = NumberLowerLetter; break;
    // Circle, square and unknown styles stay NumberBullet, with a bullet character as the label.
    case QTextListFormat::ListCircle: level.Text = QString(QChar(0x25E6)); return level;
    case QTextListFormat::ListSquare: level.Text = QString(QChar(0x25AA)); return level;
    default: level.Text = QString(QChar(0x2022)); return level;
    }
    level.Text = number;
    return level;
}

QTextListFormat ListFormatOf(const ListLevelDefinition& Level, int Identity)
{
    QTextListFormat format;
    switch (Level.Style) {
    case NumberDecimal: format.setStyle(QTextListFormat::ListDecimal); break;
    case NumberUpperRoman: format.setStyle(QTextListFormat::ListUpperRoman); break;
    case NumberLowerRoman: format.setStyle(QTextListFormat::ListLowerRoman); break;
    case NumberUpperLetter: format.setStyle(QTextListFormat::ListUpperAlpha); break;
    case NumberLowerLetter: format.setStyle(QTextListFormat::ListLowerAlpha); break;
    case NumberNone: format.setStyle(QTextListFormat::ListStyleUndefined); break;
    default: format.setStyle(QTextListFormat::ListDisc); break;
    }
    // The label is split around its own level's placeholder into Qt's prefix and suffix. A label
    // without it leaves Qt's default prefix and suffix.
    const qsizetype own = Level.Text.indexOf(QChar(Level.Level));
    if (own >= 0) {
        format.setNumberPrefix(Level.Text.left(own));
        format.setNumberSuffix(Level.Text.mid(own + 1));
    }
    // Indent is level + 1, the inverse of ListLevelOf's fallback.
    format.setIndent(Level.Level + 1);
    format.setProperty(ListIdentity, Identity);
    format.setProperty(ListLevel, Level.Level);
    format.setProperty(ListNumberStyle, Level.Style);
    format.setProperty(ListStartAt, Level.StartAt);
    format.setProperty(ListLevelText, Level.Text);
    // The font properties are set only for a level with a font of its own, so ListLevelOf reads an
    // empty family and charset 0 otherwise.
    if (!Level.Font.isEmpty()) {
        format.setProperty(ListLevelFont, Level.Font);
        format.setProperty(ListLevelFontCharset, Level.FontCharset);
    }
    if (!Level.LevelStyles.isEmpty())
        format.setProperty(ListLevelStyles, QVariant::fromValue(Level.LevelStyles));
    return format;
}

QString FromSymbolFont(QString Text)
{
    // The bullet of the font's own code page, and where fonts of symbols put it in Unicode.
    return Text.replace(QChar(0x00B7), QChar(0x2022)).replace(QChar(0xF0B7), QChar(0x2022));
}

QString HyperlinkTarget(const QString& Instruction)
{
    const QString text = Instruction.trimmed();
    if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return QString();
    QString target, place;
    // The switch whose argument comes next: \\l names the place, \\o and \\t take texts.
    QString switchNext;
    // Scanning starts at 9, just past "HYPERLINK". An unclosed quote takes the rest of the text as
    // its token.
    for (qsizetype at = 9; at < text.size();) {
        if (text[at].isSpace()) {
            ++at;
            continue;
        }
        QString token;
        const bool quoted = text[at] == '"';
        if (quoted) {
            const qsizetype close = text.indexOf('"', at + 1);
            token = text.mid(at + 1, close < 0 ? -1 : close - at - 1);
            at = close < 0 ? text.size() : close + 1;
        } else {
            qsizetype end = at;
            while (end < text.size() && !text[end].isSpace())
                ++end;
            token = text.mid(at, end - at);
            at = end;
        }
        // Only unquoted tokens count as switches. Any switch other than \l, \o or \t takes no
        // argument, so it clears the pending one.
        if (!quoted && token.startsWith('\\')) {
            switchNext = token == QLatin1String("\\l") || token == QLatin1String("\\o") ||
                                         token == QLatin1String("\\t")
                                 ? token
                                 : QString();
            continue;
        }
        // Only the first plain token with no pending switch becomes the target; the arguments of
        // \o and \t are dropped. For example, HYPERLINK "page.htm" \l "top" gives page.htm#top.
        if (switchNext == QLatin1String("\\l"))
            place = token;
        else if (switchNext.isEmpty() && target.isEmpty())
            target = token;
        switchNext.clear();
    }
    // A place without a target gives "#place".
    return place.isEmpty() ? target : target + '#' + place;
}

QString ListNumbering::Next(qint64 List, const ListLevelDefinition& Level)
{
    // A list seen for the first time gets zeroed counters, all levels not started.
    Counters& counters = FLists[List];
    const auto at = static_cast<size_t>(std::clamp(Level.Level, 0, 8));
    // A level's first item takes StartAt; each later item adds one.
    counters.Number[at] = counters.Started[at] ? counters.Number[at] + 1 : Level.StartAt;
    counters.Started[at] = true;
    counters.Style[at] = Level.Style;
    // An item below levels that have had none counts as their first.
    for (size_t above = 0; above < at; ++above)
        if (!counters.Started[above]) {
            counters.Number[above] = 1;
            counters.Started[above] = true;
        }
    // Deeper levels are marked not started, so after this item they begin again at their StartAt.
    for (size_t deeper = at + 1; deeper < counters.Started.size(); ++deeper)
        counters.Started[deeper] = false;
    if (Level.Style == NumberBullet && Level.Text.isEmpty())
        return QString(QChar(0x2022));
    // Charset 2 or the Symbol family means the text is in a symbol font, so its bullets are mapped
    // to U+2022.
    if (Level.Style == NumberBullet)
        return Level.FontCharset == 2 || Level.Font.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0
                       ? FromSymbolFont(Level.Text)
                       : Level.Text;
    QString label;
    for (const QChar c : Level.Text) {
        if (!IsPlaceholder(c)) {
            label += c;
            continue;
        }
        const auto level = static_cast<size_t>(c.unicode());
        // The list's own style for that level wins; otherwise the style last used at that level in
        // this list is used.
        const int style = level < static_cast<size_t>(Level.LevelStyles.size())
                                  ? Level.LevelStyles[static_cast<qsizetype>(level)]
                                  : counters.Style[level];
        // A level not yet started shows 1. With counters 2 and 3, text "\0.\1" gives "2.3".
        label += NumberText(counters.Started[level] ? counters.Number[level] : 1, style);
    }
    return label;
}

}  // namespace rtf

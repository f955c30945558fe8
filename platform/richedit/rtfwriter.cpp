#include "platform/richedit/rtfwriter.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/richedit/codepages.h"
#include "platform/richedit/rtfformat.h"
#include "platform/richedit/rtftablewords.h"

namespace rtf {

namespace {

struct FontEntry {
    QString Family;
    int Charset = 0;
    // A number of the table no font has (yet): one kept group's fonts are kept at theirs.
    bool Unused = false;
};

// A list as written: its \ls number and the definitions of the levels its items use.
struct WrittenList {
    WrittenList() { LevelFonts.fill(-1); }
    std::array<std::optional<ListLevelDefinition>, 9> Levels;
    std::array<int, 9> LevelFonts;  // font table index of a level's own font, or -1
};

// Fields by their ids and instructions, outermost first.
using FieldChain = std::vector<std::pair<int, QString>>;

class Writer {
public:
    Writer(const QTextDocument& Document, int From, int To, bool Whole)
        : FDocument(Document), FFrom(From), FTo(To), FWhole(Whole)
    {
        const QFont font = Document.defaultFont();
        FDefaultFamily = font.family();
        FDefaultPoints = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    }

    QByteArray Run()
    {
        KeepFontNumbers();
        FDefaultFont = FontIndex(FDefaultFamily, 0);
        const int defaultFont = FKeptDefaultFont >= 0 ? FKeptDefaultFont : FDefaultFont;
        FWordsInEffect = DefaultCharacterWords(defaultFont);
        QByteArray body;
        const QTextFrame* root = FDocument.rootFrame();
        Content(body, root->begin(), root->end(), 0, "\\par");
        CloseFields(body, 0);
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff" + QByteArray::number(defaultFont) +
                         "\\deflang1033{\\fonttbl";
        for (int i = 0; i < FFonts.size(); ++i)
            if (!FFonts[i].Unused)
                out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" +
                       QByteArray::number(FFonts[i].Charset) + ' ' +
                       FontName(FFonts[i].Family, FFonts[i].Charset) + ";}";
        out += '}';
        if (!FColors.isEmpty()) {
            out += "{\\colortbl ;";
            for (const QColor& c : FColors)
                out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
                       "\\blue" + QByteArray::number(c.blue()) + ';';
            out += '}';
        }
        ListTables(out);
        if (FWhole)
            out += FDocument.rootFrame()->frameFormat().property(DocumentSettings).toByteArray();
        out += "\r\n\\viewkind4\\uc1";
        out += body;
        out += "}\r\n";
        return out;
    }

private:
    // The blocks and tables from Begin to End, at a table depth; the last paragraph ends
    // with LastMark.
    void Content(QByteArray& Out, QTextFrame::iterator Begin, const QTextFrame::iterator& End, int Depth,
                 const char* LastMark)
    {
        bool afterTable = false;
        for (QTextFrame::iterator it = Begin; it != End; ++it) {
            QTextFrame::iterator next = it;
            ++next;
            if (QTextFrame* frame = it.currentFrame()) {
                const bool follows = std::exchange(afterTable, true);
                if (!Intersects(frame->firstPosition(), frame->lastPosition()))
                    continue;
                auto* table = qobject_cast<QTextTable*>(frame);
                CloseFields(Out, 0);
                const bool whole =
                        table && (FWhole || Within(table->firstPosition() - 1, table->lastPosition() + 1));
                if (whole && table->format().hasProperty(KeptGroup)) {
                    // An object whose result is this table (and those after it alike).
                    const int id = table->format().intProperty(KeptGroupId);
                    // (Out of the table before it, or the object's table would go on with it.)
                    if (id != FLastKeptGroup)
                        Out += (follows && Depth == 0 ? "\\pard" : "") +
                               table->format().property(KeptGroup).toByteArray() + "\r\n";
                    FLastKeptGroup = id;
                } else if (whole)
                    Table(Out, *table, Depth + 1);
                else
                    Content(Out, frame->begin(), frame->end(), Depth, "\\par");
                continue;
            }
            const QTextBlock block = it.currentBlock();
            const int markPosition = block.position() + block.length() - 1;
            if (!Intersects(block.position(), markPosition))
                continue;
            // The block that stands before each table holds nothing of its own.
            if (next != End && next.currentFrame() && block.length() == 1)
                continue;
            afterTable = false;
            Paragraph(Out, block, Depth);
            const bool last = next == End;
            // A field goes on over the paragraph mark only into a paragraph of its result.
            CloseFields(Out,
                        last || next.currentFrame() ? 0 : CommonFields(FirstFields(next.currentBlock())));
            if (FWhole || markPosition < FTo)
                Out += last && std::string_view(LastMark) != "\\par" ? LastMark : Mark(block.blockFormat());
            Out += "\r\n";
        }
    }

    // A paragraph's own mark: it may end a page or a section.
    static const char* Mark(const QTextBlockFormat& Format)
    {
        if (Format.boolProperty(EndsSection))
            return "\\sect";
        return Format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter ? "\\page" : "\\par";
    }

    bool Intersects(int First, int Last) const { return FWhole || (Last >= FFrom && First <= FTo); }
    bool Within(int First, int Last) const { return First >= FFrom && Last <= FTo; }

    void Table(QByteArray& Out, const QTextTable& Table, int Depth)
    {
        const char* cellMark = Depth == 1 ? "\\cell" : "\\nestcell";
        for (int row = 0; row < Table.rows(); ++row) {
            // A row read keeps its own words; a new one has the usual gap between cells.
            const QTextTableCell first = Table.cellAt(row, 0);
            const QVariant rowWords =
                    first.format().property(CellRowKeptWords).toMap().value(CoveredKey(0, row - first.row()));
            QByteArray definition = "\\trowd" + (rowWords.isValid() ? KeptWords(rowWords.toByteArray())
                                                                    : QByteArray("\\trgaph108"));
            bool nested = false;
            // The cells of the row in order: the cell that holds each, and where it stands in
            // that one when a merge covers it.
            std::vector<std::pair<QTextTableCell, QPoint>> cells;
            // The definition the row had before its cells, where it had another after them.
            QByteArray definedBefore;
            int edge = 0;
            for (int column = 0; column < Table.columns(); ++column) {
                const QTextTableCell cell = Table.cellAt(row, column);
                const QTextCharFormat format = cell.format();
                const int spanned = column - cell.column();
                if (format.boolProperty(CellPadding) && cell.firstPosition() == cell.lastPosition() &&
                    cell.rowSpan() == 1 && cell.columnSpan() == 1)
                    continue;
                const QList<int> edges = format.property(CellMergedEdges).value<QList<int>>();
                const bool oneCell = format.boolProperty(CellSpansColumns) && !edges.isEmpty();
                if (oneCell && spanned > 0)
                    continue;
                const QList<int> covered = format.property(CellCoveredEdges).value<QList<int>>();
                const qsizetype coveredAt = (row - cell.row() - 1) * cell.columnSpan() +
                                            (oneCell ? cell.columnSpan() - 1 : spanned);
                if (row > cell.row() && coveredAt < covered.size())
                    edge = covered[coveredAt];
                else if (oneCell)
                    edge = edges.last();
                else if (spanned < edges.size())
                    edge = edges[spanned];
                else if (spanned + 1 == cell.columnSpan() && format.hasProperty(CellRightEdge))
                    edge = format.intProperty(CellRightEdge);
                else
                    edge = NextCellEdge(edge);
                definition += KeptWords(format.property(CellKeptWords)
                                                .toMap()
                                                .value(CoveredKey(spanned, row - cell.row()))
                                                .toByteArray());
                if (cell.rowSpan() > 1)
                    definition += cell.row() == row ? "\\clvmgf" : "\\clvmrg";
                if (cell.columnSpan() > 1 && !oneCell)
                    definition += spanned == 0 ? "\\clmgf" : "\\clmrg";
                definition += "\\cellx" + QByteArray::number(edge);
                const QVariant atOpen = format.property(CellRowDefinedAtOpen)
                                                .toMap()
                                                .value(QString::number(row - cell.row()));
                if (atOpen.isValid() && definedBefore.isEmpty()) {
                    definedBefore = "\\trowd";
                    for (const int before : atOpen.value<QList<int>>())
                        definedBefore += "\\cellx" + QByteArray::number(before);
                }
                cells.emplace_back(cell, QPoint(spanned, row - cell.row()));
                for (auto it = cell.begin(); !it.atEnd() && !nested; ++it)
                    nested = it.currentFrame() != nullptr;
            }
            if (Depth == 1)
                Out += (definedBefore.isEmpty() ? definition : definedBefore) + "\r\n";
            for (const auto& [cell, at] : cells)
                CellContent(Out, cell, at, Depth, cellMark);
            if (Depth == 1)
                Out += (nested || !definedBefore.isEmpty() ? definition : QByteArray()) + "\\row\r\n";
            else
                Out += "{\\*\\nesttableprops" + definition + "\\nestrow}{\\nonesttables\\par}\r\n";
        }
    }

    // What a cell holds, or, where a merge covers it, the paragraphs of the merged cell that
    // it held when read (At: where it stands in the merged cell); a cell with none is empty.
    void CellContent(QByteArray& Out, const QTextTableCell& Cell, QPoint At, int Depth, const char* CellMark)
    {
        const auto coveredAt = [&](const QTextFrame::iterator& It) {
            // A table nested in the cell goes with the cell's paragraph before it.
            const int position =
                    It.currentFrame() ? It.currentFrame()->firstPosition() - 1 : It.currentBlock().position();
            return FDocument.findBlock(position).blockFormat().property(CellCoveredAt).toPoint();
        };
        std::vector<std::pair<QTextFrame::iterator, QTextFrame::iterator>> runs;
        for (QTextFrame::iterator it = Cell.begin(); it != Cell.end();) {
            const bool held = coveredAt(it) == At;
            QTextFrame::iterator end = it;
            while (end != Cell.end() && (coveredAt(end) == At) == held)
                ++end;
            if (held)
                runs.emplace_back(it, end);
            it = end;
        }
        if (runs.empty())
            Out += "\\pard\\intbl" + (Depth > 1 ? "\\itap" + QByteArray::number(Depth) : QByteArray()) +
                   CellMark + "\r\n";
        for (size_t run = 0; run < runs.size(); ++run)
            Content(Out, runs[run].first, runs[run].second, Depth,
                    run + 1 == runs.size() ? CellMark : "\\par");
    }

    // The start of the block's text in the range written, and its end.
    std::pair<int, int> FragmentRange(const QTextFragment& Fragment) const
    {
        const int start = FWhole ? Fragment.position() : std::max(Fragment.position(), FFrom);
        const int end = FWhole ? Fragment.position() + Fragment.length()
                               : std::min(Fragment.position() + Fragment.length(), FTo);
        return {start, end};
    }

    // The fields whose results hold the first characters of a block written.
    FieldChain FirstFields(const QTextBlock& Block)
    {
        for (auto it = Block.begin(); !it.atEnd(); ++it) {
            const auto [start, end] = FragmentRange(it.fragment());
            if (start < end)
                return FieldOf(it.fragment().charFormatIndex(), it.fragment().charFormat());
        }
        return {};
    }

    void Paragraph(QByteArray& Out, const QTextBlock& Block, int Depth)
    {
        CloseFields(Out, CommonFields(FirstFields(Block)));
        const QTextBlockFormat format = Block.blockFormat();
        Out += "\\pard";
        if (Depth > 0)
            Out += "\\intbl";
        if (Depth > 1)
            Out += "\\itap" + QByteArray::number(Depth);
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignRight)
            Out += "\\qr";
        else if (align & Qt::AlignHCenter)
            Out += "\\qc";
        else if (align & Qt::AlignJustify)
            Out += "\\qj";
        Measure(Out, "\\li", BlockTwips(format, LeftIndent, format.leftMargin()));
        Measure(Out, "\\ri", BlockTwips(format, RightIndent, format.rightMargin()));
        Measure(Out, "\\fi", BlockTwips(format, FirstLineIndent, format.textIndent()));
        Measure(Out, "\\sb", BlockTwips(format, SpaceBefore, format.topMargin()));
        Measure(Out, "\\sa", BlockTwips(format, SpaceAfter, format.bottomMargin()));
        if (const int spacing = format.intProperty(LineSpacing); spacing != 0)
            Out += "\\sl" + QByteArray::number(spacing) + "\\slmult" +
                   QByteArray::number(format.intProperty(LineSpacingMultiple));
        for (const int tab : TabStopTwips(format))
            Out += "\\tx" + QByteArray::number(tab);
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            Out += "\\pagebb";
        Out += format.property(KeptParagraphWords).toByteArray();
        FLastCharacters.clear();
        if (const QTextList* list = Block.textList())
            ListItem(Out, *list);
        for (auto it = Block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const auto [start, end] = FragmentRange(fragment);
            if (start >= end)
                continue;
            const QTextCharFormat chars = fragment.charFormat();
            const int formatIndex = fragment.charFormatIndex();
            Field(Out, FieldOf(formatIndex, chars));
            if (chars.hasProperty(KeptGroup)) {
                const int id = chars.intProperty(KeptGroupId);
                if (id != FLastKeptGroup) {
                    // An object's result is in the format around it, as it was read.
                    if (chars.isImageFormat())
                        CloseToggles(Out);
                    else if (chars.hasProperty(KeptGroupAround))
                        // (Kept groups' ids are apart from the document's format indexes.)
                        Characters(Out, -id,
                                   chars.property(KeptGroupAround).value<QTextFormat>().toCharFormat());
                    else
                        Characters(Out, formatIndex, chars);
                    Out += chars.property(KeptGroup).toByteArray();
                }
                FLastKeptGroup = id;
                continue;
            }
            FLastKeptGroup = 0;
            if (chars.isImageFormat()) {
                CloseToggles(Out);
                for (int i = start; i < end; ++i)
                    Picture(Out, chars.toImageFormat());
                continue;
            }
            Characters(Out, formatIndex, chars);
            const QString text = fragment.text();
            Text(Out, QStringView(text).mid(start - fragment.position(), end - start), *FEncoder,
                 chars.boolProperty(SymbolUnicodeText),
                 chars.hasProperty(SymbolFallbackByte) ? chars.intProperty(SymbolFallbackByte) : -1);
        }
        CloseToggles(Out);
        // An empty paragraph is as high as its mark's characters: theirs are written where
        // those in effect are others, and stay on for the mark (no text follows them). (An
        // empty cell's paragraph is as its cell's.)
        const QTextCharFormat mark = Block.charFormat();
        if (Block.length() == 1 && Depth == 0 && mark.fontPointSize() > 0 &&
            FWordsInEffect != CharacterWordsFor(Block.charFormatIndex(), mark).Words) {
            Characters(Out, Block.charFormatIndex(), mark);
            FOpenToggles.clear();
        }
    }

    static int BlockTwips(const QTextBlockFormat& Format, int Property, qreal Pixels)
    {
        return Format.hasProperty(Property) ? Format.intProperty(Property)
                                            : static_cast<int>(std::lround(Pixels * TwipsPerPixel));
    }

    static void Measure(QByteArray& Out, const char* Word, int Twips)
    {
        if (Twips != 0)
            Out += Word + QByteArray::number(Twips);
    }

    // ---- fields

    // The fields (their ids and instructions, outermost first) whose results hold a format;
    // made once for each of the document's formats, by their index.
    const FieldChain& FieldOf(int Index, const QTextCharFormat& Format)
    {
        auto known = FFieldOfFormat.find(Index);
        if (known != FFieldOfFormat.end())
            return known->second;
        FieldChain fields;
        const QList<int> outerIds = Format.property(FieldOuterIds).value<QList<int>>();
        const QStringList outerInstructions = Format.property(FieldOuterInstructions).toStringList();
        for (qsizetype i = 0; i < outerIds.size() && i < outerInstructions.size(); ++i)
            fields.emplace_back(outerIds[i], outerInstructions[i]);
        QString instruction = Format.stringProperty(FieldInstruction);
        if (instruction.isEmpty() && fields.empty() && Format.isAnchor() && !Format.anchorHref().isEmpty())
            instruction = "HYPERLINK \"" + Format.anchorHref() + '"';
        if (!instruction.isEmpty())
            fields.emplace_back(Format.intProperty(FieldId), instruction);
        return FFieldOfFormat.emplace(Index, std::move(fields)).first->second;
    }

    // How many of the fields open hold Fields too.
    size_t CommonFields(const FieldChain& Fields) const
    {
        size_t common = 0;
        while (common < FOpenFields.size() && common < Fields.size() && FOpenFields[common] == Fields[common])
            ++common;
        return common;
    }

    // Opens the fields a run of characters is the result of, closing those it is not in.
    void Field(QByteArray& Out, const FieldChain& Fields)
    {
        const size_t common = CommonFields(Fields);
        if (common == Fields.size() && common == FOpenFields.size())
            return;
        CloseFields(Out, common);
        for (size_t i = common; i < Fields.size(); ++i) {
            const QString& instruction = Fields[i].second;
            if (instruction.startsWith(RawInstructionMark))
                Out += "{\\field{" + QStringView(instruction).mid(1).toLatin1();
            else {
                Out += "{\\field{\\*\\fldinst\\plain\\f" + QByteArray::number(FDefaultFont) + ' ';
                Text(Out, instruction, Encoder(0));
            }
            Out += "}{\\fldrslt ";
            FOpenFields.push_back(Fields[i]);
            FWordsBeforeFields.push_back(FWordsInEffect);
        }
        FLastCharacters.clear();
    }

    // Closes the fields open beyond the first Keep.
    void CloseFields(QByteArray& Out, size_t Keep)
    {
        if (FOpenFields.size() <= Keep)
            return;
        CloseToggles(Out);
        while (FOpenFields.size() > Keep) {
            Out += "}}";
            FOpenFields.pop_back();
            FWordsInEffect = FWordsBeforeFields.back();
            FWordsBeforeFields.pop_back();
        }
        FLastCharacters.clear();
    }

    // ---- lists

    // The list words of an item and its label for readers that do not number lists.
    void ListItem(QByteArray& Out, const QTextList& List)
    {
        const ListLevelDefinition level = ListLevelOf(List.format());
        const int identity = List.format().intProperty(ListIdentity);
        const qint64 key = identity > 0 ? identity : -static_cast<qint64>(reinterpret_cast<quintptr>(&List));
        auto known = FListNumbers.find(key);
        if (known == FListNumbers.end()) {
            known = FListNumbers.emplace(key, static_cast<int>(FLists.size()) + 1).first;
            FLists.emplace_back();
        }
        WrittenList& written = FLists[static_cast<size_t>(known->second - 1)];
        const auto at = static_cast<size_t>(level.Level);
        if (!written.Levels[at]) {
            written.Levels[at] = level;
            written.LevelFonts[at] = level.Font.isEmpty() ? -1 : FontIndex(level.Font, level.FontCharset);
        }
        const QString label = FNumbering.Next(key, level);
        Out += "\\ls" + QByteArray::number(known->second) + "\\ilvl" + QByteArray::number(level.Level) +
               "{\\listtext\\plain\\f" + QByteArray::number(FDefaultFont) + ' ';
        Text(Out, label, Encoder(0));
        Out += "\\tab}";
    }

    void ListTables(QByteArray& Out)
    {
        if (FLists.empty())
            return;
        Out += "{\\*\\listtable";
        for (size_t i = 0; i < FLists.size(); ++i) {
            const QByteArray id = QByteArray::number(static_cast<int>(i) + 1);
            Out += "\r\n{\\list\\listtemplateid" + id;
            for (int at = 0; at < 9; ++at) {
                ListLevelDefinition level;
                level.Level = at;
                level.Style = NumberDecimal;
                level.Text = QString(QChar(at)) + '.';
                // A level no item uses numbers as the list's definition says.
                for (const auto& used : FLists[i].Levels)
                    if (used && at < used->LevelStyles.size())
                        level.Style = used->LevelStyles[at];
                if (level.Style == NumberBullet || level.Style == NumberNone)
                    level.Text = QString(QChar(0x2022));
                if (const auto& used = FLists[i].Levels[static_cast<size_t>(at)])
                    level = *used;
                ListLevel(Out, level, FLists[i].LevelFonts[static_cast<size_t>(at)]);
            }
            Out += "\\listid" + id + '}';
        }
        Out += "}\r\n{\\*\\listoverridetable";
        for (size_t i = 0; i < FLists.size(); ++i) {
            const QByteArray id = QByteArray::number(static_cast<int>(i) + 1);
            Out += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + '}';
        }
        Out += '}';
    }

    void ListLevel(QByteArray& Out, const ListLevelDefinition& Level, int Font)
    {
        const QByteArray style = QByteArray::number(Level.Style);
        const QStringView text = QStringView(Level.Text).left(MaxLevelTextLength);
        Out += "{\\listlevel\\levelnfc" + style + "\\levelnfcn" + style +
               "\\leveljc0\\levelfollow0\\levelstartat" + QByteArray::number(Level.StartAt) +
               "{\\leveltext\\'" + Hex(static_cast<int>(text.size()));
        QByteArray numbers;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.unicode() < 9) {
                Out += "\\'" + Hex(c.unicode());
                numbers += "\\'" + Hex(static_cast<int>(i + 1));
            } else
                Text(Out, QStringView(&c, 1), Encoder(0));
        }
        Out += ";}{\\levelnumbers" + numbers + ";}";
        if (Font >= 0)
            Out += "\\f" + QByteArray::number(Font);
        Out += "\\fi-360\\li" + QByteArray::number(720 * (Level.Level + 1)) + '}';
    }

    static QByteArray Hex(int Byte) { return QByteArray::number(Byte & 0xFF, 16).rightJustified(2, '0'); }

    // ---- characters

    // The words of a format of the document (by its index) and the encoder of its text.
    void Characters(QByteArray& Out, int Index, const QTextCharFormat& Format)
    {
        const auto& [words, encoder, closers, untoggled] = CharacterWordsFor(Index, Format);
        FEncoder = encoder;
        if (words == FLastCharacters)
            return;
        CloseToggles(Out);
        FLastCharacters = words;
        FWordsInEffect = words;
        FUntoggledWords = untoggled;
        FOpenToggles = closers;
        Out += words;
        Out += ' ';
    }

    // Turns off what the last character words turned on, before anything else is written:
    // some readers hold raised text back until it is closed, and lose it at a \plain.
    void CloseToggles(QByteArray& Out)
    {
        if (FOpenToggles.isEmpty())
            return;
        Out += FOpenToggles;
        FOpenToggles.clear();
        FWordsInEffect = FUntoggledWords;
        FLastCharacters.clear();
    }

    struct CharacterWordsOf {
        QByteArray Words;
        CodePageEncoder* Encoder;
        // The words that turn off the toggles Words turns on, and those in effect after them.
        QByteArray Closers;
        QByteArray Untoggled;
    };

    // The words of the characters a reader begins with: the default font, 12 points.
    QByteArray DefaultCharacterWords(int Font)
    {
        QTextCharFormat format;
        format.setFontFamilies({FFonts[Font].Family});
        if (FFonts[Font].Charset)
            format.setProperty(FontCharset, FFonts[Font].Charset);
        format.setFontPointSize(12);
        return CharacterWords(format).Words;
    }

    // The words of the characters of a format of the document, by its index.
    const CharacterWordsOf& CharacterWordsFor(int Index, const QTextCharFormat& Format)
    {
        auto known = FCharacterWords.find(Index);
        if (known == FCharacterWords.end())
            known = FCharacterWords.emplace(Index, CharacterWords(Format)).first;
        return known->second;
    }

    CharacterWordsOf CharacterWords(const QTextCharFormat& Format)
    {
        QByteArray closers;
        const auto toggle = [&](QByteArray& Words, const char* On, const char* Off) {
            Words += On;
            closers += Off;
        };
        QByteArray words = "\\plain";
        // (What stays on once the toggles are closed.)
        QByteArray untoggled = words;
        const auto add = [&](const QByteArray& Word) {
            words += Word;
            untoggled += Word;
        };
        const QStringList families = Format.fontFamilies().toStringList();
        const int font = FontIndex(families.isEmpty() ? FDefaultFamily : families.first(),
                                   Format.intProperty(FontCharset));
        add("\\f" + QByteArray::number(font));
        // A font of a Far East code page is its scripts' font too (which \\f alone does not
        // say to every reader).
        if (IsFarEast(FFonts[font].Charset))
            add("\\dbch\\af" + QByteArray::number(font) + "\\loch");
        const double points = Format.fontPointSize() > 0 ? Format.fontPointSize() : FDefaultPoints;
        add("\\fs" + QByteArray::number(static_cast<int>(std::lround(points * 2))));
        if (Format.fontWeight() >= QFont::DemiBold)
            toggle(words, "\\b", "\\b0");
        if (Format.fontItalic())
            toggle(words, "\\i", "\\i0");
        if (Format.fontUnderline())
            toggle(words, "\\ul", "\\ulnone");
        if (Format.fontStrikeOut())
            toggle(words, "\\strike", "\\strike0");
        if (Format.fontCapitalization() == QFont::AllUppercase)
            toggle(words, "\\caps", "\\caps0");
        else if (Format.fontCapitalization() == QFont::SmallCaps)
            toggle(words, "\\scaps", "\\scaps0");
        if (Format.boolProperty(HiddenText))
            toggle(words, "\\v", "\\v0");
        if (Format.hasProperty(QTextFormat::ForegroundBrush) && Format.foreground().style() != Qt::NoBrush)
            add("\\cf" + QByteArray::number(ColorIndex(Format.foreground().color())));
        if (Format.hasProperty(QTextFormat::BackgroundBrush) && Format.background().style() != Qt::NoBrush)
            add("\\highlight" + QByteArray::number(ColorIndex(Format.background().color())));
        if (Format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            toggle(words, "\\super", "\\nosupersub");
        else if (Format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            toggle(words, "\\sub", "\\nosupersub");
        return {words, &Encoder(FFonts[font].Charset), closers, untoggled};
    }

    static bool IsFarEast(int Charset)
    {
        const int codePage = CodePageOfCharset(Charset);
        return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
    }

    // The encoder of a font's charset; the document's own page is Windows-1252.
    CodePageEncoder& Encoder(int Charset)
    {
        const int codePage = CodePageOfCharset(Charset) ? CodePageOfCharset(Charset) : 1252;
        std::unique_ptr<CodePageEncoder>& encoder = FEncoders[codePage];
        if (!encoder)
            encoder = std::make_unique<CodePageEncoder>(codePage);
        return *encoder;
    }

    int FontIndex(const QString& Family, int Charset)
    {
        for (int i = 0; i < FFonts.size(); ++i)
            if (!FFonts[i].Unused && FFonts[i].Family == Family && FFonts[i].Charset == Charset)
                return i;
        for (int i = 0; i < FFonts.size(); ++i)
            if (FFonts[i].Unused) {
                FFonts[i] = {Family, Charset};
                return i;
            }
        FFonts.append({Family, Charset});
        return static_cast<int>(FFonts.size() - 1);
    }

    // Groups kept as read name fonts by their numbers in the table they were read with: the
    // table written has those fonts at those numbers (the first group's, where they differ),
    // and the default font of the first group that goes back to it is the default.
    void KeepFontNumbers()
    {
        for (const QTextFormat& format : FDocument.allFormats()) {
            for (const QVariant& each : format.property(KeptGroupFonts).toList()) {
                const QVariantList font = each.toList();
                if (font.size() != 3 && font.size() != 4)
                    continue;
                const int number = font[0].toInt();
                if (number < 0 || number > MaxKeptFontNumber)
                    continue;
                while (FFonts.size() <= number)
                    FFonts.append({QString(), 0, true});
                const FontEntry kept {font[1].toString(), font[2].toInt()};
                if (FFonts[number].Unused)
                    FFonts[number] = kept;
                if (font.size() == 4 && FKeptDefaultFont < 0 && FFonts[number].Family == kept.Family &&
                    FFonts[number].Charset == kept.Charset)
                    FKeptDefaultFont = number;
            }
        }
    }

    // Words kept as read, their colours as indexes of the colour table written.
    QByteArray KeptWords(const QByteArray& Words)
    {
        return WordsWithColours(Words, [this](const QColor& Colour) { return ColorIndex(Colour); });
    }

    int ColorIndex(const QColor& Color)
    {
        const QColor rgb = Color.toRgb();
        for (int i = 0; i < FColors.size(); ++i)
            if (FColors[i].rgb() == rgb.rgb())
                return i + 1;
        FColors.append(rgb);
        return static_cast<int>(FColors.size());
    }

    // Text in the code page of its font; what the page cannot hold goes as Unicode, and so
    // does text in its UnicodeForm, with the page's byte (or the Fallback byte it was read
    // with) for readers that take no Unicode.
    static void Text(QByteArray& Out, QStringView S, CodePageEncoder& Encoder, bool UnicodeForm = false,
                     int Fallback = -1)
    {
        // The character written last in the page's bytes (0: none).
        char32_t before = 0;
        for (qsizetype i = 0; i < S.size(); ++i) {
            const char16_t u = S[i].unicode();
            char32_t inPage = 0;
            if (u == '\\' || u == '{' || u == '}') {
                Out += '\\';
                Out += static_cast<char>(u);
            } else if (u == '\t')
                Out += "\\tab ";
            else if (u == QChar::LineSeparator)
                Out += "\\line ";
            else if (u == 0x00A0)
                Out += "\\~";
            else if (u == 0x00AD)
                Out += "\\-";
            else if (u < 0x20)
                continue;
            else if (u < 0x80 && !UnicodeForm) {
                Out += static_cast<char>(u);
                inPage = u;
            } else {
                const bool pair = QChar::isHighSurrogate(u) && i + 1 < S.size() &&
                                  QChar::isLowSurrogate(S[i + 1].unicode());
                const char32_t code = pair ? QChar::surrogateToUcs4(u, S[i + 1].unicode()) : u;
                const QByteArray bytes = Encoder.Encode(code);
                // A mark whose bytes would join the letter before into another character
                // goes as Unicode.
                const bool joins =
                        QChar::isMark(code) && before && Encoder.Joins(Encoder.Encode(before), bytes);
                if (!bytes.isEmpty() && !UnicodeForm && !joins) {
                    for (const char b : bytes)
                        Out += "\\'" + Hex(b);
                    inPage = code;
                } else {
                    const QByteArray fallback = UnicodeForm && Fallback >= 0       ? "\\'" + Hex(Fallback)
                                                : UnicodeForm && bytes.size() == 1 ? "\\'" + Hex(bytes[0])
                                                                                   : "?";
                    Out += "\\u" + QByteArray::number(static_cast<int>(static_cast<int16_t>(u))) + fallback;
                    if (pair)
                        Out += "\\u" +
                               QByteArray::number(
                                       static_cast<int>(static_cast<int16_t>(S[i + 1].unicode()))) +
                               '?';
                }
                if (pair)
                    ++i;
            }
            before = inPage;
        }
    }

    // A name in the font table, in its own charset's code page, and no ';', which would
    // end it; what the page cannot hold is a question mark.
    QByteArray FontName(const QString& Name, int Charset)
    {
        CodePageEncoder& encoder = Encoder(Charset);
        QByteArray out;
        for (const QChar c : Name) {
            const char16_t u = c.unicode();
            const QByteArray bytes = u >= 0x80 && !c.isSurrogate() ? encoder.Encode(u) : QByteArray();
            if (u == '\\' || u == '{' || u == '}')
                out += QByteArray("\\") + static_cast<char>(u);
            else if (u == ';' || u < ' ' || (u >= 0x80 && bytes.isEmpty()))
                out += '?';
            else if (u < 0x80)
                out += static_cast<char>(u);
            else
                for (const char b : bytes)
                    out += "\\'" + Hex(b);
        }
        return out;
    }

    void Picture(QByteArray& Out, const QTextImageFormat& Format)
    {
        QByteArray data = Format.property(PictureData).toByteArray();
        QByteArray kind = Format.property(PictureKind).toByteArray();
        const QImage image =
                FDocument.resource(QTextDocument::ImageResource, QUrl(Format.name())).value<QImage>();
        if (data.isEmpty() || kind.isEmpty()) {
            if (image.isNull())
                return;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            kind = "pngblip";
        }
        const int width = image.isNull() ? 0 : image.width();
        const int height = image.isNull() ? 0 : image.height();
        Out += "{\\pict\\" + kind + "\\picw" + QByteArray::number(width) + "\\pich" +
               QByteArray::number(height) + "\\picwgoal" +
               QByteArray::number(std::lround(Format.width() * TwipsPerPixel)) + "\\pichgoal" +
               QByteArray::number(std::lround(Format.height() * TwipsPerPixel));
        const QByteArray hex = data.toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128)
            Out += "\r\n" + hex.mid(i, 128);
        Out += '}';
        FLastCharacters.clear();
    }

    const QTextDocument& FDocument;
    const int FFrom, FTo;
    // The whole document: every paragraph mark is written, the last one too.
    const bool FWhole;
    QString FDefaultFamily;
    double FDefaultPoints = 10;
    QList<FontEntry> FFonts;
    int FDefaultFont = 0;
    int FKeptDefaultFont = -1;  // where a kept group goes back to its default font
    QList<QColor> FColors;
    QByteArray FLastCharacters;
    // The character words written last, in effect where no group they were in has closed.
    QByteArray FWordsInEffect;
    QByteArray FUntoggledWords;  // those once the toggles open are closed
    int FLastKeptGroup = 0;
    std::map<int, std::unique_ptr<CodePageEncoder>> FEncoders;
    CodePageEncoder* FEncoder = nullptr;
    FieldChain FOpenFields;
    // The character words in effect where each field open began.
    std::vector<QByteArray> FWordsBeforeFields;
    std::map<int, FieldChain> FFieldOfFormat;
    std::map<int, CharacterWordsOf> FCharacterWords;
    QByteArray FOpenToggles;
    std::map<qint64, int> FListNumbers;
    std::vector<WrittenList> FLists;
    ListNumbering FNumbering;
};

}  // namespace

QByteArray WriteRtf(const QTextDocument& Document)
{
    return Writer(Document, 0, Document.characterCount() - 1, true).Run();
}

QByteArray WriteRtf(const QTextCursor& Selection)
{
    if (!Selection.hasSelection())
        return WriteRtf(*Selection.document());
    return Writer(*Selection.document(), Selection.selectionStart(), Selection.selectionEnd(), false).Run();
}

}  // namespace rtf

#include "platform/richedit/rtfreader.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/richedit/codepages.h"
#include "platform/richedit/rtfformat.h"
#include "platform/richedit/rtfrowsahead.h"
#include "platform/richedit/rtftablewords.h"

namespace rtf {

bool LooksLikeRtf(const QByteArray& Data) { return Data.startsWith("{\\rtf"); }

namespace {

// Pictures larger than this are not decoded (a small file can claim a huge image).
constexpr qint64 MaxPicturePixels = 40'000'000;
constexpr int DefaultFontSizeHalfPoints = 24;
// Tables nested deeper than this are read as the cells of the deepest one.
constexpr int MaxTableDepth = 16;
// A table grows by this part of its rows when a row comes that it does not have.
constexpr int RowsAheadPart = 8;
// Tables are made no wider than this before their cells come.
constexpr int MaxTableColumns = 64;
// Names the pictures read, unique in the process.
int PicturesRead = 0;

// ObjectBody: an OLE object's group, of which only the result is shown. FieldInstruction,
// LevelText and NumberText gather text that is not the document's.
enum class Destination {
    Text,
    Skip,
    FontTable,
    ColorTable,
    Picture,
    BulletMarker,
    NumberText,
    ObjectBody,
    FieldInstruction,
    ListTable,
    LevelText,
    ListOverrides,
    ListLabel,
};

bool TakesText(Destination D)
{
    return D == Destination::Text || D == Destination::FieldInstruction || D == Destination::LevelText ||
           D == Destination::NumberText || D == Destination::ListLabel;
}

// A control word as read. Most are short: those compare as one number, as each is tested
// against long chains of the words a destination knows.
class WordName {
public:
    explicit WordName(std::string_view Text) : FText(Text), FPacked(Pack(Text)) { }
    std::string_view Text() const { return FText; }
    std::uint64_t Packed() const { return FPacked; }
    template<size_t N> bool operator==(const char (&Name)[N]) const
    {
        const std::string_view name(Name, N - 1);
        return name.size() <= 8 ? FPacked == Pack(name) : FText == name;
    }

    // Longer words pack to 0, as no name does.
    static constexpr std::uint64_t Pack(std::string_view Text)
    {
        if (Text.size() > 8)
            return 0;
        std::uint64_t packed = 0;
        for (const char c : Text)
            packed = packed << 8 | static_cast<unsigned char>(c);
        return packed;
    }

private:
    std::string_view FText;
    std::uint64_t FPacked;
};

// Control words to look up (every word read is looked up in some): in order, as numbers
// where they are short, one is found in a few steps.
class WordSet {
public:
    template<size_t N> explicit WordSet(const std::array<std::string_view, N>& Names)
    {
        for (const std::string_view name : Names)
            if (WordName::Pack(name))
                FShort.push_back(WordName::Pack(name));
            else
                FLong.push_back(name);
        std::sort(FShort.begin(), FShort.end());
        std::sort(FLong.begin(), FLong.end());
    }
    bool Has(const WordName& W) const
    {
        return W.Packed() ? std::binary_search(FShort.begin(), FShort.end(), W.Packed())
                          : std::binary_search(FLong.begin(), FLong.end(), W.Text());
    }

private:
    std::vector<std::uint64_t> FShort;
    std::vector<std::string_view> FLong;
};

// The numbering of the older paragraph form (\pn).
struct OldNumbering {
    bool Active = false;
    // A paragraph without a label of its own in the list around it (\pnlvlcont).
    bool GoesOn = false;
    int Font = -1;  // \pnf
    int Level = 0;
    int Style = NumberDecimal;
    int StartAt = 1;
    QString Before, After;
    bool operator==(const OldNumbering&) const = default;
};

struct ParaState {
    int Alignment = 0;  // 0 left, 1 right, 2 centre, 3 justified
    int LeftIndent = 0, RightIndent = 0, FirstLineIndent = 0;
    int SpaceBefore = 0, SpaceAfter = 0;
    int LineSpacing = 0, LineSpacingMultiple = 0;
    QVector<int> TabStops;
    int ListOverride = -1, ListLevel = 0;  // \ls (-1: none), \ilvl
    OldNumbering Numbering;
    int TableDepth = 0;  // \intbl, \itap
    // Words the editor has no use for (\keepn), as read; a page break before (\pagebb).
    QByteArray KeptWords;
    bool PageBreakBefore = false;
    bool operator==(const ParaState&) const = default;
};

// Which characters the text that follows holds (\loch, \hich, \dbch): the associated font
// (\af) and the font (\f) said after one are those characters' own.
enum class CharacterKind { Any, Low, High, DoubleByte };

struct CharState {
    int Font = -1;
    CharacterKind Kind = CharacterKind::Any;
    // The fonts of Latin letters (below 0x80), of the other single-byte characters and of the
    // Far East scripts, where they have one of their own (-1: Font).
    int LowFont = -1, HighFont = -1, DoubleByteFont = -1;
    bool HasKindFonts() const { return LowFont >= 0 || HighFont >= 0 || DoubleByteFont >= 0; }
    // The font of a kind of characters (-1: Font).
    int FontOf(CharacterKind Of) const
    {
        return Of == CharacterKind::Low          ? LowFont
               : Of == CharacterKind::High       ? HighFont
               : Of == CharacterKind::DoubleByte ? DoubleByteFont
                                                 : -1;
    }
    void SetKindFont(int Value)
    {
        if (Kind == CharacterKind::Low)
            LowFont = Value;
        else if (Kind == CharacterKind::High)
            HighFont = Value;
        else if (Kind == CharacterKind::DoubleByte)
            DoubleByteFont = Value;
    }
    int SizeHalfPoints = DefaultFontSizeHalfPoints;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false, Hidden = false;
    bool Caps = false, SmallCaps = false;
    int Color = 0, Highlight = 0, Background = 0;
    int VerticalAlignment = 0;  // 0 normal, 1 superscript, 2 subscript
    // Text in a symbol font given in its Unicode form (\u), not as the font's bytes.
    bool SymbolUnicode = false;
    int SymbolFallback = -1;  // its byte for readers without Unicode, where the file gave one
    bool operator==(const CharState&) const = default;
};

struct Picture {
    QByteArray Kind;
    QByteArray Data;
    bool HighNibble = true;
    int Width = 0, Height = 0, GoalWidth = 0, GoalHeight = 0, ScaleX = 100, ScaleY = 100;
    // The group is the picture from its start: one we cannot show can be kept whole.
    bool WholeGroup = true;
};

struct Group {
    Destination Dest = Destination::Text;
    CharState Chars;
    ParaState Para;
    int UnicodeSkip = 1;
    // Where the group's '{' stands, and whether it is an object to keep whole.
    qsizetype Start = 0;
    int StartPosition = 0;
    bool KeepsObject = false;
    int ObjectStartPosition = 0;
    // The table the object began in, and its cell then: an object that ends cells of it
    // is no whole of its own.
    size_t ObjectTableDepth = 0;
    const QTextTable* ObjectTable = nullptr;
    int ObjectRow = 0, ObjectColumn = 0;
    // A destination the document does not show (a footnote, a header, a bookmark) or a
    // field without a result: kept whole in its place. One that does not open its group is
    // kept from its "\*" on (what the group showed before it stays shown).
    bool KeepsDestination = false;
    qsizetype KeptFrom = -1;
    bool OpensField = false;
    // The group is a field's instruction from its start; it holds a field or a form field's
    // data (and is kept as read).
    bool OpensInstruction = false, NestsField = false;
    // The field the group is part of, and the fields whose results it holds: an index of
    // FResultChains (-1: none).
    int Field = -1, ResultOf = -1;
    // Opens a list definition, a level of one, or a text of the older numbering.
    bool OpensList = false, OpensLevel = false, NumberTextAfter = false;
    // Row definitions inside describe the rows of a nested table.
    bool NestedRowProperties = false;
    // A shape's picture (\shppict), which its alternative after it repeats; an alternative
    // (\nonshppict) with none before it.
    bool OpensShapePicture = false, OpensPictureAlternative = false;
    // Holds text in two forms (\upr), or is the Unicode form (\ud): its contents are read as
    // those of the group around it.
    bool OpensTextForms = false;
    // An outer row was defined here after this many rows had ended: until it ends, its
    // cell marks end cells and its paragraphs are in its cells, whether they say so or not.
    int RowDefinedAfter = -1;

    // A group inside opens as a copy of this one, and this one needs not know where it
    // began (it keeps no bytes of its own).
    bool Fresh() const
    {
        return !KeepsObject && !KeepsDestination && !OpensField && !OpensList && !OpensLevel &&
               !NumberTextAfter && !OpensShapePicture && !OpensPictureAlternative && !OpensTextForms &&
               Dest != Destination::Picture && Dest != Destination::FieldInstruction;
    }
};

// The open groups. A group that changes nothing of the one around it (most of a deep
// nesting) is counted, not copied: the stack takes memory in proportion to the groups that
// set something, and so to the input, however deep it goes.
class GroupStack {
public:
    size_t Depth() const { return FDepth; }
    // The innermost group, to read.
    const Group& Peek() const { return FRuns.back().Copy; }
    // The innermost group, to change: its own copy.
    Group& Top() { return Own(FRuns.size() - 1); }
    // The innermost group that Is holds for, to change; the outermost when none does.
    template<typename Predicate> Group& Find(Predicate Is)
    {
        for (size_t run = FRuns.size(); run-- > 0;)
            if (Is(FRuns[run].Copy))
                return Own(run);
        return FRuns.front().Copy;
    }
    template<typename Predicate> const Group& FindToRead(Predicate Is) const
    {
        for (size_t run = FRuns.size(); run-- > 0;)
            if (Is(FRuns[run].Copy))
                return FRuns[run].Copy;
        return FRuns.front().Copy;
    }

    template<typename Predicate> bool Any(Predicate Is) const
    {
        return std::any_of(FRuns.begin(), FRuns.end(), [&](const Run& R) { return Is(R.Copy); });
    }

    // Each run of alike groups, outermost first, with how many groups it stands for.
    template<typename Visit> void EachRun(Visit V) const
    {
        for (const Run& run : FRuns)
            V(run.Copy, run.Count);
    }

    // A group inside the innermost one, opened at Start (the brace) and Position (in the
    // document).
    void Open(qsizetype Start, int Position)
    {
        ++FDepth;
        Run& top = FRuns.back();
        if (top.Copy.Fresh()) {
            ++top.Count;
        } else {
            FRuns.push_back({top.Copy, 1});
            FRuns.back().Copy.KeepsObject = FRuns.back().Copy.KeepsDestination = false;
            FRuns.back().Copy.KeptFrom = -1;
            FRuns.back().Copy.OpensField = FRuns.back().Copy.OpensInstruction = FRuns.back().Copy.NestsField =
                    false;
            FRuns.back().Copy.OpensList = FRuns.back().Copy.OpensLevel = false;
            FRuns.back().Copy.NumberTextAfter = FRuns.back().Copy.OpensShapePicture = false;
            FRuns.back().Copy.OpensPictureAlternative = FRuns.back().Copy.OpensTextForms = false;
        }
        FRuns.back().Copy.Start = Start;
        FRuns.back().Copy.StartPosition = Position;
    }
    void OpenFirst() { FRuns.push_back({Group {}, 1}), FDepth = 1; }
    // Closes the innermost group; false when it was one of several alike, which leaves
    // nothing to do. The group around it has had a group inside: it is not at its start.
    bool Close(Group& Closed)
    {
        --FDepth;
        Run& top = FRuns.back();
        if (top.Count > 1) {
            --top.Count;
            top.Copy.Start = -1;
            top.Copy.StartPosition = -1;
            return false;
        }
        Closed = std::move(top.Copy);
        FRuns.pop_back();
        return true;
    }

private:
    struct Run {
        Group Copy;
        size_t Count = 1;
    };
    Group& Own(size_t At)
    {
        if (FRuns[At].Count > 1) {
            --FRuns[At].Count;
            Run own {FRuns[At].Copy, 1};
            FRuns[At].Copy.Start = FRuns[At].Copy.StartPosition = -1;
            FRuns.insert(FRuns.begin() + static_cast<std::ptrdiff_t>(At) + 1, std::move(own));
            return FRuns[At + 1].Copy;
        }
        return FRuns[At].Copy;
    }
    std::vector<Run> FRuns;
    size_t FDepth = 0;
};

// A table being read, at one depth of nesting.
// A cell of a row's definition: its right edge (\cellx) and the merges it is in.
struct CellDefinition {
    int Edge = 0;
    int Merge = 0;
    CellWords Words;
    bool operator==(const CellDefinition&) const = default;
};
enum CellMerges { MergeFirst = 1, MergeOn = 2, MergeDownFirst = 4, MergeDownOn = 8 };

struct TableInProgress {
    // Gone when an object that held the table is kept in its place.
    QPointer<QTextTable> Table;
    int Row = 0, Column = 0;
    // How many columns the rows read so far have used, and how many rows: an outer table is
    // made with the rows the data shows ahead, and grows when more come (a row at a time
    // would have Qt lay out its grid again for each); rows no cell came to go when it closes
    // (Qt takes away many rows at once in a time that grows with their square).
    int ColumnsFilled = 0;
    int RowsFilled = 1;
    // The cell at Row, Column is not open yet: it opens with what comes next.
    bool CellPending = false;
    // The right edges of the columns of the last row that had a cell in each (an outer
    // table's), and the first and last of them each cell of the row being read covers,
    // where its cells span columns of the rows above (empty: a column a cell).
    std::vector<int> Grid;
    std::vector<std::pair<int, int>> Spans;
    // The row's definition when its first cell opened (the spans follow it).
    std::vector<CellDefinition> DefinedAtOpen;
    // The row's cells are placed over the columns of the rows above.
    bool Spread = false;
    // How many of the row's cells part the columns of the rows above, where its definition
    // made their cells span them; 0: none. Whether the rows above could be spread so when its
    // first cell opened.
    int SpreadAbove = 0;
    bool AboveFit = false;
    // The grid the rows above were last held against, how many rows from the first fit it,
    // and whether the next does not.
    std::vector<int> FitGrid;
    int RowsFit = 0;
    bool Misfit = false;
    // The words of the row's own definition, when it ends.
    RowWords Definition;
};

struct Font {
    QString Name;
    // As the table names it (-1: not), then as it is written back: the charset of the
    // font's code page (0 where none has it, whose text is then written as Unicode).
    int Charset = -1;
    int CodePage = 1252;
};

// Hashes of the states formats are kept by: equal states hash alike, and the fields that
// tell most states apart are enough for that.
struct StateHash {
    static size_t Mix(size_t Hash, int Value)
    {
        return (Hash ^ static_cast<size_t>(Value)) * 0x100000001b3ULL;
    }
    size_t operator()(const std::pair<CharState, int>& K) const
    {
        const CharState& c = K.first;
        size_t h = 0xcbf29ce484222325ULL;
        for (const int value :
             {c.Font, c.SizeHalfPoints, c.Color, c.Highlight, c.Background, c.VerticalAlignment,
              c.Bold | c.Italic << 1 | c.Underline << 2 | c.StrikeOut << 3 | c.Hidden << 4 | c.Caps << 5 |
                      c.SmallCaps << 6,
              K.second})
            h = Mix(h, value);
        return h;
    }
    size_t operator()(const ParaState& P) const
    {
        size_t h = 0xcbf29ce484222325ULL;
        for (const int value : {P.Alignment, P.LeftIndent, P.RightIndent, P.FirstLineIndent, P.SpaceBefore,
                                P.SpaceAfter, P.LineSpacing, static_cast<int>(P.TabStops.size())})
            h = Mix(h, value);
        return h;
    }
};

// The formats made so far, by what each was made of: a format used again costs Qt less than
// a new one alike. A document of many (each field's result has its own) starts them afresh.
template<typename Key, typename Format> class KeptFormats {
public:
    const Format* Find(const Key& K) const
    {
        const auto kept = FKept.find(K);
        return kept == FKept.end() ? nullptr : &kept->second;
    }
    const Format& Keep(const Key& K, const Format& F)
    {
        if (FKept.size() >= Size)
            FKept.clear();
        return FKept.insert_or_assign(K, F).first->second;
    }
    void Clear() { FKept.clear(); }

private:
    static constexpr size_t Size = 4096;
    std::unordered_map<Key, Format, StateHash> FKept;
};

class Reader {
public:
    Reader(const QByteArray& Data, QTextCursor& Cursor, const ReadOptions& Options)
        : FData(Data), FCursor(Cursor), FOptions(Options),
          FEnd(Options.ByteLimit > 0 ? std::min(Options.ByteLimit, Data.size()) : Data.size())
    {
    }

    ReadResult Run()
    {
        FCursor.beginEditBlock();
        FCursor.removeSelectedText();
        if (FOptions.WholeDocument) {
            // The document's settings are those it reads.
            QTextFrame* root = FCursor.document()->rootFrame();
            QTextFrameFormat format = root->frameFormat();
            if (format.hasProperty(DocumentSettings)) {
                format.clearProperty(DocumentSettings);
                root->setFrameFormat(format);
            }
        }
        FFirstBlock = FCursor.block().blockNumber();
        Parse();
        Flush();
        EndSurrogate();
        while (FGroups.Depth() > 1)
            EndGroup(FEnd, false);
        CommitRun();
        // A last mark still to come goes in as the paragraph before it ended, as the end of
        // the document below expects.
        PlaceDueMark(FFinishedPara);
        EnterTables(0, false);
        PutKeptAwaiting(FCursor);
        FinishParagraph(false);
        LeaveBlockAhead();
        FCursor.endEditBlock();
        return FResult;
    }

private:
    void Note(const QString& Damage)
    {
        if (FResult.Damage.isEmpty())
            FResult.Damage = Damage;
    }
    Group& Top() { return FGroups.Top(); }
    const Group& Peek() const { return FGroups.Peek(); }

    void Parse()
    {
        FGroups.OpenFirst();
        const char* data = FData.constData();
        while (FPos < FEnd) {
            const char c = data[FPos];
            // "\*" marks the control word right after it: a brace or text between ends that.
            if (c != '\\' && c != '\r' && c != '\n' && c != ' ')
                FIgnorable = false;
            if (c == '{') {
                BeginGroup();
                ++FPos;
            } else if (c == '}') {
                ++FPos;
                if (FGroups.Depth() <= 1) {
                    Note(QStringLiteral("a group closes that was never opened"));
                    continue;
                }
                EndGroup(FPos, true);
                if (FGroups.Depth() == 1) {
                    if (!FData.mid(FPos, FEnd - FPos).trimmed().replace('\0', "").isEmpty())
                        Note(QStringLiteral("text after the document's end"));
                    return;
                }
            } else if (c == '\\') {
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                ++FPos;
            } else if (Peek().Dest == Destination::Text && FSkipCount == 0 &&
                       static_cast<unsigned char>(c) >= 0x20) {
                // Plain text, the bulk of a document: taken in one run.
                const qsizetype start = FPos;
                while (FPos < FEnd && IsPlainText(data[FPos]))
                    ++FPos;
                FPending.append(data + start, FPos - start);
            } else {
                Character(static_cast<unsigned char>(c));
                ++FPos;
            }
        }
        if (FGroups.Depth() > 1 && FOptions.ByteLimit == 0)
            Note(QStringLiteral("the document ends inside a group"));
    }

    static bool IsPlainText(char c)
    {
        return c != '{' && c != '}' && c != '\\' && c != '\r' && c != '\n' && c != '\t' &&
               static_cast<unsigned char>(c) >= 0x20;
    }

    void BeginGroup()
    {
        Flush();
        EndSurrogate();
        FSkipCount = 0;
        FGroups.Open(FPos, Position());
    }

    // A group that the data ends inside (Closed false) is not kept: its bytes are not whole.
    void EndGroup(qsizetype EndPos, bool Closed)
    {
        Flush();
        EndSurrogate();
        FSkipCount = 0;
        Group closing;
        if (!FGroups.Close(closing)) {
            if (Peek().Dest == Destination::Text && (FParagraphHasContent || !FRun.isEmpty()))
                FParaAroundCarried = Peek().Para;
            return;
        }
        // Paragraph properties set in a group that held the paragraph's text hold for it, and
        // go on holding past the groups around it that set none after it closed.
        // (Those an object's result, or a field kept as read, sets are their own.)
        const bool keptField = closing.OpensField && Closed && Peek().Dest == Destination::Text &&
                               Position() == closing.StartPosition;
        std::optional<ParaState> carriedBefore;
        if ((closing.KeepsObject || closing.OpensField || closing.OpensPictureAlternative) &&
            !FCarriedBeforeKept.empty()) {
            carriedBefore = FCarriedBeforeKept.back();
            FCarriedBeforeKept.pop_back();
        }
        if (closing.KeepsObject || keptField || closing.OpensPictureAlternative)
            FCarriedPara = carriedBefore;
        else if (closing.Dest == Destination::Text && (FParagraphHasContent || !FRun.isEmpty())) {
            const bool innerHolds = FCarriedPara && closing.Para == FParaAroundCarried;
            if (!innerHolds && !(closing.Para == Peek().Para))
                FCarriedPara = closing.Para;
            FParaAroundCarried = Peek().Para;
        }
        if ((closing.Dest == Destination::Picture && Peek().Dest != Destination::Picture) ||
            closing.KeepsObject)
            CommitRun();
        if (closing.Dest == Destination::Picture && Peek().Dest != Destination::Picture)
            InsertPicture(closing, EndPos, Closed);
        if (closing.KeepsObject && Closed)
            KeepObject(closing, EndPos);
        if (closing.KeepsDestination && Closed && Peek().Dest == Destination::Text)
            Keep(closing.KeptFrom < 0 ? FData.mid(closing.Start, EndPos - closing.Start)
                                      : '{' + FData.mid(closing.KeptFrom, EndPos - closing.KeptFrom));
        if (keptField) {
            if (const auto [symbol, font] = SymbolOf(FFields[static_cast<size_t>(closing.Field)]);
                !symbol.isNull())
                KeepSymbol(closing, EndPos, symbol, font);
            else
                Keep(FData.mid(closing.Start, EndPos - closing.Start));
        }
        if (closing.OpensShapePicture && Closed)
            FAfterShapePicture = EndPos;
        if (closing.OpensPictureAlternative && Closed && Peek().Dest == Destination::Text)
            KeepPictureAlternative(FData.mid(closing.Start, EndPos - closing.Start), closing.StartPosition);
        if (closing.Dest == Destination::FontTable && FFontEntryOpen)
            FinishFontEntry();
        if (closing.Dest == Destination::FieldInstruction && Peek().Dest != Destination::FieldInstruction &&
            Closed && closing.OpensInstruction && closing.NestsField)
            FFields[static_cast<size_t>(closing.Field)] =
                    RawInstructionMark +
                    QString::fromLatin1(FData.mid(closing.Start + 1, EndPos - closing.Start - 2));
        if (closing.Dest == Destination::LevelText && Peek().Dest != Destination::LevelText) {
            FLevel.Text = FLevelText.left(std::max(FLevelTextLength, 0));
            FLevelText.clear();
        }
        if (closing.Dest == Destination::NumberText && Peek().Dest != Destination::NumberText) {
            OldNumbering& numbering = FindParagraphGroup().Para.Numbering;
            (closing.NumberTextAfter ? numbering.After : numbering.Before) = FNumberText;
            FNumberText.clear();
        }
        if (closing.OpensLevel) {
            if (const auto font = FFonts.find(FLevelFont); font != FFonts.end()) {
                FLevel.Font = font->Name;
                FLevel.FontCharset = font->Charset;
            }
            if (Peek().Dest == Destination::ListOverrides)
                EndOverrideLevel();
            else if (FLevelCount < static_cast<int>(FLevels.size()))
                FLevels[static_cast<size_t>(FLevelCount++)] = FLevel;
        }
        if (closing.OpensList)
            FListDefinitions.insert(FListId, FLevels);
        if (closing.OpensTextForms)
            --FTextFormGroups;
    }

    // ---- control words

    void ControlWord()
    {
        ++FPos;  // the backslash
        if (FPos >= FEnd)
            return;
        const char* data = FData.constData();
        const char c = data[FPos];
        if (!IsLetter(c)) {
            ++FPos;
            Symbol(c);
            return;
        }
        const qsizetype wordStart = FPos;
        FWordStart = wordStart - 1;
        while (FPos < FEnd && IsLetter(data[FPos]))
            ++FPos;
        const WordName word(std::string_view(data + wordStart,
                                             static_cast<size_t>(std::min<qsizetype>(FPos - wordStart, 32))));
        bool hasParameter = false;
        long long parameter = 0;
        bool negative = false;
        if (FPos < FEnd && data[FPos] == '-') {
            negative = true;
            ++FPos;
        }
        while (FPos < FEnd && data[FPos] >= '0' && data[FPos] <= '9') {
            hasParameter = true;
            parameter = std::min<long long>(parameter * 10 + (data[FPos] - '0'), 1LL << 40);
            ++FPos;
        }
        if (negative)
            parameter = -parameter;
        if (FPos < FEnd && data[FPos] == ' ')
            ++FPos;
        const int value = static_cast<int>(std::clamp<long long>(parameter, INT_MIN, INT_MAX));
        Word(word, hasParameter, value);
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void Symbol(char c)
    {
        FIgnorable = c == '*';
        if (FIgnorable)
            FIgnorableAt = FPos - 2;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // The character itself, whatever the code page.
            if (TakesText(Peek().Dest))
                Special(QLatin1Char(c));
            else
                Character(static_cast<unsigned char>(c));
            return;
        case '~': Special(QChar(0x00A0)); return;
        case '_': Special(QChar(0x2011)); return;
        case '-': Special(QChar(0x00AD)); return;
        case '*': return;
        case '\'': HexCharacter(); return;
        case '\r':
        case '\n': ParagraphMark(); return;
        default: return;
        }
    }

    void HexCharacter()
    {
        int value = 0;
        for (int i = 0; i < 2; ++i) {
            const int digit = FPos < FEnd ? HexDigit(FData[FPos]) : -1;
            if (digit < 0)
                return;
            value = value * 16 + digit;
            ++FPos;
        }
        Character(static_cast<unsigned char>(value));
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void Word(const WordName& W, bool HasParameter, int Value)
    {
        const bool ignorable = FIgnorable;
        FIgnorable = false;
        Flush();
        if (!(W == "u"))
            EndSurrogate();
        Group& g = Top();
        // Binary data is skipped wherever it stands, as the groups kept as read skip it.
        if ((g.Dest == Destination::Skip || g.Dest == Destination::ObjectBody) && W == "bin") {
            SkipBinary(Value);
            return;
        }
        if (g.Dest == Destination::Skip)
            return;
        if (g.Dest == Destination::ObjectBody) {
            if (W == "result" || W == "shprslt")
                g.Dest = Destination::Text;
            return;
        }
        if (Destinations(W))
            return;
        // "\*" marks a destination: a word of the text after it is read as any other.
        if (FSkipCount > 0 && W != "bin") {
            if (ignorable)
                UnknownDestination(Top());
            else
                --FSkipCount;
            return;
        }
        switch (g.Dest) {
        case Destination::FontTable: FontTableWord(W, Value); break;
        case Destination::ColorTable: ColorTableWord(W, Value); break;
        case Destination::Picture: PictureWord(W, HasParameter, Value); break;
        case Destination::BulletMarker: OldNumberingWord(W, HasParameter, Value); break;
        case Destination::ListTable: ListTableWord(W, Value); break;
        case Destination::ListOverrides: ListOverrideWord(W, HasParameter, Value); break;
        default:
            if (TextWord(W, HasParameter, Value) || ParagraphWord(W, HasParameter, Value))
                return;
            break;
        }
        if (ignorable)
            UnknownDestination(Top());
    }

    // A destination the reader does not know. In the document's text it is kept where it
    // stands; before the text begins it is a setting of the document's, which it writes anew.
    void UnknownDestination(Group& G)
    {
        if (G.Dest == Destination::Text && FTextBegun) {
            G.KeepsDestination = true;
            G.KeptFrom = AtGroupStart(G) ? -1 : FIgnorableAt;
        }
        G.Dest = Destination::Skip;
    }

    void FontTableWord(const WordName& W, int Value)
    {
        if (W == "f") {
            if (FFontEntryOpen)
                FinishFontEntry();
            FFontEntryOpen = true;
            FFontNumber = Value;
            FFontEntry = Font {};
        } else if (W == "fcharset")
            FFontEntry.Charset = Value;
    }

    void ColorTableWord(const WordName& W, int Value)
    {
        if (W == "red")
            FColor.setRed(std::clamp(Value, 0, 255));
        else if (W == "green")
            FColor.setGreen(std::clamp(Value, 0, 255));
        else if (W == "blue")
            FColor.setBlue(std::clamp(Value, 0, 255));
        FColorSet = true;
    }

    // Words of characters and of the document's settings; false when W is none of them.
    bool TextWord(const WordName& W, bool HasParameter, int Value)
    {
        Group& g = Top();
        CharState& ch = g.Chars;
        const bool on = !HasParameter || Value != 0;
        // The document's code page is its header's: one named after text changes nothing, as
        // a document is written in one code page.
        if (W == "ansicpg" || W == "mac" || W == "pc" || W == "pca") {
            if (!FTextDecoded)
                FCodePage = W == "mac"   ? 10000
                            : W == "pc"  ? 437
                            : W == "pca" ? 850
                            : Value > 0  ? Value
                                         : 1252;
        } else if (W == "deff")
            FDefaultFont = Value;
        else if (W == "uc")
            g.UnicodeSkip = std::clamp(Value, 0, 10);
        else if (W == "u")
            Unicode(Value);
        else if (W == "bin")
            SkipBinary(Value);
        else if (W == "plain")
            ch = CharState {};
        else if (W == "b")
            ch.Bold = on;
        else if (W == "i")
            ch.Italic = on;
        else if (W == "ul" || W == "uld" || W == "uldb" || W == "ulw" || W == "uldash" || W == "ulth" ||
                 W == "ulwave")
            ch.Underline = on;
        else if (W == "ulnone")
            ch.Underline = false;
        else if (W == "strike" || W == "striked")
            ch.StrikeOut = on;
        else if (W == "v")
            ch.Hidden = on;
        else if (W == "caps")
            ch.Caps = on;
        else if (W == "scaps")
            ch.SmallCaps = on;
        else if (W == "f") {
            ch.Font = Value;
            ch.SetKindFont(Value);
        } else if (W == "fs")
            ch.SizeHalfPoints = HasParameter && Value > 0 ? std::min(Value, 3276) : DefaultFontSizeHalfPoints;
        else if (W == "cf")
            ch.Color = Value;
        else if (W == "highlight")
            ch.Highlight = Value;
        else if (W == "cb" || W == "chcbpat")
            ch.Background = Value;
        else if (W == "super")
            ch.VerticalAlignment = 1;
        else if (W == "sub")
            ch.VerticalAlignment = 2;
        else if (W == "nosupersub")
            ch.VerticalAlignment = 0;
        else if (W == "line")
            Special(QChar(QChar::LineSeparator));
        else if (W == "tab")
            Special(QLatin1Char('\t'));
        else if (W == "emdash")
            Special(QChar(0x2014));
        else if (W == "endash")
            Special(QChar(0x2013));
        else if (W == "bullet")
            Special(QChar(0x2022));
        else if (W == "lquote")
            Special(QChar(0x2018));
        else if (W == "rquote")
            Special(QChar(0x2019));
        else if (W == "ldblquote")
            Special(QChar(0x201C));
        else if (W == "rdblquote")
            Special(QChar(0x201D));
        else if (W == "emspace" || W == "enspace" || W == "qmspace")
            Special(QLatin1Char(' '));
        else if (W == "chpgn" || W == "chdate" || W == "chdpl" || W == "chdpa" || W == "chtime" ||
                 W == "sectnum")
            KeepWord(W);
        else if (W == "af")
            ch.SetKindFont(Value);
        else if (W == "loch")
            ch.Kind = CharacterKind::Low;
        else if (W == "hich")
            ch.Kind = CharacterKind::High;
        else if (W == "dbch")
            ch.Kind = CharacterKind::DoubleByte;
        else if (IsSetting(W))
            KeepSetting(W, HasParameter, Value);
        else
            return false;
        return true;
    }

    // Words of paragraphs and tables; false when W is none of them.
    bool ParagraphWord(const WordName& W, bool HasParameter, int Value)
    {
        ParaState& p = Top().Para;
        if (W == "pard") {
            p = ParaState {};
            FTextBegun = true;
        } else if (W == "ql")
            p.Alignment = 0;
        else if (W == "qr")
            p.Alignment = 1;
        else if (W == "qc")
            p.Alignment = 2;
        else if (W == "qj")
            p.Alignment = 3;
        else if (W == "li")
            p.LeftIndent = Value;
        else if (W == "ri")
            p.RightIndent = Value;
        else if (W == "fi")
            p.FirstLineIndent = Value;
        else if (W == "sb")
            p.SpaceBefore = Value;
        else if (W == "sa")
            p.SpaceAfter = Value;
        else if (W == "sl") {
            p.LineSpacing = Value == 1000 ? 0 : Value;
            // A spacing of 0 is the single one, which other readers take as at least none:
            // kept as it was said.
            p.KeptWords.replace("\\sl0", "");
            if (HasParameter && Value == 0 && p.KeptWords.size() < 256)
                p.KeptWords += "\\sl0";
        } else if (W == "slmult")
            p.LineSpacingMultiple = Value;
        else if (W == "tx" || W == "tb")
            AddTab(p, Value);
        else if (W == "ls")
            p.ListOverride = std::max(Value, 0);
        else if (W == "ilvl")
            p.ListLevel = std::clamp(Value, 0, 8);
        else if (W == "intbl")
            p.TableDepth = std::max(p.TableDepth, 1);
        else if (W == "itap")
            p.TableDepth = std::clamp(Value, 0, MaxTableDepth);
        else if (W == "trowd") {
            RowEdges().clear();
            RowDefinition() = {};
            FTableWords.StartRow();
            FCellMerge = 0;
        } else if (W == "cellx") {
            RowEdges().push_back({Value, std::exchange(FCellMerge, 0), FTableWords.TakeCell()});
            if (!Peek().NestedRowProperties)
                Top().RowDefinedAfter = FRowsEnded;
        } else if (W == "clmgf")
            FCellMerge |= MergeFirst;
        else if (W == "clmrg")
            FCellMerge |= MergeOn;
        else if (W == "clvmgf")
            FCellMerge |= MergeDownFirst;
        else if (W == "clvmrg")
            FCellMerge |= MergeDownOn;
        else if (W == "cell")
            CellMark(1);
        else if (W == "nestcell")
            CellMark(std::max(2, ParagraphDepth()));
        else if (W == "row")
            RowMark(1);
        else if (W == "nestrow")
            RowMark(std::max(2, ParagraphDepth()));
        else if (W == "par")
            ParagraphMark();
        else if (W == "page" || W == "sect")
            BreakMark(W == "page");
        else if (W == "pagebb")
            p.PageBreakBefore = !HasParameter || Value != 0;
        else if (FTableWords.Take(W.Text(), HasParameter, Value, RowDefinition(),
                                  [this](int Index) { return TableColor(Index); }))
            ;
        else if (IsKeptParagraphWord(W)) {
            if (p.KeptWords.size() < 256)
                p.KeptWords += Spelled(W, HasParameter, Value);
        } else if (W == "cs" || W == "ds" || W == "ts")
            ;  // a style: its formats follow it, and the document keeps no styles
        else
            return false;
        return true;
    }

    // Words of a paragraph the editor keeps without showing them: pagination, the frame a
    // paragraph is positioned in, its direction.
    static bool IsKeptParagraphWord(const WordName& W)
    {
        static constexpr std::array<std::string_view, 46> words {
                "keep",         "keepn",      "widctlpar",  "nowidctlpar", "hyphpar",   "noline",
                "outlinelevel", "absw",       "absh",       "phmrg",       "phpg",      "phcol",
                "posx",         "posnegx",    "posxc",      "posxi",       "posxo",     "posxl",
                "posxr",        "pvmrg",      "pvpg",       "pvpara",      "posy",      "posnegy",
                "posyil",       "posyt",      "posyc",      "posyb",       "posyin",    "posyout",
                "abslock",      "nowrap",     "dxfrtext",   "dfrmtxtx",    "dfrmtxty",  "overlay",
                "dropcapli",    "dropcapt",   "absnoovrlp", "frmtxlrtb",   "frmtxtbrl", "frmtxbtlr",
                "frmtxlrtbv",   "frmtxtbrlv", "rtlpar",     "ltrpar",
        };
        static const WordSet kept(words);
        return kept.Has(W);
    }

    // Words that open a destination; true when W was one.
    bool Destinations(const WordName& W)
    {
        Group& g = Top();
        // What the document has no use for: tables and settings of the document it reads
        // otherwise or writes anew, labels it numbers itself, parts of pictures and objects.
        static constexpr std::array<std::string_view, 35> dropped {
                "stylesheet",    "info",         "rsidtbl",
                "xmlnstbl",      "themedata",    "colorschememapping",
                "datastore",     "latentstyles", "generator",
                "userprops",     "pgdsctbl",     "filetbl",
                "revtbl",        "objdata",      "objclass",
                "objname",       "picprop",      "panose",
                "falt",          "pnseclvl",     "template",
                "mmathPr",       "docvar",       "nonesttables",
                "levelnumbers",  "listname",     "liststylename",
                "listpicture",   "defchp",       "defpap",
                "wgrffmtfilter", "fchars",       "lchars",
                "protusertbl",   "blipuid"};
        // What the document keeps as read where it stands, though it does not show it.
        static constexpr std::array<std::string_view, 26> kept {
                "header",  "footer",   "headerl",    "headerr",   "headerf",   "footerl",   "footerr",
                "footerf", "footnote", "annotation", "atnid",     "atnauthor", "atndate",   "atnicn",
                "atnref",  "atntime",  "atnparent",  "atrfstart", "atrfend",   "bkmkstart", "bkmkend",
                "xe",      "tc",       "txe",        "rxe",       "ftnalt"};
        static const WordSet skipped(dropped);
        static const WordSet keptWhole(kept);
        // The tables of the document stand in its header; one inside the text (in a group
        // kept as read) would change the fonts and lists of what follows.
        // (outside all groups, the document, this one; groups of text forms are not counted)
        const bool header = FGroups.Depth() - static_cast<size_t>(FTextFormGroups) == 3;
        if (skipped.Has(W) || (!header && (W == "fonttbl" || W == "colortbl" || W == "listtable" ||
                                           W == "listoverridetable"))) {
            g.Dest = Destination::Skip;
            return true;
        }
        if (keptWhole.Has(W)) {
            if (g.Dest == Destination::Text && AtGroupStart(g))
                g.KeepsDestination = true;
            g.Dest = Destination::Skip;
            return true;
        }
        if (W == "fonttbl")
            g.Dest = Destination::FontTable;
        else if (W == "colortbl") {
            g.Dest = Destination::ColorTable;
            FColor = QColor(0, 0, 0);
            FColorSet = false;
        } else if (W == "pict") {
            // One inside a picture is part of it: the picture being read goes on. One in a
            // table of the header, or in other text that is not the document's, is skipped.
            if (g.Dest == Destination::Picture)
                return true;
            if (g.Dest != Destination::Text) {
                g.Dest = Destination::Skip;
                return true;
            }
            g.Dest = Destination::Picture;
            FPicture = Picture {};
            FPicture.WholeGroup = Position() == g.StartPosition;
        } else if (W == "pn")
            // Numbering in a picture or another destination is none of the paragraph's.
            g.Dest = g.Dest == Destination::Text ? Destination::BulletMarker : Destination::Skip;
        else if ((W == "pntxtb" || W == "pntxta") && g.Dest == Destination::BulletMarker) {
            g.Dest = Destination::NumberText;
            g.NumberTextAfter = W == "pntxta";
            FNumberText.clear();
        } else if (W == "listtable")
            g.Dest = Destination::ListTable;
        else if (W == "listtext" || W == "pntext") {
            // The label the writer gave the paragraph, for readers that do not number.
            g.Dest = g.Dest == Destination::Text ? Destination::ListLabel : Destination::Skip;
            FListLabel.clear();
        } else if (W == "listoverridetable")
            g.Dest = Destination::ListOverrides;
        else if (W == "list" && g.Dest == Destination::ListTable) {
            g.OpensList = true;
            FLevels = {};
            FLevelCount = 0;
            FListId = 0;
        } else if (W == "listlevel" &&
                   (g.Dest == Destination::ListTable || g.Dest == Destination::ListOverrides)) {
            // (An override's level is read as the list table's are.)
            g.OpensLevel = true;
            FLevel = ListLevelDefinition {};
            FLevelFont = -1;
            FLevel.Level = g.Dest == Destination::ListTable ? FLevelCount : std::max(FOverride.Level, 0);
            FLevel.Style = NumberDecimal;
            g.Dest = Destination::ListTable;
        } else if (W == "leveltext" && g.Dest == Destination::ListTable) {
            g.Dest = Destination::LevelText;
            FLevelText.clear();
            FLevelTextLength = -1;
        } else if (W == "object" || W == "shp" || W == "shpgrp") {
            // Only a group that is the object from its start can be kept whole. A shape
            // shows the result it offers readers without shapes.
            if (g.Dest != Destination::Text || Position() != g.StartPosition)
                return true;
            CommitRun();
            EnterTables(ParagraphDepth(), true);
            // An object of the text is text: the document's settings are behind.
            FTextBegun = true;
            g.Dest = Destination::ObjectBody;
            if (!g.OpensField)
                FCarriedBeforeKept.push_back(FCarriedPara);
            g.KeepsObject = true;
            g.ObjectStartPosition = FCursor.position();
            g.ObjectTableDepth = FTables.size();
            if (!FTables.empty()) {
                g.ObjectTable = FTables.back().Table;
                g.ObjectRow = FTables.back().Row;
                g.ObjectColumn = FTables.back().Column;
            }
        } else if (W == "field") {
            // A field inside an instruction: that instruction is kept as read. (An instruction
            // is a group of its own, never one of several alike: finding it moves no group.)
            if (g.Dest == Destination::FieldInstruction && !g.OpensInstruction)
                FGroups.Find([](const Group& G) { return G.OpensInstruction; }).NestsField = true;
            Group& field = Top();
            // A field of the text is text: the document's settings are behind.
            FTextBegun = FTextBegun || field.Dest == Destination::Text;
            field.Field = static_cast<int>(FFields.size());
            field.OpensField = field.Dest == Destination::Text && AtGroupStart(field);
            if (field.OpensField)
                FCarriedBeforeKept.push_back(FCarriedPara);
            FFields.emplace_back();
        } else if (W == "fldinst") {
            g.OpensInstruction = g.Field >= 0 && AtGroupStart(g);
            g.Dest = g.Field >= 0 ? Destination::FieldInstruction : Destination::Skip;
        } else if (W == "fldrslt") {
            if (g.Field >= 0) {
                FResultChains.push_back({g.ResultOf, g.Field});
                g.ResultOf = static_cast<int>(FResultChains.size() - 1);
            }
        } else if ((W == "formfield" || W == "datafield") && g.Dest == Destination::FieldInstruction) {
            // A form field's data: the instruction is kept as read, with it.
            FGroups.Find([](const Group& G) { return G.OpensInstruction; }).NestsField = true;
            Top().Dest = Destination::Skip;
        } else if (W == "nesttableprops")
            g.NestedRowProperties = true;
        else if (W == "shppict")
            // The picture of a shape, for readers that know shapes: the document's.
            g.OpensShapePicture = true;
        else if (W == "nonshppict") {
            // The same picture for readers without shapes, or the only one the file gives,
            // which those with shapes do not show: kept as read.
            if (FAfterShapePicture >= 0 && g.Start >= FAfterShapePicture &&
                FData.mid(FAfterShapePicture, g.Start - FAfterShapePicture).trimmed().isEmpty())
                g.Dest = Destination::Skip;
            else if (g.Dest == Destination::Text && AtGroupStart(g) && !g.OpensField && !g.KeepsObject) {
                // (What it sets of the paragraph is its own, as an object's is.)
                g.OpensPictureAlternative = true;
                FCarriedBeforeKept.push_back(FCarriedPara);
            }
        } else if (W == "upr" || W == "ud") {
            g.OpensTextForms = true;
            ++FTextFormGroups;
            // Of the two forms the Unicode one is read, where there is one: the other is passed.
            if (W == "upr" && FPos >= FAnsiFormEnd)
                if (const qsizetype unicode = UnicodeFormAfter(FPos); unicode >= 0)
                    FPos = unicode;
        } else if (W == "rtf") {
            // Its contents are the document's.
        } else
            return false;
        return true;
    }

    // The word being read is the first of its group (after a "\\*").
    bool AtGroupStart(const Group& G) const
    {
        if (G.Start < 0 || Position() != G.StartPosition)
            return false;
        for (qsizetype at = G.Start + 1; at < FWordStart; ++at) {
            const char c = FData[at];
            if (c == '\\' && at + 1 < FWordStart && FData[at + 1] == '*')
                ++at;
            else if (c != ' ' && c != '\r' && c != '\n')
                return false;
        }
        return true;
    }

    // The group whose paragraph a numbering group belongs to.
    const Group& ParagraphGroup() const
    {
        return FGroups.FindToRead([](const Group& G) { return G.Dest == Destination::Text; });
    }
    Group& FindParagraphGroup()
    {
        return FGroups.Find([](const Group& G) { return G.Dest == Destination::Text; });
    }

    static void AddTab(ParaState& P, int Twips)
    {
        if (Twips <= 0 || P.TabStops.size() >= 64 || P.TabStops.contains(Twips))
            return;
        P.TabStops.append(Twips);
        std::sort(P.TabStops.begin(), P.TabStops.end());
    }

    // ---- lists

    // The paragraph before Block, or, where the table closed last ends right before it, the
    // paragraph before that table (which stands after an empty block of its own).
    QTextBlock BlockBeforeTable(const QTextBlock& Block) const
    {
        QTextBlock previous = Block.previous();
        if (!previous.isValid() || !FClosedTable || previous.position() < FClosedTable->firstPosition() ||
            previous.position() > FClosedTable->lastPosition())
            return previous;
        previous = Block.document()->findBlock(FClosedTable->firstPosition() - 1);
        return previous.length() == 1 ? previous.previous() : previous;
    }

    void OldNumberingWord(const WordName& W, bool HasParameter, int Value)
    {
        OldNumbering& n = FindParagraphGroup().Para.Numbering;
        if (W == "pnlvlblt" || W == "pnlvlbody" || (W == "pnlvl" && HasParameter))
            n.GoesOn = false;
        if (W == "pnlvlblt") {
            n.Active = true;
            n.Level = 0;
            n.Style = NumberBullet;
        } else if (W == "pnlvlbody") {
            n.Active = true;
            n.Level = 0;
        } else if (W == "pnlvl" && HasParameter) {
            n.Active = true;
            n.Level = std::clamp(Value - 1, 0, 8);
        } else if (W == "pnlvlcont") {
            n.Active = false;
            n.GoesOn = true;
        } else if (W == "pndec" || W == "pncard" || W == "pnord" || W == "pnordt")
            n.Style = NumberDecimal;
        else if (W == "pnucrm")
            n.Style = NumberUpperRoman;
        else if (W == "pnlcrm")
            n.Style = NumberLowerRoman;
        else if (W == "pnucltr")
            n.Style = NumberUpperLetter;
        else if (W == "pnlcltr")
            n.Style = NumberLowerLetter;
        else if (W == "pnstart")
            n.StartAt = std::clamp(Value, 0, 32767);
        else if (W == "pnf")
            n.Font = Value;
    }

    void ListTableWord(const WordName& W, int Value)
    {
        if (W == "listid")
            FListId = Value;
        else if (W == "levelnfc")
            FLevel.Style = Value;
        else if (W == "levelstartat")
            FLevel.StartAt = std::clamp(Value, 0, 32767);
        else if (W == "f")
            FLevelFont = Value;
    }

    // An override names its list and the levels it starts anew or formats itself (in level
    // order).
    void ListOverrideWord(const WordName& W, bool HasParameter, int Value)
    {
        if (W == "listid") {
            FOverride = {};
            FOverride.Read.ListId = Value;
        } else if (W == "lfolevel") {
            FOverride.Level = std::min(FOverride.Level + 1, 8);
            FOverride.StartsAgain = FOverride.Formats = false;
        } else if (W == "listoverridestartat")
            FOverride.StartsAgain = !HasParameter || Value != 0;
        else if (W == "listoverrideformat")
            FOverride.Formats = !HasParameter || Value != 0;
        else if (W == "levelstartat" && FOverride.StartsAgain && FOverride.Level >= 0)
            FOverride.Read.StartAt[static_cast<size_t>(FOverride.Level)] = std::clamp(Value, 0, 32767);
        else if (W == "ls")
            FListOverrides.insert(Value, FOverride.Read);
    }

    // The level an override's level group gave: the format of its own, or where it starts.
    void EndOverrideLevel()
    {
        if (FOverride.Level < 0)
            return;
        const auto level = static_cast<size_t>(FOverride.Level);
        if (FOverride.Formats)
            FOverride.Read.Formats[level] = FLevel;
        else if (FOverride.StartsAgain)
            FOverride.Read.StartAt[level] = FLevel.StartAt;
    }

    static bool IsSymbolFont(const Font& F)
    {
        return F.Charset == 2 || F.Name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
    }

    // An item of a list known by its labels alone ("3.", "(b)", "IV.", a bullet): it goes on
    // the list of the item before when it numbers on from there, alike.
    int LabelledItem(const ParaState& P, const QString& Label, const QTextBlock& Block,
                     ListLevelDefinition& Level)
    {
        static const QRegularExpression numbered(
                QStringLiteral("^(\\W*?)(\\d{1,5}|[IVXLCDM]{2,12}|[ivxlcdm]{2,12}|[A-Za-z])(\\W*)$"));
        const QString text = QString(Label).remove('\t').trimmed();
        const QRegularExpressionMatch match = numbered.match(text);
        Level.Level = P.ListLevel;
        int number = 1;
        if (match.hasMatch()) {
            number = NumberOfLabel(match.captured(2), Level.Style);
            Level.Text = match.captured(1) + QChar(Level.Level) + match.captured(3);
        } else {
            Level.Style = NumberBullet;
            Level.Text = FromSymbolFont(text).left(MaxLevelTextLength);
        }
        const bool follows = FLastLabelled.Identity > 0 && Block.previous().isValid() &&
                             Block.previous() == FLastLabelled.Block &&
                             FLastLabelled.Level.Text == Level.Text &&
                             FLastLabelled.Level.Style == Level.Style &&
                             (Level.Style == NumberBullet || number == FLastLabelled.Number + 1);
        if (!follows) {
            FLastLabelled.Identity = ++FListIdentities;
            FLastLabelled.Start = number;
        }
        Level.StartAt = FLastLabelled.Start;
        FLastLabelled.Level = Level;
        FLastLabelled.Number = number;
        FLastLabelled.Block = Block;
        return FLastLabelled.Identity;
    }

    // The number a label shows, and how it numbers: Roman numerals of more than one
    // letter (and "i"), letters, digits.
    static int NumberOfLabel(const QString& Value, int& Style)
    {
        if (Value[0].isDigit()) {
            Style = NumberDecimal;
            return Value.toInt();
        }
        const bool upper = Value[0].isUpper();
        if (Value.size() > 1 || Value.compare(QLatin1String("i"), Qt::CaseInsensitive) == 0) {
            Style = upper ? NumberUpperRoman : NumberLowerRoman;
            static const QHash<QChar, int> values {{'i', 1},   {'v', 5},   {'x', 10},  {'l', 50},
                                                   {'c', 100}, {'d', 500}, {'m', 1000}};
            int number = 0;
            const QString lower = Value.toLower();
            for (qsizetype i = 0; i < lower.size(); ++i) {
                const int here = values.value(lower[i]);
                const int next = i + 1 < lower.size() ? values.value(lower[i + 1]) : 0;
                number += here < next ? -here : here;
            }
            return std::max(number, 1);
        }
        Style = upper ? NumberUpperLetter : NumberLowerLetter;
        return Value[0].toLower().unicode() - 'a' + 1;
    }

    // The identity of the list of an override, the same for all its items.
    int OverrideIdentity(int Override)
    {
        auto known = FOverrideIdentities.find(Override);
        if (known == FOverrideIdentities.end())
            known = FOverrideIdentities.insert(Override, ++FListIdentities);
        return *known;
    }

    // Puts the paragraph just formatted into the list it names, if any.
    void JoinList(const ParaState& P)
    {
        const QString label = std::exchange(FListLabel, QString());
        const QTextBlock block = FCursor.block();
        int identity = 0;
        ListLevelDefinition level;
        const auto override = FListOverrides.constFind(P.ListOverride);
        const auto definition =
                FListDefinitions.find(override != FListOverrides.constEnd() ? override->ListId : -1);
        if (P.ListOverride >= 0 && definition != FListDefinitions.end()) {
            identity = OverrideIdentity(P.ListOverride);
            // The override's own format of a level stands for the list's.
            std::array<ListLevelDefinition, 9> levels = *definition;
            for (size_t at = 0; at < levels.size(); ++at)
                if (override->Formats[at])
                    levels[at] = *override->Formats[at];
            level = levels[static_cast<size_t>(P.ListLevel)];
            if (const int start = override->StartAt[static_cast<size_t>(P.ListLevel)]; start >= 0)
                level.StartAt = start;
            for (const ListLevelDefinition& each : levels)
                level.LevelStyles.append(each.Style);
            level.Level = P.ListLevel;
            if (level.Style == NumberBullet) {
                // A bullet numbers nothing: its text holds no numbers.
                level.Text.removeIf([](QChar C) { return C.unicode() < 9; });
                if (level.Text.isEmpty())
                    level.Text = QString(QChar(0x2022));
            }
        } else if (P.ListOverride >= 0 && !P.Numbering.Active && !label.trimmed().isEmpty()) {
            // A list the file does not define (override 0, or one it lacks): numbered as
            // its labels say.
            identity = LabelledItem(P, label, block, level);
        } else if (P.Numbering.Active) {
            // Items of the older form count on while they follow each other alike, over
            // paragraphs that say they go on with them and over tables between them.
            const QTextBlock previous = BlockBeforeTable(block);
            if (!(FLastNumbering == P.Numbering && previous.isValid() && previous == FLastNumbered))
                FLastNumberingIdentity = ++FListIdentities;
            FLastNumbering = P.Numbering;
            FLastNumbered = block;
            identity = FLastNumberingIdentity;
            level.Level = P.Numbering.Level;
            level.Style = P.Numbering.Style;
            level.StartAt = P.Numbering.StartAt;
            // A bullet of this form is in a symbol font unless it names another; one it
            // names is the label's, whose text stays as that font has it.
            const auto font = FFonts.find(P.Numbering.Font);
            if (font != FFonts.end()) {
                level.Font = font->Name;
                level.FontCharset = font->Charset;
            }
            if (P.Numbering.Style != NumberBullet)
                level.Text = P.Numbering.Before + QChar(level.Level) + P.Numbering.After;
            else if (P.Numbering.Before.isEmpty())
                level.Text = QString(QChar(0x2022));
            else
                level.Text = font == FFonts.end() ? FromSymbolFont(P.Numbering.Before) : P.Numbering.Before;
            level.Text.truncate(MaxLevelTextLength);
        } else {
            // (A list the file names but does not define numbers nothing.)
            if (QTextList* list = block.textList())
                list->remove(block);
            if (P.Numbering.GoesOn && block.previous().isValid() && block.previous() == FLastNumbered)
                FLastNumbered = block;
            return;
        }
        // A deeper level starts again after each item above it.
        const qint64 key = static_cast<qint64>(identity) * 16;
        for (int deeper = level.Level + 1; deeper < 9; ++deeper)
            FListsOpen.remove(key + deeper);
        // Each item added to a list costs as much as the items it has (Qt marks them all
        // changed), so a list of one identity read item by item costs the square of its
        // length: long lists go on in a list of their own, bullets soon (they show the same),
        // numbers after more items than most lists have (they count from 1 again there as
        // the editor shows them; the labels written count on).
        QTextList* open = FListsOpen.value(key + level.Level);
        if (open && open->count() < (level.Style == NumberBullet ? 32 : 250)) {
            open->add(block);
            return;
        }
        FListsOpen.insert(key + level.Level, FCursor.createList(ListFormatOf(level, identity)));
    }

    // ---- text

    void Character(unsigned char C)
    {
        const Group& g = Peek();
        switch (g.Dest) {
        case Destination::Skip:
        case Destination::ObjectBody:
        case Destination::BulletMarker:
        case Destination::ListTable:
        case Destination::ListOverrides: return;
        case Destination::Picture: PictureDigit(static_cast<char>(C)); return;
        case Destination::ColorTable:
            if (C == ';') {
                FColors.push_back(FColorSet ? FColor : QColor());
                FColor = QColor(0, 0, 0);
                FColorSet = false;
            }
            return;
        case Destination::FontTable:
            if (C == ';')
                FinishFontEntry();
            else if (FFontEntryOpen)
                FFontBytes.append(static_cast<char>(C));
            return;
        default: break;
        }
        if (FSkipCount > 0) {
            --FSkipCount;
            return;
        }
        if (g.Dest == Destination::LevelText && FLevelTextLength < 0) {
            FLevelTextLength = C;
            return;
        }
        if (g.Dest == Destination::LevelText && C < 9) {
            // The number of a level.
            Flush();
            FLevelText.append(QChar(C));
            return;
        }
        if (C == '\t') {
            Special(QLatin1Char('\t'));
            return;
        }
        if (C < 0x20)
            return;
        FPending.append(static_cast<char>(C));
    }

    void Special(QChar C)
    {
        if (!TakesText(Peek().Dest))
            return;
        if (FSkipCount > 0) {
            --FSkipCount;
            return;
        }
        Flush();
        Insert(QString(C));
    }

    void Unicode(int Value)
    {
        if (!TakesText(Peek().Dest))
            return;
        Flush();
        const char16_t unit = static_cast<char16_t>(Value < 0 ? Value + 65536 : Value);
        // (Those RTF has words or escapes for, and those without a byte in the page of a
        // symbol font, are the same in either form.)
        FUnicodeText = EncodeCp1252(QChar(unit)) >= 0 && !(unit == '\\' || unit == '{' || unit == '}' ||
                                                           unit == '\t' || unit == 0x00A0 || unit == 0x00AD);
        // A symbol font's character keeps the byte the file gives for it.
        FSymbolFallback = FallbackByteAhead();
        FUnicodeText = FUnicodeText || (FSymbolFallback >= 0 && unit >= 0x80);
        if (QChar::isLowSurrogate(unit) && FHighSurrogate) {
            const QChar pair[2] = {QChar(FHighSurrogate), QChar(unit)};
            FHighSurrogate = 0;
            Insert(QString(pair, 2));
        } else if (QChar::isHighSurrogate(unit)) {
            EndSurrogate();
            FHighSurrogate = unit;
        } else if (QChar::isLowSurrogate(unit))
            Insert(QString(QChar(QChar::ReplacementCharacter)));
        else if (unit == '\t' || unit >= 0x20)
            Insert(QString(QChar(unit)));
        FUnicodeText = false;
        FSymbolFallback = -1;
        FSkipCount = Peek().UnicodeSkip;
    }

    // The one byte that stands for a Unicode character just read, when it has one: an
    // escaped byte or a character of the text (a question mark stands for none).
    int FallbackByteAhead() const
    {
        if (Peek().UnicodeSkip != 1 || FPos >= FEnd)
            return -1;
        const char c = FData[FPos];
        if (c == '\\' && FPos + 3 < FEnd && FData[FPos + 1] == '\'') {
            const int high = HexDigit(FData[FPos + 2]), low = HexDigit(FData[FPos + 3]);
            return high >= 0 && low >= 0 ? high << 4 | low : -1;
        }
        return IsPlainText(c) && c != '?' ? static_cast<unsigned char>(c) : -1;
    }

    // A high surrogate pairs only with the low one right after it; alone it is no
    // character, and shows as the replacement character.
    void EndSurrogate()
    {
        if (!FHighSurrogate)
            return;
        FHighSurrogate = 0;
        const bool unicodeText = std::exchange(FUnicodeText, false);
        Insert(QString(QChar(QChar::ReplacementCharacter)));
        FUnicodeText = unicodeText;
    }

    void SkipBinary(int Count)
    {
        const qsizetype n = std::clamp<qsizetype>(Count, 0, FEnd - FPos);
        if (Peek().Dest == Destination::Picture)
            FPicture.Data.append(FData.mid(FPos, n));
        FPos += n;
    }

    // The text bytes gathered so far, in the current font's code page.
    void Flush()
    {
        if (FPending.isEmpty())
            return;
        QString text = DecodeCodePage(FPending, CurrentCodePage());
        FPending.resize(0);  // keeps its memory for the next text
        FTextDecoded = true;
        // The pages not built on ASCII (EBCDIC) give control characters for bytes from 0x20:
        // dropped as the bytes below 0x20 are, and as the writer drops them.
        text.removeIf([](QChar C) { return C.unicode() < 0x20 && C != QLatin1Char('\t'); });
        Insert(text);
    }

    int CurrentCodePage() const
    {
        const auto it = FFonts.find(CurrentFont());
        return it != FFonts.end() ? it->CodePage : FCodePage;
    }

    int CurrentFont() const
    {
        // Bytes are in the font of the kind of characters said last.
        const CharState& chars = Peek().Chars;
        const int kind = chars.FontOf(chars.Kind);
        int font = kind >= 0 ? kind : chars.Font >= 0 ? chars.Font : FDefaultFont;
        // The text of an older numbering's label is in the numbering's font (\pnf).
        if (Peek().Dest == Destination::NumberText && ParagraphGroup().Para.Numbering.Font >= 0)
            font = ParagraphGroup().Para.Numbering.Font;
        return font;
    }

    void Insert(const QString& Text)
    {
        if (Text.isEmpty())
            return;
        EndSurrogate();
        const Group& g = Peek();
        FTextBegun = FTextBegun || g.Dest == Destination::Text;
        switch (g.Dest) {
        case Destination::FieldInstruction: FFields[static_cast<size_t>(g.Field)] += Text; return;
        case Destination::LevelText: FLevelText += Text; return;
        case Destination::NumberText: FNumberText += Text; return;
        case Destination::ListLabel: FListLabel += Text; return;
        case Destination::Text: break;
        default: return;
        }
        // Other readers take a symbol font's bytes as its own private use characters, and
        // its Unicode form as the characters it names: the text keeps which form it had.
        CharState symbolUnicode;
        if (FUnicodeText) {
            const auto font = FFonts.constFind(CurrentFont());
            if (font != FFonts.constEnd() && IsSymbolFont(*font)) {
                symbolUnicode = g.Chars;
                symbolUnicode.SymbolUnicode = true;
                symbolUnicode.SymbolFallback = FSymbolFallback;
            }
        }
        const CharState& state = symbolUnicode.SymbolUnicode ? symbolUnicode : g.Chars;
        if (!state.HasKindFonts()) {
            AddToRun(Text, state);
            return;
        }
        // Each kind of character in its own font. Spaces, digits and punctuation are of
        // the kind before them in the paragraph, as other readers take them.
        CharacterKind& previous = FKindBefore;
        const auto kindOf = [&](QChar C) {
            const char16_t u = C.unicode();
            if (C.script() == QChar::Script_Common || C.script() == QChar::Script_Inherited)
                return previous;
            const bool farEast = (u >= 0x1100 && u < 0x1200) || (u >= 0x2E80 && u < 0xA4D0) ||
                                 (u >= 0xAC00 && u < 0xD7B0) || QChar::isSurrogate(u) ||
                                 (u >= 0xF900 && u < 0xFB00) || (u >= 0xFE30 && u < 0xFE50) ||
                                 (u >= 0xFF00 && u < 0xFFF0);
            previous = farEast    ? CharacterKind::DoubleByte
                       : u < 0x80 ? CharacterKind::Low
                                  : CharacterKind::High;
            return previous;
        };
        for (qsizetype start = 0; start < Text.size();) {
            const CharacterKind kind = kindOf(Text[start]);
            qsizetype end = start + 1;
            while (end < Text.size() && kindOf(Text[end]) == kind)
                ++end;
            CharState chars = state;
            chars.Font = chars.FontOf(kind) >= 0 ? chars.FontOf(kind) : chars.Font;
            chars.Kind = CharacterKind::Any;
            chars.LowFont = chars.HighFont = chars.DoubleByteFont = -1;
            AddToRun(Text.mid(start, end - start), chars);
            start = end;
        }
    }

    // Text of one format gathers in a run that goes into the document in one piece.
    void AddToRun(const QString& Text, const CharState& Chars)
    {
        const Group& g = Peek();
        if (!FRun.isEmpty() &&
            !(FRunChars == Chars && FRunResultOf == g.ResultOf && FRunDepth == ParagraphDepth()))
            CommitRun();
        if (FRun.isEmpty()) {
            FRunChars = Chars;
            FRunResultOf = g.ResultOf;
            FRunDepth = ParagraphDepth();
        }
        FRun += Text;
    }

    void CommitRun()
    {
        if (FRun.isEmpty())
            return;
        EnterTables(FRunDepth, true);
        FCursor.insertText(FRun, CharFormat(FRunChars, FRunResultOf));
        FRun.resize(0);
        FParagraphHasContent = true;
    }

    // Where the cursor stands with the run, paragraph mark and kept groups not yet in the
    // document (those waiting for a cell count as read: a field holding one is not empty).
    int Position() const
    {
        return FCursor.position() + static_cast<int>(FRun.size()) + (FMarkDue ? 1 : 0) +
               static_cast<int>(FKeptAwaiting.size());
    }

    // The character format of a group's text.
    const QTextCharFormat& CharFormat(const CharState& Chars, int ResultOf)
    {
        if (const QTextCharFormat* kept = FCharFormats.Find({Chars, ResultOf}))
            return *kept;
        const CharState& ch = Chars;
        QTextCharFormat format;
        const int fontNumber = ch.Font >= 0 ? ch.Font : FDefaultFont;
        const auto font = FFonts.find(fontNumber);
        // Text in a font the table does not name is in the document's own, as it shows.
        const bool named = font != FFonts.end() && !font->Name.isEmpty();
        format.setFontFamilies({named ? font->Name : FCursor.document()->defaultFont().family()});
        if (font != FFonts.end() && font->Charset)
            format.setProperty(FontCharset, font->Charset);
        format.setFontPointSize(ch.SizeHalfPoints / 2.0);
        format.setFontWeight(ch.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(ch.Italic);
        format.setFontUnderline(ch.Underline);
        format.setFontStrikeOut(ch.StrikeOut);
        if (ch.Caps || ch.SmallCaps)
            format.setFontCapitalization(ch.Caps ? QFont::AllUppercase : QFont::SmallCaps);
        if (ch.Hidden)
            format.setProperty(HiddenText, true);
        if (ch.SymbolUnicode)
            format.setProperty(SymbolUnicodeText, true);
        if (ch.SymbolUnicode && ch.SymbolFallback >= 0)
            format.setProperty(SymbolFallbackByte, ch.SymbolFallback);
        if (const QColor c = TableColor(ch.Color); c.isValid())
            format.setForeground(c);
        const QColor back = TableColor(ch.Highlight ? ch.Highlight : ch.Background);
        if (back.isValid())
            format.setBackground(back);
        if (ch.VerticalAlignment == 1)
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (ch.VerticalAlignment == 2)
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        // A field without an instruction is its result alone; a link is the innermost one.
        QList<int> ids;
        QStringList instructions;
        for (int chain = ResultOf; chain >= 0; chain = FResultChains[static_cast<size_t>(chain)].first) {
            const int field = FResultChains[static_cast<size_t>(chain)].second;
            const QString instruction = FFields[static_cast<size_t>(field)].trimmed();
            if (instruction.isEmpty())
                continue;
            ids.prepend(field + 1);
            instructions.prepend(instruction);
            if (const QString target = HyperlinkTarget(instruction);
                !target.isEmpty() && !format.isAnchor()) {
                format.setAnchor(true);
                format.setAnchorHref(target);
            }
        }
        if (!ids.isEmpty()) {
            format.setProperty(FieldInstruction, instructions.takeLast());
            format.setProperty(FieldId, ids.takeLast());
        }
        if (!ids.isEmpty()) {
            format.setProperty(FieldOuterIds, QVariant::fromValue(ids));
            format.setProperty(FieldOuterInstructions, instructions);
        }
        return FCharFormats.Keep({Chars, ResultOf}, format);
    }

    QColor TableColor(int Index) const
    {
        if (Index <= 0 || Index >= static_cast<int>(FColors.size()))
            return QColor();
        return FColors[static_cast<size_t>(Index)];
    }

    void FinishFontEntry()
    {
        if (!FFontEntryOpen)
            return;
        FFontEntryOpen = false;
        // A font that names no charset, or the default one (1), is in the document's code page.
        const int codePage = CodePageOfCharset(FFontEntry.Charset);
        FFontEntry.CodePage = codePage ? codePage : FCodePage;
        if (FFontEntry.Charset < 0 || FFontEntry.Charset == 1)
            FFontEntry.Charset = CharsetOfCodePage(FFontEntry.CodePage);
        FFontEntry.Name = DecodeCodePage(FFontBytes, FFontEntry.CodePage).trimmed();
        // A control character, a byte that is no character of the page, or a character
        // the page of the charset written back cannot hold, is a question mark, as the name
        // is written.
        const int writtenPage =
                CodePageOfCharset(FFontEntry.Charset) ? CodePageOfCharset(FFontEntry.Charset) : 1252;
        std::optional<CodePageEncoder> written;
        for (QChar& c : FFontEntry.Name) {
            if (c.unicode() >= 0x80 && writtenPage != FFontEntry.CodePage && !written)
                written.emplace(writtenPage);
            if (c.category() == QChar::Other_Control || c == QChar(0xFFFD) || c.isSurrogate() ||
                (c.unicode() >= 0x80 && written && written->Encode(c.unicode()).isEmpty()))
                c = '?';
        }
        FFontBytes.clear();
        FFonts.insert(FFontNumber, FFontEntry);
        FCharFormats.Clear();
    }

    // ---- paragraphs

    // The table depth of the paragraph being read.
    int ParagraphDepth() const
    {
        const int depth = FCarriedPara ? FCarriedPara->TableDepth : Peek().Para.TableDepth;
        return Peek().RowDefinedAfter == FRowsEnded ? std::max(depth, 1) : depth;
    }

    void ParagraphMark()
    {
        if (Peek().Dest != Destination::Text)
            return;
        Flush();
        CommitRun();
        EnterTables(ParagraphDepth(), true);
        FinishParagraph(true);
        // An empty paragraph is as high as its mark's characters. (An empty cell's paragraph
        // is in its cell's.)
        if (!FParagraphHasContent && FTables.empty() && FCursor.block().length() == 1)
            FCursor.setBlockCharFormat(CharFormat(Peek().Chars, -1));
        FMarkDue = true;
        FCarriedPara.reset();
        FParagraphHasContent = false;
        FEndedByMark = true;
        FKindBefore = CharacterKind::Low;
    }

    // A hard page break (Page) or the end of a section: a paragraph mark, kept on its paragraph.
    void BreakMark(bool Page)
    {
        if (Peek().Dest != Destination::Text)
            return;
        ParagraphMark();
        QTextBlockFormat format;
        if (Page)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
        else
            format.setProperty(EndsSection, true);
        FCursor.mergeBlockFormat(format);
    }

    // Puts the block of the paragraph mark last read into the document, once something
    // comes after it. Its format is that of its paragraph so far (mostly the one it ends
    // with, which then need not be set again), or Ahead.
    void PlaceDueMark() { PlaceDueMark(FCarriedPara ? *FCarriedPara : ParagraphGroup().Para); }
    void PlaceDueMark(const ParaState& Ahead)
    {
        if (!FMarkDue)
            return;
        FMarkDue = false;
        // The block's own character format is what a list label is drawn in: that of the
        // paragraph's first text, not of the paragraph before.
        FCursor.insertBlock(BlockFormat(Ahead),
                            FRun.isEmpty() ? FCursor.charFormat() : CharFormat(FRunChars, -1));
        FBlockWithFormat = FCursor.block();
        FBlockWithFormatPara = Ahead;
    }

    // Gives the current block the paragraph's format. At the end of a whole-document read
    // the empty paragraph after the last mark goes, as the document ends in a mark itself.
    void FinishParagraph(bool ByMark)
    {
        if (!ByMark) {
            if (FOptions.WholeDocument && FEndedByMark && !FParagraphHasContent &&
                FCursor.block().blockNumber() > FFirstBlock && FCursor.atBlockEnd() &&
                FCursor.block().length() == 1 && FCursor.atEnd()) {
                // When the paragraph before is empty it is that block that goes: this one
                // has its format, given ahead.
                FBlockWithFormat = QTextBlock();
                FCursor.deletePreviousChar();
                return;
            }
            if (!FParagraphHasContent && !FEndedByMark)
                return;
        }
        FEndedByMark = false;
        const ParaState& p = FCarriedPara ? *FCarriedPara : ParagraphGroup().Para;
        FFinishedPara = p;
        // (The cursor's block is found by a search of the document: only when there is one to
        // compare with.)
        if (!(FBlockWithFormat.isValid() && FCursor.block() == FBlockWithFormat && FBlockWithFormatPara == p))
            FCursor.setBlockFormat(BlockFormat(p));
        FBlockWithFormat = QTextBlock();
        JoinList(p);
    }

    // The cursor leaves the block given a format ahead with no paragraph ended in it: it is
    // no paragraph of the document's and has no format of its own.
    void LeaveBlockAhead()
    {
        if (FBlockWithFormat.isValid() && FCursor.block() == FBlockWithFormat) {
            // What a merged cell took from one it covered stays marked.
            QTextBlockFormat none;
            if (FBlockWithFormat.blockFormat().hasProperty(CellCoveredAt))
                none.setProperty(CellCoveredAt, FBlockWithFormat.blockFormat().property(CellCoveredAt));
            FCursor.setBlockFormat(none);
        }
        FBlockWithFormat = QTextBlock();
    }

    // The format of a paragraph read with P.
    const QTextBlockFormat& BlockFormat(const ParaState& P)
    {
        if (const QTextBlockFormat* kept = FBlockFormats.Find(P))
            return *kept;
        QTextBlockFormat format;
        format.setAlignment(P.Alignment == 1   ? Qt::AlignRight
                            : P.Alignment == 2 ? Qt::AlignHCenter
                            : P.Alignment == 3 ? Qt::AlignJustify
                                               : Qt::AlignLeft);
        format.setProperty(LeftIndent, P.LeftIndent);
        format.setProperty(RightIndent, P.RightIndent);
        format.setProperty(FirstLineIndent, P.FirstLineIndent);
        format.setProperty(SpaceBefore, P.SpaceBefore);
        format.setProperty(SpaceAfter, P.SpaceAfter);
        format.setProperty(LineSpacing, P.LineSpacing);
        // \slmult says how to take \sl, and nothing without it.
        format.setProperty(LineSpacingMultiple, P.LineSpacing != 0 ? P.LineSpacingMultiple : 0);
        SetTabStopTwips(format, P.TabStops);
        if (!P.KeptWords.isEmpty())
            format.setProperty(KeptParagraphWords, P.KeptWords);
        if (P.PageBreakBefore)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        return FBlockFormats.Keep(P, format);
    }

    // ---- tables

    // The depth of the table whose row is being defined.
    size_t DefinedDepth() const
    {
        return static_cast<size_t>(Peek().NestedRowProperties ? std::max(2, ParagraphDepth()) : 1);
    }

    std::vector<CellDefinition>& RowEdges()
    {
        const size_t depth = DefinedDepth();
        if (FRowEdges.size() < depth)
            FRowEdges.resize(depth);
        std::vector<CellDefinition>& edges = FRowEdges[depth - 1];
        if (edges.size() > 1000)
            edges.clear();
        return edges;
    }

    RowWords& RowDefinition()
    {
        const size_t depth = DefinedDepth();
        if (FRowWords.size() < depth)
            FRowWords.resize(depth);
        return FRowWords[depth - 1];
    }

    RowWords RowDefinitionOf(int Depth) const
    {
        return FRowWords.size() >= static_cast<size_t>(Depth) ? FRowWords[static_cast<size_t>(Depth - 1)]
                                                              : RowWords();
    }

    std::vector<CellDefinition> RowEdgesOf(int Depth) const
    {
        return FRowEdges.size() >= static_cast<size_t>(Depth) ? FRowEdges[static_cast<size_t>(Depth - 1)]
                                                              : std::vector<CellDefinition>();
    }

    // Opens and closes tables until Depth are open; with OpenCell the cell that is due opens.
    void EnterTables(int Depth, bool OpenCell)
    {
        PlaceDueMark();
        Depth = std::clamp(Depth, 0, MaxTableDepth);
        const auto gone =
                std::find_if(FTables.begin(), FTables.end(), [](const auto& T) { return !T.Table; });
        FTables.erase(gone, FTables.end());
        while (static_cast<int>(FTables.size()) > Depth)
            CloseTable();
        while (static_cast<int>(FTables.size()) < Depth) {
            if (!FTables.empty())
                OpenPendingCell(FTables.back());
            OpenTable();
        }
        if (OpenCell && !FTables.empty())
            OpenPendingCell(FTables.back());
    }

    void OpenTable()
    {
        // Groups kept before any text of an outer table's paragraph (a bookmark) are of its
        // first cell's.
        if (FParagraphHasContent && FTables.empty())
            TakeBackLeadingKept();
        if (QTextTable* before = TableJustBefore()) {
            // Rows that follow a table with nothing between are more of its rows.
            FTables.push_back(TableInProgress {before,
                                               before->rows(),
                                               0,
                                               before->columns(),
                                               before->rows(),
                                               true,
                                               FClosedGrid,
                                               {},
                                               {},
                                               false,
                                               0,
                                               false,
                                               {},
                                               0,
                                               false,
                                               {}});
            return;
        }
        // Text before the table's first cell is a paragraph of its own: a table follows an
        // empty block.
        if (FParagraphHasContent)
            FinishParagraph(true);
        if (FParagraphHasContent || FCursor.block().length() > 1)
            FCursor.insertBlock(QTextBlockFormat(), FCursor.charFormat());
        else
            LeaveBlockAhead();
        FParagraphHasContent = false;
        FEndedByMark = false;
        FCarriedPara.reset();
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setCellSpacing(0);
        format.setCellPadding(3);
        format.setBorderCollapse(true);
        if (FTables.empty() && RowDefinitionOf(1).Alignment != Qt::AlignLeft)
            format.setAlignment(RowDefinitionOf(1).Alignment);
        // An outer table's row is defined before its cells: made with as many columns, the
        // table need not grow cell by cell (columns no row fills go when it closes).
        std::vector<int> edges;
        if (FTables.empty())
            for (const CellDefinition& cell : RowEdgesOf(1))
                edges.push_back(cell.Edge);
        const int columns = std::clamp(static_cast<int>(edges.size()), 1, MaxTableColumns);
        format.setColumnWidthConstraints(ColumnWidths(edges, columns));
        TableInProgress table;
        if (FTables.empty())
            table.DefinedAtOpen = RowEdgesOf(1);
        // An outer table is made with the rows the data shows ahead: Qt makes a table of any
        // size at once, and adds rows one cell at a time.
        table.Table =
                FCursor.insertTable(FTables.empty() ? std::max(OuterRowsAhead(), 1) : 1, columns, format);
        FTables.push_back(table);
        // (The cursor stands in the first cell.)
        PutKeptAwaiting(FCursor);
    }

    // A paragraph that holds nothing but kept groups when its table begins gives them back
    // to wait for its first cell, as \pard before \intbl only resets its properties; false
    // when it holds more.
    bool TakeBackLeadingKept()
    {
        const QTextBlock block = FCursor.block();
        if (!FCursor.atBlockEnd() || FMarkDue)
            return false;
        std::vector<QTextImageFormat> kept;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat format = it.fragment().charFormat().toImageFormat();
            if (!format.isValid() || !format.hasProperty(KeptGroup) || format.width() != 0)
                return false;
            kept.insert(kept.end(), static_cast<size_t>(it.fragment().length()), format);
        }
        QTextCursor range(FCursor);
        range.setPosition(block.position(), QTextCursor::KeepAnchor);
        range.removeSelectedText();
        FKeptAwaiting.insert(FKeptAwaiting.begin(), kept.begin(), kept.end());
        FParagraphHasContent = false;
        return true;
    }

    // The table that ends right before the cursor, in an empty block of its own: the one
    // closed last, when nothing came after it.
    QTextTable* TableJustBefore() const
    {
        if (FParagraphHasContent || FCursor.block().length() != 1 || !FClosedTable ||
            FClosedTable->lastPosition() + 1 != FCursor.position())
            return nullptr;
        // Rows of an object's result begun after the table are the object's, when it is kept.
        const int after = FClosedTable->lastPosition() + 1;
        if (FGroups.Any([&](const Group& G) {
                return G.KeepsObject && G.ObjectStartPosition >= after && GroupCloses(G.Start);
            }))
            return nullptr;
        // (An object kept on its result's table ends with it. Qt links frames to their
        // parents only once the edit ends: the frame the table stands in is that of the
        // block before it.)
        QTextCursor before(FCursor);
        before.setPosition(FClosedTable->firstPosition() - 1);
        return before.currentFrame() == FCursor.currentFrame() &&
                               !FClosedTable->format().hasProperty(KeptGroup)
                       ? FClosedTable.data()
                       : nullptr;
    }

    // Whether the group whose brace stands at Start closes before the data ends.
    bool GroupCloses(qsizetype Start) const { return GroupEnd(Start) >= 0; }

    // The brace of the Unicode form (\ud) of text in two forms whose first form (a group)
    // begins at At; -1 when it has none. A text of two forms inside a first form read for
    // want of a second is not looked into again: each byte is looked at once.
    qsizetype UnicodeFormAfter(qsizetype At)
    {
        const auto skipSpace = [&](qsizetype From) {
            while (From < FEnd && (FData[From] == ' ' || FData[From] == '\r' || FData[From] == '\n'))
                ++From;
            return From;
        };
        At = skipSpace(At);
        if (At >= FEnd || FData[At] != '{')
            return -1;
        const qsizetype firstEnd = GroupEnd(At);
        if (firstEnd < 0)
            return -1;
        const qsizetype second = skipSpace(firstEnd);
        for (const QByteArrayView opening : {QByteArrayView("{\\*\\ud"), QByteArrayView("{\\ud")}) {
            const qsizetype after = second + opening.size();
            if (after < FEnd && QByteArrayView(FData).sliced(second, opening.size()) == opening &&
                !IsLetter(FData[after]))
                return second;
        }
        FAnsiFormEnd = firstEnd;
        return -1;
    }

    // Where the group whose brace stands at Start ends (after its closing brace); -1 when
    // the data ends inside it.
    qsizetype GroupEnd(qsizetype Start) const
    {
        int depth = 0;
        for (qsizetype at = Start; at < FEnd; ++at) {
            const char c = FData[at];
            if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
                return at + 1;
            else if (c == '\\' && FData.mid(at + 1, 3) == "bin" && at + 4 < FEnd && FData[at + 4] >= '0' &&
                     FData[at + 4] <= '9') {
                qsizetype digits = at + 4;
                long long count = 0;
                while (digits < FEnd && FData[digits] >= '0' && FData[digits] <= '9')
                    count = std::min<long long>(count * 10 + (FData[digits++] - '0'), FEnd);
                at = digits + (digits < FEnd && FData[digits] == ' ' ? 1 : 0) + count - 1;
            } else if (c == '\\')
                ++at;  // the character after it is no brace
        }
        return -1;
    }

    // Where the cells of a row defined as Cells stand in the columns of Grid, each ending at
    // an edge of the grid, as far as they do (those after go on in columns of their own);
    // empty where each cell is a column. A cell that ends where the one before it does has
    // no column: it joins that one (its span ends before it begins) while it holds nothing.
    static std::vector<std::pair<int, int>> SpansOf(const std::vector<int>& Grid,
                                                    const std::vector<CellDefinition>& Cells)
    {
        std::vector<std::pair<int, int>> spans;
        bool spread = false;
        int first = 0;
        for (const CellDefinition& cell : Cells) {
            if (first > 0 && static_cast<size_t>(first) <= Grid.size() &&
                cell.Edge <= Grid[static_cast<size_t>(first - 1)]) {
                spans.emplace_back(first, first - 1);
                spread = true;
                continue;
            }
            const auto at =
                    std::find(Grid.begin() + std::min<size_t>(first, Grid.size()), Grid.end(), cell.Edge);
            if (at == Grid.end())
                break;
            const int last = static_cast<int>(at - Grid.begin());
            spread = spread || last != first;
            spans.emplace_back(first, last);
            first = last + 1;
        }
        return spread ? spans : std::vector<std::pair<int, int>>();
    }

    // The spans of a row's first Count cells, empty where each of them is a column.
    static std::vector<std::pair<int, int>> SpansPlaced(const std::vector<std::pair<int, int>>& Spans,
                                                        int Count)
    {
        std::vector<std::pair<int, int>> placed(Spans.begin(),
                                                Spans.begin() + std::min<size_t>(Spans.size(), Count));
        const bool spread = std::any_of(placed.begin(), placed.end(),
                                        [](const auto& span) { return span.second != span.first; });
        return spread ? placed : std::vector<std::pair<int, int>>();
    }

    static QList<int> EdgesOf(const std::vector<CellDefinition>& Cells)
    {
        QList<int> edges;
        for (const CellDefinition& cell : Cells)
            edges << cell.Edge;
        return edges;
    }

    // The definitions of a row's first Count cells as read: a cell its row does not define
    // is as wide as a cell with no width.
    static std::vector<CellDefinition> CellsRead(int Count, const std::vector<CellDefinition>& Cells)
    {
        std::vector<CellDefinition> read(Cells.begin(),
                                         Cells.begin() + std::min<size_t>(Count, Cells.size()));
        while (static_cast<int>(read.size()) < Count)
            read.push_back({NextCellEdge(read.empty() ? 0 : read.back().Edge), 0, {}});
        return read;
    }

    // The definitions of the row's cells as they are written: a cell over columns of the
    // rows above ends where the last of them does.
    static std::vector<CellDefinition> CellsPlaced(const TableInProgress& T,
                                                   const std::vector<CellDefinition>& Cells)
    {
        std::vector<CellDefinition> placed;
        for (size_t at = 0; at < static_cast<size_t>(T.Column); ++at) {
            CellDefinition cell =
                    at < Cells.size()
                            ? Cells[at]
                            : CellDefinition {NextCellEdge(placed.empty() ? 0 : placed.back().Edge), 0, {}};
            if (at < T.Spans.size())
                cell.Edge = T.Grid[static_cast<size_t>(T.Spans[at].second)];
            placed.push_back(cell);
        }
        return placed;
    }

    // A row with as many cells as the grid has columns or more is the grid of the rows after:
    // the right edges of its cells as the document keeps them.
    static void KeepGrid(TableInProgress& T, const std::vector<CellDefinition>& Cells)
    {
        if (!SpansPlaced(T.Spans, T.Column).empty() || T.Column < static_cast<int>(T.Grid.size()))
            return;
        T.Grid.clear();
        for (const CellDefinition& cell : CellsRead(T.Column, Cells))
            T.Grid.push_back(cell.Edge);
    }

    // The column the row's cell stands in (cells after those its row defines go after them).
    static int ColumnOf(const TableInProgress& T, int Cell)
    {
        if (T.Spans.empty())
            return Cell;
        const auto defined = static_cast<int>(T.Spans.size());
        return Cell < defined ? std::min(T.Spans[static_cast<size_t>(Cell)].first,
                                         T.Spans[static_cast<size_t>(Cell)].second)
                              : T.Spans.back().second + 1 + Cell - defined;
    }

    // Whether the row's cell joins the cell before it (has no column of its own).
    static bool Joins(const TableInProgress& T, int Cell)
    {
        return Cell < static_cast<int>(T.Spans.size()) &&
               T.Spans[static_cast<size_t>(Cell)].first > T.Spans[static_cast<size_t>(Cell)].second;
    }

    void OpenPendingCell(TableInProgress& T)
    {
        if (!T.CellPending)
            return;
        T.CellPending = false;
        // A row of an outer table defined before its cells: those that cover several columns
        // of the rows above stand over them.
        if (T.Column == 0 && &T == &FTables.front()) {
            T.DefinedAtOpen = RowEdgesOf(1);
            T.Spans = SpansOf(T.Grid, T.DefinedAtOpen);
            T.AboveFit = RowsAboveFit(T);
            if (T.Spans.empty())
                SpreadRowsAbove(T, T.DefinedAtOpen);
        }
        // A cell that would join the one before but holds something has a column of its own,
        // as do those after it.
        if (Joins(T, T.Column))
            T.Spans.resize(static_cast<size_t>(T.Column));
        const int column = ColumnOf(T, T.Column);
        T.ColumnsFilled = std::max(T.ColumnsFilled, column + 1);
        T.RowsFilled = std::max(T.RowsFilled, T.Row + 1);
        if (const int rows = T.Table->rows(); T.Row >= rows) {
            // Rows past those the data showed ahead, or those of a nested table: as many as it
            // shows now, or a part of the rows, never more than the row marks left.
            const int ahead = &T == &FTables.front() ? OuterRowsAhead() : 0;
            T.Table->appendRows(
                    std::max({T.Row - rows + 1, ahead, std::min(rows / RowsAheadPart, RowMarksAhead())}));
        }
        while (column >= T.Table->columns()) {
            AppendColumn(*T.Table);
            const int added = T.Table->columns() - 1;
            // Qt gives a new cell its neighbour's formats: in the rows before it is padding
            // only, with a paragraph of no format.
            QTextCharFormat padding;
            padding.setProperty(CellPadding, true);
            for (int row = 0; row < T.Row; ++row) {
                QTextTableCell cell = T.Table->cellAt(row, added);
                cell.setFormat(padding);
                cell.firstCursorPosition().setBlockFormat(QTextBlockFormat());
            }
        }
        LeaveBlockAhead();
        FCursor = T.Table->cellAt(T.Row, column).firstCursorPosition();
        PutKeptAwaiting(FCursor);
    }

    // Whether the rows above can be spread over the columns of a row that parts theirs: each
    // of their cells ends at an edge of the grid, as its row gave it, and merges nothing.
    // (Rows once found to fit the grid are not looked at again while it holds.)
    static bool RowsAboveFit(TableInProgress& T)
    {
        if (T.FitGrid != T.Grid) {
            T.FitGrid = T.Grid;
            T.RowsFit = 0;
            T.Misfit = false;
        }
        const auto grid = static_cast<int>(T.Grid.size());
        if (T.Row == 0 || grid == 0 || T.Table->columns() != grid || T.Row > T.Table->rows())
            return false;
        for (; !T.Misfit && T.RowsFit < T.Row; ++T.RowsFit) {
            // The column each cell begins in is where it is first met: Qt finds a cell's column
            // by searching the table.
            QTextTableCell previous;
            int first = 0;
            for (int column = 0; column < grid && !T.Misfit; ++column) {
                const QTextTableCell cell = T.Table->cellAt(T.RowsFit, column);
                if (cell != previous)
                    first = column;
                previous = cell;
                // (The cell's spans are read from its format, which Qt makes anew for each.)
                const QTextCharFormat format = cell.format();
                const int span = format.tableCellColumnSpan();
                const int last = first + span - 1;
                const int edge =
                        span == 1 ? format.intProperty(CellRightEdge)
                                  : format.property(CellMergedEdges).value<QList<int>>().value(span - 1, -1);
                T.Misfit = format.tableCellRowSpan() != 1 || format.boolProperty(CellPadding) ||
                           (span != 1 && !format.boolProperty(CellSpansColumns)) ||
                           edge != T.Grid[static_cast<size_t>(last)];
            }
        }
        return !T.Misfit;
    }

    // Whether a row of these right edges parts the columns of Grid further: each edge of the
    // grid is one of its own, and it has more.
    static bool PartsGrid(const std::vector<int>& Grid, const QList<int>& Edges)
    {
        return Edges.size() > static_cast<qsizetype>(Grid.size()) && Edges.size() <= MaxTableColumns &&
               std::adjacent_find(Edges.begin(), Edges.end(), std::greater_equal<>()) == Edges.end() &&
               std::includes(Edges.begin(), Edges.end(), Grid.begin(), Grid.end());
    }

    // A row that parts the columns of the rows above further: their cells span the columns it
    // makes of them (a title row over narrower rows), as a cell of a later row spans the
    // columns of the rows above.
    static void SpreadRowsAbove(TableInProgress& T, const std::vector<CellDefinition>& Cells)
    {
        const QList<int> parting = EdgesOf(Cells);
        if (!T.AboveFit || !PartsGrid(T.Grid, parting))
            return;
        std::vector<int> edges(parting.begin(), parting.end());
        edges.erase(std::upper_bound(edges.begin(), edges.end(), T.Grid.back()), edges.end());
        for (size_t at = 0; at < edges.size(); ++at) {
            if (std::binary_search(T.Grid.begin(), T.Grid.end(), edges[at]))
                continue;
            // The column at `at` ends at an edge of the grid further right: a column after it
            // takes its part beyond this edge, and each cell above it spans both.
            const auto column = static_cast<int>(at);
            T.Table->insertColumns(column + 1, 1);
            for (int row = 0; row < T.Row; ++row) {
                QTextTableCell cell = T.Table->cellAt(row, column);
                if (T.Table->cellAt(row, column + 1) == cell)
                    continue;  // (Qt widened a cell over the place)
                const QTextCharFormat format = cell.format();
                T.Table->mergeCells(row, cell.column(), 1, cell.columnSpan() + 1);
                cell = T.Table->cellAt(row, column);
                cell.setFormat(format);
            }
        }
        for (int row = 0; row < T.Row; ++row)
            for (int column = 0; column < T.Table->columns(); ++column) {
                QTextTableCell cell = T.Table->cellAt(row, column);
                if (cell.column() != column || cell.columnSpan() == 1)
                    continue;
                QTextCharFormat format = cell.format();
                format.setProperty(CellSpansColumns, true);
                format.setProperty(CellMergedEdges, QVariant::fromValue(QList<int>(
                                                            edges.begin() + column,
                                                            edges.begin() + column + cell.columnSpan())));
                cell.setFormat(format);
            }
        T.Grid = edges;
        T.SpreadAbove = static_cast<int>(edges.size());
        T.ColumnsFilled = std::max(T.ColumnsFilled, T.Table->columns());
    }

    // Adds a column at the right. Qt puts a row's new last cell before the first cell of the
    // row below, which is a cell above where one is merged down over it: cells merged down
    // are parted while the column comes, and merged again.
    static void AppendColumn(QTextTable& Table)
    {
        struct MergedDown {
            int Row, Column, Rows, Columns;
            QTextCharFormat Format;
        };
        std::vector<MergedDown> merged;
        for (int row = 0; row + 1 < Table.rows(); ++row)
            for (int column = 0; column < Table.columns(); ++column) {
                const QTextTableCell cell = Table.cellAt(row, column);
                if (cell.row() == row && cell.column() == column && cell.rowSpan() > 1)
                    merged.push_back({row, column, cell.rowSpan(), cell.columnSpan(), cell.format()});
            }
        for (const MergedDown& each : merged)
            Table.splitCell(each.Row, each.Column, 1, each.Columns);
        Table.appendColumns(1);
        for (const MergedDown& each : merged) {
            Table.mergeCells(each.Row, each.Column, each.Rows, each.Columns);
            Table.cellAt(each.Row, each.Column).setFormat(each.Format);
        }
    }

    // How many rows of the outer table end in the data ahead of what is read.
    int OuterRowsAhead() const
    {
        std::vector<TableGroup> groups;
        FGroups.EachRun([&](const Group& G, size_t Count) {
            groups.push_back({G.Para.TableDepth > 0, G.RowDefinedAfter == FRowsEnded, Count});
        });
        return rtf::OuterRowsAhead(QByteArrayView(FData).first(FEnd), FPos, groups);
    }

    // How many row marks (\row) the data has after what is read: no more rows than that
    // come. (Found in one pass, the first time a table grows.)
    int RowMarksAhead()
    {
        if (!FRowMarksFound) {
            FRowMarksFound = true;
            for (qsizetype at = 0; at + 1 < FEnd; ++at) {
                if (FData[at] != '\\')
                    continue;
                qsizetype end = at + 1;
                while (end < FEnd && IsLetter(FData[end]))
                    ++end;
                if (QByteArrayView(FData).sliced(at + 1, end - at - 1) == "row")
                    FRowMarks.push_back(at);
                at = std::max(end - 1, at + 1);  // (an escaped backslash is no word)
            }
        }
        return static_cast<int>(FRowMarks.end() - std::lower_bound(FRowMarks.begin(), FRowMarks.end(), FPos));
    }

    // The end of a cell: \cell at the outer table, \nestcell in nested ones.
    void CellMark(int Depth)
    {
        if (Peek().Dest != Destination::Text)
            return;
        if (ParagraphDepth() == 0) {
            // Outside any table a cell mark only parts the text before it from what follows.
            Special(QLatin1Char('\t'));
            return;
        }
        Flush();
        CommitRun();
        if (static_cast<int>(FTables.size()) == Depth && FTables.back().CellPending &&
            Joins(FTables.back(), FTables.back().Column) && FKeptAwaiting.empty()) {
            // An empty cell that joins the one before leaves it as it is.
            ++FTables.back().Column;
            return;
        }
        EnterTables(Depth, true);
        FinishParagraph(true);
        TableInProgress& table = FTables.back();
        ++table.Column;
        table.CellPending = true;
        FCarriedPara.reset();
        FParagraphHasContent = false;
        FEndedByMark = false;
    }

    void RowMark(int Depth)
    {
        if (Peek().Dest != Destination::Text)
            return;
        Flush();
        CommitRun();
        if (Depth == 1)
            ++FRowsEnded;
        if (static_cast<int>(FTables.size()) < Depth) {
            // A row end with no cells before it: a paragraph end at most.
            ParagraphMark();
            return;
        }
        EnterTables(Depth, false);
        TableInProgress& table = FTables.back();
        if (table.CellPending && table.Column == 0)
            return;  // a row without cells
        if (!table.CellPending) {
            // Text after the row's last cell mark belongs to one more cell.
            FinishParagraph(true);
            ++table.Column;
        } else if (!FKeptAwaiting.empty()) {
            QTextCursor last =
                    table.Table->cellAt(table.Row, ColumnOf(table, table.Column - 1)).lastCursorPosition();
            PutKeptAwaiting(last);
        }
        const std::vector<CellDefinition> cells = RowEdgesOf(Depth);
        table.Definition = RowDefinitionOf(Depth);
        EndRow(table, cells);
        KeepGrid(table, cells);
        ShowTitleRow(table);
        table.Spans.clear();
        table.DefinedAtOpen.clear();
        table.SpreadAbove = 0;
        table.AboveFit = false;
        ++table.Row;
        table.Column = 0;
        table.CellPending = true;
        FCarriedPara.reset();
        FParagraphHasContent = false;
        FEndedByMark = false;
    }

    // Gives the row's cells their right edges, marks those the row did not have, and merges
    // the cells its definition merges.
    void EndRow(const TableInProgress& T, const std::vector<CellDefinition>& Cells)
    {
        if (&T == &FTables.front()) {
            TableInProgress row = T;
            row.Spans = SpansPlaced(T.Spans, T.Column);
            EndRow(row, Cells);
            // A row whose definition parted the columns of the rows above when its first cell
            // opened, and whose cells as written would not: it is written before them again.
            const std::vector<CellDefinition> placed = CellsPlaced(row, Cells);
            const QList<int> parting(T.Grid.begin(),
                                     T.Grid.begin() + std::min<size_t>(T.SpreadAbove, T.Grid.size()));
            const QList<int> placedEdges = EdgesOf(placed);
            const bool partsAbove =
                    T.SpreadAbove > 0 && (placedEdges.mid(0, parting.size()) != parting ||
                                          std::adjacent_find(placedEdges.begin(), placedEdges.end(),
                                                             std::greater_equal<>()) != placedEdges.end());
            // (One that did not, and whose cells as written would, is written before them as
            // it was when they opened.)
            const bool wouldPart = T.SpreadAbove == 0 && T.AboveFit && SpansOf(T.Grid, placed).empty() &&
                                   PartsGrid(T.Grid, placedEdges);
            if (!partsAbove && !wouldPart && row.Spans == SpansPlaced(SpansOf(T.Grid, placed), T.Column))
                return;
            // A row defined (or defined further) after its cells were placed, as its
            // definition then places them: it is written before its cells again (a cell
            // merged from a row above keeps it for this row), without the cells that joined
            // the one before them, as those are not written.
            QList<int> definedAtOpen = partsAbove ? parting : QList<int>();
            if (!partsAbove) {
                const std::vector<CellDefinition> atOpen = CellsRead(
                        std::min(T.Column, static_cast<int>(T.DefinedAtOpen.size())), T.DefinedAtOpen);
                for (size_t at = 0; at < atOpen.size(); ++at)
                    if (!Joins(T, static_cast<int>(at)))
                        definedAtOpen << atOpen[at].Edge;
            }
            for (int column = 0; column < T.Table->columns(); ++column) {
                QTextTableCell cell = T.Table->cellAt(T.Row, column);
                if (cell.column() != column)
                    continue;
                QTextCharFormat format = cell.format();
                QVariantMap rows = format.property(CellRowDefinedAtOpen).toMap();
                rows.insert(QString::number(T.Row - cell.row()), QVariant::fromValue(definedAtOpen));
                format.setProperty(CellRowDefinedAtOpen, rows);
                cell.setFormat(format);
            }
            return;
        }
        if (!T.Spans.empty()) {
            // Cells over several columns are merged over them, as cells the row merged.
            TableInProgress spread = T;
            spread.Spans.clear();
            spread.Spread = true;
            std::vector<CellDefinition> columns;
            // (Such a row's own horizontal merges give way to the spans.)
            const std::vector<CellDefinition> placed = CellsPlaced(T, Cells);
            for (size_t at = 0; at < placed.size(); ++at) {
                const int down = placed[at].Merge & (MergeDownFirst | MergeDownOn);
                if (at >= T.Spans.size()) {
                    columns.push_back({placed[at].Edge, down, placed[at].Words});
                    continue;
                }
                const auto [first, last] = T.Spans[at];
                for (int column = first; column <= last; ++column) {
                    const int across = last == first ? 0 : column == first ? MergeFirst : MergeOn;
                    columns.push_back({T.Grid[static_cast<size_t>(column)], across | down,
                                       column == first ? placed[at].Words : CellWords()});
                }
            }
            spread.Column = static_cast<int>(columns.size());
            EndRow(spread, columns);
            for (const auto& [first, last] : T.Spans)
                if (last > first) {
                    QTextTableCell cell = T.Table->cellAt(T.Row, first);
                    QTextCharFormat format = cell.format();
                    format.setProperty(CellSpansColumns, true);
                    cell.setFormat(format);
                }
            return;
        }
        if (T.Row >= T.Table->rows())
            return;
        // The row's cells are new: their formats need not be read first.
        int edge = 0;
        std::vector<int> edges;
        for (int column = 0; column < T.Table->columns(); ++column) {
            QTextCharFormat format;
            if (column >= T.Column)
                format.setProperty(CellPadding, true);
            else {
                const auto at = static_cast<size_t>(column);
                edge = at < Cells.size() ? Cells[at].Edge : NextCellEdge(edge);
                format.setProperty(CellRightEdge, edge);
                const int merge = at < Cells.size() ? Cells[at].Merge : 0;
                if (merge & (MergeDownFirst | MergeDownOn))
                    format.setProperty(CellVerticalMerge, merge & MergeDownFirst ? 1 : 2);
                if (at < Cells.size() && !Cells[at].Words.Words.isEmpty()) {
                    format.merge(Cells[at].Words.Look);
                    format.setProperty(CellKeptWords,
                                       QVariantMap {{CoveredKey(0, 0), Cells[at].Words.Words}});
                }
            }
            if (column == 0)
                format.setProperty(CellRowKeptWords, QVariantMap {{CoveredKey(0, 0), T.Definition.Words}});
            edges.push_back(edge);
            T.Table->cellAt(T.Row, column).setFormat(format);
        }
        const auto mergeOf = [&](int Column) {
            return static_cast<size_t>(Column) < Cells.size() ? Cells[static_cast<size_t>(Column)].Merge : 0;
        };
        bool merges = false;
        for (int column = 0; column < T.Column; ++column)
            merges = merges || mergeOf(column) != 0;
        if (!merges)
            return;
        // Qt gives the last paragraph of the cell before one merged away that one's format:
        // those of the cells of this row and the one before (merged down from higher up or
        // not) are set back afterwards. (Their character formats are the cells' own, which
        // the merge changes.)
        std::vector<std::tuple<int, int, QTextBlockFormat>> lastParagraphs;
        for (int row = std::max(T.Row - 1, 0); row <= T.Row; ++row)
            for (int column = 0; column < T.Table->columns(); ++column) {
                const QTextTableCell cell = T.Table->cellAt(row, column);
                if ((cell.row() != row && row > std::max(T.Row - 1, 0)) || cell.column() != column)
                    continue;
                const QTextCursor last = cell.lastCursorPosition();
                lastParagraphs.emplace_back(cell.row(), column, last.blockFormat());
            }
        const std::vector<CoveredContent> covered = MergeRow(T, mergeOf, edges);
        for (const auto& [row, column, block] : lastParagraphs) {
            const QTextTableCell cell = T.Table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            QTextCursor last = cell.lastCursorPosition();
            if (last.blockFormat() != block)
                last.setBlockFormat(block);
        }
        for (const CoveredContent& each : covered)
            PutCovered(T.Table->cellAt(T.Row, each.Column), each);
    }

    // What a cell a merge covers held, taken out before the merge: the merged cell takes it
    // as paragraphs of its own, marked as the covered cell's so that they are written there.
    struct CoveredContent {
        int Column = 0;  // of the covered cell in the row merged
        QPoint At;       // the covered cell's place in the merged cell
        QTextDocumentFragment Content;
        QTextBlockFormat Block;  // of its first paragraph
        QTextCharFormat Characters;
    };

    static void TakeCovered(const QTextTableCell& Cell, int Column, QPoint At,
                            std::vector<CoveredContent>& Out)
    {
        if (Cell.firstPosition() == Cell.lastPosition())
            return;
        QTextCursor cursor = Cell.firstCursorPosition();
        CoveredContent covered {Column, At, {}, cursor.blockFormat(), cursor.blockCharFormat()};
        cursor.setPosition(Cell.lastPosition(), QTextCursor::KeepAnchor);
        covered.Content = cursor.selection();
        cursor.removeSelectedText();
        Out.push_back(std::move(covered));
    }

    static void PutCovered(const QTextTableCell& Merged, const CoveredContent& Covered)
    {
        QTextCursor cursor = Merged.lastCursorPosition();
        QTextBlockFormat block = Covered.Block;
        block.setProperty(CellCoveredAt, Covered.At);
        if (Merged.firstPosition() == Merged.lastPosition()) {
            // The first paragraph's character format is the cell's own format too.
            QTextCharFormat characters = Covered.Characters;
            characters.merge(Merged.format());
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(characters);
        } else
            cursor.insertBlock(block, Covered.Characters);
        const int start = cursor.position();
        cursor.insertFragment(Covered.Content);
        // Every paragraph of the table's own taken in is marked, the one Qt leaves after the
        // content too; those of tables nested in it are theirs. (Which are nested is seen on a
        // copy: the document's own tables are not all known before its edit ends.)
        std::vector<bool> own;
        QTextDocument copy;
        QTextCursor(&copy).insertFragment(Covered.Content);
        for (QTextBlock each = copy.begin(); each.isValid(); each = each.next())
            own.push_back(QTextCursor(each).currentTable() == nullptr);
        QTextBlockFormat marked;
        marked.setProperty(CellCoveredAt, Covered.At);
        QTextBlock each = cursor.document()->findBlock(start);
        for (const bool mark : own) {
            if (mark)
                QTextCursor(each).mergeBlockFormat(marked);
            if (each == cursor.block())
                break;
            each = each.next();
        }
    }

    // Merges the cells of a row across, and down into the cells above, as its definition says.
    template<typename MergeOf>
    static std::vector<CoveredContent> MergeRow(const TableInProgress& T, const MergeOf& mergeOf,
                                                const std::vector<int>& edges)
    {
        std::vector<CoveredContent> covered;
        for (int column = 0; column < T.Column; ++column) {
            if (!(mergeOf(column) & MergeFirst))
                continue;
            int span = 1;
            while (column + span < T.Column && (mergeOf(column + span) & MergeOn) &&
                   !(mergeOf(column + span) & MergeFirst))
                ++span;
            if (span == 1)
                continue;
            for (int each = column + 1; each < column + span; ++each)
                TakeCovered(T.Table->cellAt(T.Row, each), each, QPoint(each - column, 0), covered);
            QTextTableCell first = T.Table->cellAt(T.Row, column);
            QTextCharFormat format = first.format();
            QList<int> spanned;
            for (int each = column; each < column + span; ++each)
                spanned.append(edges[static_cast<size_t>(each)]);
            format.setProperty(CellMergedEdges, QVariant::fromValue(spanned));
            for (int each = column + 1; each < column + span; ++each)
                FoldKeptWords(format, T.Table->cellAt(T.Row, each).format(), each - column, 0);
            first.setFormat(format);
            T.Table->mergeCells(T.Row, column, 1, span);
            column += span - 1;
        }
        if (T.Row == 0)
            return covered;
        for (int column = 0; column < T.Column; ++column) {
            const QTextTableCell cell = T.Table->cellAt(T.Row, column);
            if (cell.column() != column || !(mergeOf(column) & MergeDownOn) ||
                (mergeOf(column) & MergeDownFirst))
                continue;
            const QTextTableCell above = T.Table->cellAt(T.Row - 1, column);
            // (A cell over columns of the rows above and one its row merged are not one.)
            if (above.column() != column || above.columnSpan() != cell.columnSpan() ||
                !above.format().hasProperty(CellVerticalMerge) ||
                above.format().boolProperty(CellSpansColumns) != (T.Spread && cell.columnSpan() > 1))
                continue;
            TakeCovered(cell, column, QPoint(0, T.Row - above.row()), covered);
            // The rows the merge covers keep their own right edges, written in their rows.
            QTextTableCell first = above;
            QTextCharFormat format = first.format();
            QList<int> coveredEdges = format.property(CellCoveredEdges).value<QList<int>>();
            for (int each = column; each < column + cell.columnSpan(); ++each)
                coveredEdges.append(edges[static_cast<size_t>(each)]);
            format.setProperty(CellCoveredEdges, QVariant::fromValue(coveredEdges));
            FoldKeptWords(format, cell.format(), 0, T.Row - above.row());
            first.setFormat(format);
            T.Table->mergeCells(above.row(), column, T.Row - above.row() + 1, cell.columnSpan());
        }
        return covered;
    }

    // Title rows at the top of a table stand at the top of each page it goes on to.
    static void ShowTitleRow(const TableInProgress& T)
    {
        QTextTableFormat format = T.Table->format();
        if (!T.Definition.Header || format.headerRowCount() != T.Row)
            return;
        format.setHeaderRowCount(T.Row + 1);
        T.Table->setFormat(format);
    }

    // Gives a merged cell the kept words of a cell it covers, Columns to the right of and
    // Rows below its first.
    static void FoldKeptWords(QTextCharFormat& Merged, const QTextCharFormat& Covered, int Columns, int Rows)
    {
        for (const int property : {CellKeptWords, CellRowKeptWords}) {
            const QVariantMap covered = Covered.property(property).toMap();
            if (covered.isEmpty())
                continue;
            QVariantMap merged = Merged.property(property).toMap();
            for (auto it = covered.begin(); it != covered.end(); ++it) {
                const QStringList at = it.key().split(',');
                merged.insert(CoveredKey(at.value(0).toInt() + Columns, at.value(1).toInt() + Rows),
                              it.value());
            }
            Merged.setProperty(property, merged);
        }
    }

    void CloseTable()
    {
        TableInProgress& table = FTables.back();
        if (!table.CellPending) {
            // The data ends, or the table does, inside a cell.
            if (FParagraphHasContent)
                FinishParagraph(true);
            ++table.Column;
        }
        if (table.Column > 0) {
            const std::vector<CellDefinition> cells = RowEdgesOf(static_cast<int>(FTables.size()));
            table.Definition = RowDefinitionOf(static_cast<int>(FTables.size()));
            EndRow(table, cells);
            KeepGrid(table, cells);
        }
        if (table.RowsFilled < table.Table->rows())
            table.Table->removeRows(table.RowsFilled, table.Table->rows() - table.RowsFilled);
        RemoveColumnsFrom(*table.Table, std::max(table.ColumnsFilled, 1));
        ShowColumnWidths(*table.Table);
        LeaveBlockAhead();
        FCursor.setPosition(table.Table->lastPosition() + 1);
        FClosedTable = table.Table;
        FClosedGrid = table.Grid;
        FTables.pop_back();
        FParagraphHasContent = false;
        FEndedByMark = false;
        FCarriedPara.reset();
        PutKeptAwaiting(FCursor);
    }

    // Removes the columns from First on. Qt gives the last paragraph of the cell before each
    // removed one, when empty, the formats of what it removes: they are set back.
    static void RemoveColumnsFrom(QTextTable& Table, int First)
    {
        if (First >= Table.columns())
            return;
        std::vector<std::pair<QTextBlockFormat, QTextCharFormat>> formats;
        for (int row = 0; row < Table.rows(); ++row) {
            const QTextCursor last = Table.cellAt(row, First - 1).lastCursorPosition();
            formats.emplace_back(last.blockFormat(), last.blockCharFormat());
        }
        Table.removeColumns(First, Table.columns() - First);
        for (int row = 0; row < Table.rows(); ++row) {
            QTextCursor last = Table.cellAt(row, First - 1).lastCursorPosition();
            const auto& [block, characters] = formats[static_cast<size_t>(row)];
            if (last.blockFormat() != block)
                last.setBlockFormat(block);
            if (last.blockCharFormat() != characters)
                last.setBlockCharFormat(characters);
        }
    }

    // The columns as wide as the first row's cells.
    static void ShowColumnWidths(QTextTable& Table)
    {
        std::vector<int> edges;
        for (int column = 0; column < Table.columns(); ++column) {
            const QTextTableCell cell = Table.cellAt(0, column);
            if (!cell.isValid())
                break;
            const QTextCharFormat format = cell.format();
            const QList<int> merged = format.property(CellMergedEdges).value<QList<int>>();
            if (column - cell.column() < merged.size())
                edges.push_back(merged[column - cell.column()]);
            else if (format.hasProperty(CellRightEdge))
                edges.push_back(format.intProperty(CellRightEdge));
            else
                break;
        }
        QTextTableFormat format = Table.format();
        const QList<QTextLength> widths = ColumnWidths(edges, Table.columns());
        if (format.columnWidthConstraints() == widths)
            return;
        format.setColumnWidthConstraints(widths);
        Table.setFormat(format);
    }

    // The widths of Columns columns whose cells end at Edges; none unless each has an edge.
    static QList<QTextLength> ColumnWidths(const std::vector<int>& Edges, int Columns)
    {
        QList<QTextLength> widths;
        if (Edges.size() < static_cast<size_t>(Columns))
            return widths;
        int left = 0;
        for (int column = 0; column < Columns; ++column) {
            const int right = Edges[static_cast<size_t>(column)];
            widths.append(QTextLength(QTextLength::FixedLength, TwipsToPixels(std::max(right - left, 150))));
            left = right;
        }
        return widths;
    }

    // ---- pictures and kept groups

    void PictureWord(const WordName& W, bool HasParameter, int Value)
    {
        if (W == "pngblip" || W == "jpegblip" || W == "wmetafile" || W == "emfblip" || W == "dibitmap" ||
            W == "wbitmap" || W == "macpict")
            FPicture.Kind = QByteArray(W.Text().data(), static_cast<qsizetype>(W.Text().size()));
        else if (W == "picw")
            FPicture.Width = Value;
        else if (W == "pich")
            FPicture.Height = Value;
        else if (W == "picwgoal")
            FPicture.GoalWidth = Value;
        else if (W == "pichgoal")
            FPicture.GoalHeight = Value;
        else if (W == "picscalex" && HasParameter)
            FPicture.ScaleX = std::clamp(Value, 1, 1000);
        else if (W == "picscaley" && HasParameter)
            FPicture.ScaleY = std::clamp(Value, 1, 1000);
        else if (W == "bin")
            SkipBinary(Value);
    }
    void PictureDigit(char C)
    {
        const int digit = HexDigit(C);
        if (digit < 0)
            return;
        if (FPicture.HighNibble)
            FPicture.Data.append(static_cast<char>(digit << 4));
        else
            FPicture.Data.back() = static_cast<char>(FPicture.Data.back() | digit);
        FPicture.HighNibble = !FPicture.HighNibble;
    }

    void InsertPicture(const Group& G, qsizetype EndPos, bool Closed)
    {
        if (Peek().Dest != Destination::Text)
            return;
        QTextImageFormat format;
        const double width = PictureExtent(FPicture.GoalWidth, FPicture.Width, FPicture.ScaleX);
        const double height = PictureExtent(FPicture.GoalHeight, FPicture.Height, FPicture.ScaleY);
        const QImage image = (FPicture.Kind == "pngblip" || FPicture.Kind == "jpegblip")
                                     ? Decode(FPicture.Data)
                                     : QImage();
        if (image.isNull()) {
            if (!Closed) {
                Note(QStringLiteral("the document ends inside a picture"));
                return;
            }
            if (!FPicture.WholeGroup) {
                Note(QStringLiteral("a picture could not be read"));
                return;
            }
            // Kept as it was; it shows as an empty frame of its size.
            format.setProperty(KeptGroup, FData.mid(G.Start, EndPos - G.Start));
            format.setProperty(KeptGroupId, ++FKeptGroups);
            if (FPicture.Kind == "pngblip" || FPicture.Kind == "jpegblip")
                Note(QStringLiteral("a picture could not be read"));
        } else {
            const QString name = QStringLiteral("rtf-picture:%1").arg(++PicturesRead);
            FCursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
            format.setName(name);
            format.setProperty(PictureData, FPicture.Data);
            format.setProperty(PictureKind, FPicture.Kind);
        }
        format.setWidth(width > 0 ? width : image.width());
        format.setHeight(height > 0 ? height : image.height());
        EnterTables(ParagraphDepth(), true);
        FCursor.insertImage(format);
        FParagraphHasContent = true;
    }

    // A picture's width or height in pixels, in whole twips as it is written.
    static double PictureExtent(int GoalTwips, int Pixels, int ScalePercent)
    {
        const double twips = (GoalTwips ? GoalTwips : Pixels * TwipsPerPixel) * ScalePercent / 100.0;
        return TwipsToPixels(static_cast<int>(std::clamp(std::round(twips), 0.0, double(INT_MAX))));
    }

    static QImage Decode(const QByteArray& Data)
    {
        QBuffer buffer;
        buffer.setData(Data);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > MaxPicturePixels)
            return QImage();
        return reader.read();
    }

    // The fonts a group kept as read names (\\f), as the font table has them.
    // The words that give kinds of characters the fonts they have in Chars, the kind it reads
    // last; none where they have none of their own.
    static QByteArray KindFontWords(const CharState& Chars)
    {
        if (!Chars.HasKindFonts())
            return {};
        QByteArray words;
        const auto kind = [&](const char* Selector, int Font) {
            if (Font >= 0)
                words += Selector + QByteArray("\\af") + QByteArray::number(Font);
        };
        kind("\\loch", Chars.LowFont);
        kind("\\hich", Chars.HighFont);
        kind("\\dbch", Chars.DoubleByteFont);
        words += Chars.Kind == CharacterKind::Low          ? "\\loch"
                 : Chars.Kind == CharacterKind::High       ? "\\hich"
                 : Chars.Kind == CharacterKind::DoubleByte ? "\\dbch"
                                                           : "";
        return words;
    }

    // Whether the kinds of characters have the fonts that the words of a format in Chars'
    // font give them: a Far East font is the font of its scripts, the Latin letters read next.
    bool KindsAsWritten(const CharState& Chars) const
    {
        const auto font = FFonts.constFind(Chars.Font);
        const int codePage = font != FFonts.constEnd() ? CodePageOfCharset(std::max(font->Charset, 0)) : 0;
        const bool farEast =
                codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
        return farEast && Chars.LowFont < 0 && Chars.HighFont < 0 && Chars.DoubleByteFont == Chars.Font &&
               Chars.Kind == CharacterKind::Low;
    }

    QVariantList FontsNamed(const QByteArray& Raw) const
    {
        QVariantList fonts;
        QSet<int> seen;
        for (qsizetype at = 0; at + 1 < Raw.size(); ++at) {
            if (Raw[at] != '\\')
                continue;
            if (!IsLetter(Raw[++at]))
                continue;  // a symbol, or an escaped character
            const qsizetype word = at;
            while (at < Raw.size() && IsLetter(Raw[at]))
                ++at;
            const QByteArrayView name(Raw.constData() + word, at - word);
            const qsizetype digits = at;
            while (at < Raw.size() && Raw[at] >= '0' && Raw[at] <= '9' && at - digits < 9)
                ++at;
            // (A word without a number is read as 0: "\f" is font 0.)
            const bool bare = at == digits && (at == Raw.size() || Raw[at] != '-');
            const int number = at > digits ? Raw.mid(digits, at - digits).toInt() : bare ? 0 : -1;
            if (name == "bin" && number > 0)
                at += (at < Raw.size() && Raw[at] == ' ' ? 1 : 0) + number;
            else if ((name == "f" || name == "af") && number >= 0 && !seen.contains(number) &&
                     FFonts.contains(number)) {
                seen.insert(number);
                const Font& font = FFonts[number];
                fonts.append(QVariant(QVariantList {number, font.Name, font.Charset}));
            }
            --at;
        }
        // \plain in it goes back to the default font it was read with.
        if (Raw.contains("\\plain") && FFonts.contains(FDefaultFont)) {
            const Font& font = FFonts[FDefaultFont];
            fonts.append(QVariant(QVariantList {FDefaultFont, font.Name, font.Charset, true}));
        }
        return fonts;
    }

    // Gives Format the fields (and link) of the text Around, and no others.
    static void TakeFieldsAround(QTextFormat& Format, const QTextCharFormat& Around)
    {
        for (const int property :
             {int(FieldInstruction), int(FieldId), int(FieldOuterIds), int(FieldOuterInstructions),
              int(QTextFormat::IsAnchor), int(QTextFormat::AnchorHref)}) {
            if (Around.hasProperty(property))
                Format.setProperty(property, Around.property(property));
            else
                Format.clearProperty(property);
        }
    }

    // A group the document does not show, or a word that stands for text other readers
    // make (a page number), is kept as read on a character that shows nothing.
    void Keep(const QByteArray& Raw)
    {
        CommitRun();
        EnterTables(ParagraphDepth(), false);
        QTextImageFormat anchor;
        // Inside a field's result it is part of the result.
        TakeFieldsAround(anchor, CharFormat(Peek().Chars, Peek().ResultOf));
        anchor.setWidth(0);
        anchor.setHeight(0);
        anchor.setProperty(KeptGroup, Raw);
        anchor.setProperty(KeptGroupId, ++FKeptGroups);
        anchor.setProperty(KeptGroupFonts, FontsNamed(Raw));
        // (What the document keeps in its text begins it: settings after it stay in place.)
        FTextBegun = true;
        // It opens no cell: between cells it waits for the one after it (PutKeptAwaiting).
        FKeptAwaiting.push_back(anchor);
        if (FTables.empty() || !FTables.back().CellPending)
            PutKeptAwaiting(FCursor);
    }

    // Puts the kept groups that wait for a cell at Cursor: in the cell they come before, at
    // the end of the row's last cell where the row ends first, or after the table.
    void PutKeptAwaiting(QTextCursor& Cursor)
    {
        for (const QTextImageFormat& anchor : FKeptAwaiting)
            Cursor.insertImage(anchor);
        if (!FKeptAwaiting.empty() && Cursor == FCursor)
            FParagraphHasContent = true;
        FKeptAwaiting.clear();
    }

    // The words of the document's settings and its sections' the editor has no use for: how
    // notes number, the page, its margins and numbers, where sections begin.
    static bool IsSetting(const WordName& W)
    {
        static constexpr std::array<std::string_view, 114> words {
                "ftnstart",      "aftnstart",     "ftnrstpg",     "ftnrestart", "ftnrstcont",
                "aftnrestart",   "aftnrstcont",   "ftnnar",       "ftnnalc",    "ftnnauc",
                "ftnnrlc",       "ftnnruc",       "ftnnchi",      "aftnnar",    "aftnnalc",
                "aftnnauc",      "aftnnrlc",      "aftnnruc",     "aftnnchi",   "fet",
                "endnotes",      "enddoc",        "ftntj",        "ftnbj",      "aendnotes",
                "aenddoc",       "aftntj",        "aftnbj",       "paperw",     "paperh",
                "psz",           "margl",         "margr",        "margt",      "margb",
                "gutter",        "rtlgutter",     "gutterprl",    "margmirror", "facingp",
                "landscape",     "pgnstart",      "widowctrl",    "deftab",     "hyphauto",
                "hyphcaps",      "hyphconsec",    "hyphhotz",     "linestart",  "sectd",
                "endnhere",      "binfsxn",       "binsxn",       "sbknone",    "sbkcol",
                "sbkpage",       "sbkeven",       "sbkodd",       "cols",       "colsx",
                "colno",         "colsr",         "colw",         "linebetcol", "linemod",
                "linex",         "linestarts",    "linerestart",  "lineppage",  "linecont",
                "pgwsxn",        "pghsxn",        "marglsxn",     "margrsxn",   "margtsxn",
                "margbsxn",      "guttersxn",     "margmirsxn",   "lndscpsxn",  "titlepg",
                "headery",       "footery",       "pgnstarts",    "pgncont",    "pgnrestart",
                "pgnx",          "pgny",          "pgndec",       "pgnucrm",    "pgnlcrm",
                "pgnucltr",      "pgnlcltr",      "pgnhn",        "pgnhnsh",    "pgnhnsp",
                "pgnhnsc",       "pgnhnsm",       "pgnhnsn",      "vertalt",    "vertalb",
                "vertalc",       "vertalj",       "sectunlocked", "sectexpand", "sectlinegrid",
                "sectdefaultcl", "sectspecifycl", "sectspecifyl", "ltrsect",    "rtlsect",
                "sftnbj",        "sftntj",        "sftnstart",    "sftnrstpg"};
        static const WordSet settings(words);
        return settings.Has(W);
    }

    // A setting is kept as read: before the text begins, among the document's settings; in
    // the text (a later section's), where it stands.
    void KeepSetting(const WordName& W, bool HasParameter, int Value)
    {
        if (Peek().Dest != Destination::Text || FSkipCount > 0)
            return;
        const QByteArray word = Spelled(W, HasParameter, Value);
        if (FTextBegun) {
            Flush();
            Keep(word + ' ');
            return;
        }
        if (!FOptions.WholeDocument)
            return;
        QTextFrame* root = FCursor.document()->rootFrame();
        QTextFrameFormat format = root->frameFormat();
        QByteArray words = format.property(DocumentSettings).toByteArray();
        if (words.size() > 4096)
            return;
        format.setProperty(DocumentSettings, words + word);
        root->setFrameFormat(format);
    }

    // A picture only for readers without shapes is shown (when it can be) and written back
    // as it was read.
    void KeepPictureAlternative(const QByteArray& Raw, int Start)
    {
        CommitRun();
        if (Position() == Start) {
            Keep(Raw);
            return;
        }
        QTextCursor picture(FCursor.document());
        picture.setPosition(Start);
        picture.setPosition(Start + 1, QTextCursor::KeepAnchor);
        if (Position() != Start + 1 || FMarkDue || !picture.charFormat().isImageFormat())
            return;
        QTextImageFormat kept;
        kept.setProperty(KeptGroup, Raw);
        kept.setProperty(KeptGroupId, ++FKeptGroups);
        kept.setProperty(KeptGroupFonts, FontsNamed(Raw));
        picture.mergeCharFormat(kept);
    }

    // A word of the text that other readers put their own text for, kept in its place.
    void KeepWord(const WordName& W)
    {
        if (Peek().Dest != Destination::Text || FSkipCount > 0)
            return;
        Flush();
        Keep(Spelled(W, false, 0) + ' ');
    }

    // A control word as RTF spells it.
    static QByteArray Spelled(const WordName& W, bool HasParameter, int Value)
    {
        return '\\' + QByteArray(W.Text().data(), static_cast<qsizetype>(W.Text().size())) +
               (HasParameter ? QByteArray::number(Value) : QByteArray());
    }

    // The character a SYMBOL field's instruction names, and its font; null for other fields.
    static std::pair<QChar, QString> SymbolOf(const QString& Instruction)
    {
        static const QRegularExpression symbol(QStringLiteral(
                "^\\s*SYMBOL\\s+(?:0x([0-9A-Fa-f]{1,4})|(\\d{1,5}))(?:.*\\\\f\\s+(?:\"([^\"]+)\"|(\\S+)))?"));
        const QRegularExpressionMatch match = symbol.match(Instruction);
        if (!match.hasMatch())
            return {};
        const uint code =
                match.capturedLength(1) ? match.captured(1).toUInt(nullptr, 16) : match.captured(2).toUInt();
        // A character that is no text of its own (a paragraph or frame mark, an object) is none.
        if (code > 0xFFFF || !QChar(static_cast<char16_t>(code)).isPrint() ||
            code == QChar::ObjectReplacementCharacter)
            return {};
        return {QChar(static_cast<char16_t>(code)),
                match.capturedLength(3) ? match.captured(3) : match.captured(4)};
    }

    // A SYMBOL field without a result is kept on the character it shows.
    void KeepSymbol(const Group& G, qsizetype EndPos, QChar Symbol, const QString& Font)
    {
        CommitRun();
        EnterTables(ParagraphDepth(), true);
        QTextCharFormat format = CharFormat(Peek().Chars, Peek().ResultOf);
        if (!Font.isEmpty())
            format.setFontFamilies({Font});
        const QByteArray raw = FData.mid(G.Start, EndPos - G.Start);
        format.setProperty(KeptGroup, raw);
        format.setProperty(KeptGroupId, ++FKeptGroups);
        format.setProperty(KeptGroupFonts, FontsNamed(raw));
        FCursor.insertText(QString(Symbol), format);
        FParagraphHasContent = true;
    }

    // The object's group is kept whole on the characters its result put in the document
    // (one empty frame when it has none), so that writing gives it back unchanged.
    void KeepObject(const Group& G, qsizetype EndPos)
    {
        PlaceDueMark();
        QByteArray raw = FData.mid(G.Start, EndPos - G.Start);
        const int id = ++FKeptGroups;
        QTextCursor range(FCursor.document());
        range.setPosition(G.ObjectStartPosition);
        range.setPosition(FCursor.position(), QTextCursor::KeepAnchor);
        const QString result = range.selectedText();
        // A result that ends cells or rows of the table the object stands in is shown as read.
        const size_t depth = G.ObjectTableDepth;
        if (FTables.size() < depth || (depth > 0 && (FTables[depth - 1].Table != G.ObjectTable ||
                                                     FTables[depth - 1].Row != G.ObjectRow ||
                                                     FTables[depth - 1].Column != G.ObjectColumn)))
            return;
        // A result that holds a table (Qt marks where one begins and ends) is shown as read.
        const bool tableOpen = !FTables.empty() && FTables.back().Table &&
                               FTables.back().Table->firstPosition() > G.ObjectStartPosition;
        if (tableOpen || result.contains(QChar(0xFDD0)) || result.contains(QChar(0xFDD1))) {
            // (In a field's result, the table is the field's: it is written with it.)
            if (G.ResultOf < 0)
                KeepObjectOnTable(G.ObjectStartPosition, raw, id);
            return;
        }
        if (!range.hasSelection() || result.contains(QChar::ParagraphSeparator)) {
            range.removeSelectedText();
            FBlockWithFormat = QTextBlock();
            QTextImageFormat frame;
            frame.setWidth(32);
            frame.setHeight(32);
            frame.setProperty(KeptGroup, raw);
            frame.setProperty(KeptGroupId, id);
            frame.setProperty(KeptGroupFonts, FontsNamed(raw));
            FCursor.insertImage(frame);
            FParagraphHasContent = true;
            return;
        }
        // The fields its result holds are written inside the group: its characters are
        // only in those around the object. Kinds of characters in fonts of their own (\dbch
        // \af1) read the group in those, which the format around cannot say: a group around
        // it says them.
        const QTextCharFormat around = CharFormat(Peek().Chars, G.ResultOf);
        if (const QByteArray kinds = KindFontWords(Peek().Chars);
            !kinds.isEmpty() && !KindsAsWritten(Peek().Chars))
            raw = '{' + kinds + raw + '}';
        const QVariantList fonts = FontsNamed(raw);
        const int start = range.selectionStart(), end = range.selectionEnd();
        // (The formats change once all are read: a change merges the fragments around it.)
        std::vector<std::tuple<int, int, QTextCharFormat>> parts;
        for (auto it = range.block().begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from >= to)
                continue;
            QTextCharFormat kept = fragment.charFormat();
            TakeFieldsAround(kept, around);
            kept.setProperty(KeptGroup, raw);
            kept.setProperty(KeptGroupId, id);
            kept.setProperty(KeptGroupFonts, fonts);
            kept.setProperty(KeptGroupAround, QVariant::fromValue<QTextFormat>(around));
            parts.emplace_back(from, to, kept);
        }
        for (const auto& [from, to, kept] : parts) {
            QTextCursor part(FCursor.document());
            part.setPosition(from);
            part.setPosition(to, QTextCursor::KeepAnchor);
            part.setCharFormat(kept);
        }
    }

    // A result that is one table (nothing before it but the block Qt puts before a table)
    // keeps the object on the table, which stays shown and ends with it. A result with more
    // is kept only as shown.
    void KeepObjectOnTable(int Start, const QByteArray& Raw, int Id)
    {
        const auto opened = std::find_if(FTables.begin(), FTables.end(), [&](const TableInProgress& T) {
            return T.Table && T.Table->firstPosition() > Start;
        });
        if (opened == FTables.end())
            return;
        const QPointer<QTextTable> table = opened->Table;
        while (!FTables.empty() && FTables.back().Table != nullptr &&
               FTables.back().Table->firstPosition() > Start)
            CloseTable();
        if (!table)
            return;
        QTextCursor before(FCursor);
        before.setPosition(Start);
        before.setPosition(table->firstPosition() - 1, QTextCursor::KeepAnchor);
        // (Where the object stands after text, Qt ends that paragraph before the table.)
        const QString text = before.selectedText();
        const bool afterText = before.document()->findBlock(Start).position() < Start;
        if (!text.isEmpty() && !(afterText && text == QString(QChar::ParagraphSeparator)))
            return;
        QTextTableFormat format = table->format();
        format.setProperty(KeptGroup, Raw);
        format.setProperty(KeptGroupId, Id);
        format.setProperty(KeptGroupFonts, FontsNamed(Raw));
        table->setFormat(format);
    }

    const QByteArray& FData;
    // Where the control word being read begins (its backslash).
    qsizetype FWordStart = 0;
    QTextCursor& FCursor;
    const ReadOptions FOptions;
    const qsizetype FEnd;
    qsizetype FPos = 0;
    ReadResult FResult;
    GroupStack FGroups;
    bool FIgnorable = false;
    // Where the last "\*" stands.
    qsizetype FIgnorableAt = 0;
    // A paragraph or its text has begun: the document's settings are behind.
    bool FTextBegun = false;
    int FSkipCount = 0;
    char16_t FHighSurrogate = 0;
    int FCodePage = 1252;
    // Whether any text has been read in it.
    bool FTextDecoded = false;
    int FDefaultFont = 0;
    QMap<int, Font> FFonts;
    bool FFontEntryOpen = false;
    int FFontNumber = 0;
    Font FFontEntry;
    QByteArray FFontBytes;
    std::vector<QColor> FColors;
    QColor FColor;
    bool FColorSet = false;
    Picture FPicture;
    int FKeptGroups = 0;
    // Kept groups read between cells, not yet in the document.
    std::vector<QTextImageFormat> FKeptAwaiting;
    // The text being inserted is a character given in its Unicode form (\u).
    bool FUnicodeText = false;
    int FSymbolFallback = -1;  // the byte given for it
    QByteArray FPending;
    int FFirstBlock = 0;
    bool FParagraphHasContent = false;
    bool FEndedByMark = false;
    std::optional<ParaState> FCarriedPara;
    // FCarriedPara where each object and field open began.
    std::vector<std::optional<ParaState>> FCarriedBeforeKept;
    // The paragraph properties of the group around the one FCarriedPara came from.
    ParaState FParaAroundCarried;
    // The formats of paragraphs by their state; the last paragraph finished, whether the
    // block of the mark after it is still to come, and the block given its format ahead
    // (null when none is): that block need not be formatted again when its paragraph ends
    // alike.
    KeptFormats<ParaState, QTextBlockFormat> FBlockFormats;
    ParaState FFinishedPara;
    bool FMarkDue = false;
    QTextBlock FBlockWithFormat;
    ParaState FBlockWithFormatPara;
    // The kind of the last character of the paragraph that has one of its own.
    CharacterKind FKindBefore = CharacterKind::Low;
    // Text not yet in the document, and its format.
    QString FRun;
    CharState FRunChars;
    int FRunResultOf = -1, FRunDepth = 0;
    // The formats of text, by its characters' state and the field whose result it is.
    KeptFormats<std::pair<CharState, int>, QTextCharFormat> FCharFormats;
    // Fields: the instruction of each, in the order they open.
    std::vector<QString> FFields;
    // Each result read: the result it is in (-1: none) and the field it is of.
    std::vector<std::pair<int, int>> FResultChains;
    // The list table: definitions by \listid, and the overrides by their \ls.
    QMap<int, std::array<ListLevelDefinition, 9>> FListDefinitions;
    // An override of the list table: the \listid of its list, where it starts each level anew
    // (-1: as its list) and the levels it formats itself.
    struct ListOverride {
        int ListId = 0;
        std::array<int, 9> StartAt {-1, -1, -1, -1, -1, -1, -1, -1, -1};
        std::array<std::optional<ListLevelDefinition>, 9> Formats;
    };
    QMap<int, ListOverride> FListOverrides;
    int FListId = 0;
    // The override being read: its level read last, and whether that one starts anew or
    // has a format of its own.
    struct {
        ListOverride Read;
        int Level = -1;
        bool StartsAgain = false, Formats = false;
    } FOverride;
    std::array<ListLevelDefinition, 9> FLevels {};
    int FLevelCount = 0;
    ListLevelDefinition FLevel;
    int FLevelFont = -1;
    QString FLevelText;
    int FLevelTextLength = -1;
    QString FNumberText;
    // The label of the paragraph being read (\listtext, \pntext), and the last item of a
    // list known by its labels.
    QString FListLabel;
    struct {
        int Identity = 0, Start = 1, Number = 0;
        ListLevelDefinition Level;
        QTextBlock Block;
    } FLastLabelled;
    // Lists in the document: the identity of each \ls, and the list that takes the next
    // item of each identity and level.
    int FListIdentities = 0;
    QMap<int, int> FOverrideIdentities;
    // (Qt deletes a list whose items are all gone, as those of a kept object's result.)
    QHash<qint64, QPointer<QTextList>> FListsOpen;
    OldNumbering FLastNumbering;
    int FLastNumberingIdentity = 0;
    // The paragraph the next item of that numbering goes on after.
    QTextBlock FLastNumbered;
    // The tables open, outermost first, and the cell edges of the row definition of each depth.
    std::vector<TableInProgress> FTables;
    std::vector<std::vector<CellDefinition>> FRowEdges;
    std::vector<RowWords> FRowWords;
    // Where the data's row marks stand, once a table grows.
    std::vector<qsizetype> FRowMarks;
    bool FRowMarksFound = false;
    TableWordReader FTableWords;
    QPointer<QTextTable> FClosedTable;
    std::vector<int> FClosedGrid;  // its columns' right edges, where rows span them
    // How the cell whose edge comes next merges (CellMerges).
    int FCellMerge = 0;
    // How many outer rows have ended.
    int FRowsEnded = 0;
    // Groups of text in two forms open, and where the last first form read for want of a
    // second ends.
    int FTextFormGroups = 0;
    qsizetype FAnsiFormEnd = 0;
    // Where the last shape's picture ended in the data.
    qsizetype FAfterShapePicture = -1;
};

}  // namespace

ReadResult ReadRtf(const QByteArray& Data, QTextCursor& Cursor, const ReadOptions& Options)
{
    return Reader(Data, Cursor, Options).Run();
}

}  // namespace rtf

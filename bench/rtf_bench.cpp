// Rich text read and written, in MB per second of RTF: a generated document of about
// 5 MB with formats, lists, tables, fields and text in several code pages.

#include <benchmark/benchmark.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>

#include <cstdlib>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "platform/richedit/richedit.h"
#include "platform/richedit/rtfreader.h"
#include "platform/richedit/rtfwriter.h"
#include "platform/vcl/qt/qapp.h"
#include "tests/richedit/rtfgenerator.h"

namespace {

// Letters and memos: paragraphs of words, some bold, italic or in another font size.
const QByteArray& FiveMegabytesOfText()
{
    static const QByteArray rtf = [] {
        static const char* const words[] = {"payment", "recipient", "form",   "amount", "office", "total",
                                            "client",  "filing",    "record", "number", "memo",   "year"};
        std::mt19937 random(1099);
        QByteArray bytes = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n";
        while (bytes.size() < 5'000'000) {
            bytes += "\\pard\\sa120 ";
            for (int run = 0; run < 8; ++run) {
                const char* format = run % 4 == 1 ? "{\\b " : run % 4 == 3 ? "{\\i\\fs20 " : "{";
                bytes += format;
                for (int word = 0; word < 6; ++word)
                    bytes += QByteArray(words[random() % 12]) + ' ';
                bytes += '}';
            }
            bytes += "\\par\r\n";
        }
        return bytes + '}';
    }();
    return rtf;
}

const QByteArray& FiveMegabytes()
{
    static const QByteArray rtf = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        EnsureQApplication();
        std::mt19937 random(58);
        QByteArray bytes = rtftest::GeneratedRtf(random, 100);
        const int paragraphs = static_cast<int>(100LL * 5'000'000 / bytes.size());
        return rtftest::GeneratedRtf(random, paragraphs);
    }();
    return rtf;
}

void Read(benchmark::State& State, const QByteArray& Rtf)
{
    const QByteArray& rtf = Rtf;
    for (auto _ : State) {
        // As the rich edit loads a document: with no undo.
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QTextCursor cursor(&document);
        rtf::ReadRtf(rtf, cursor);
        benchmark::DoNotOptimize(document.characterCount());
    }
    State.SetBytesProcessed(State.iterations() * rtf.size());
    State.counters["MB"] = static_cast<double>(rtf.size()) / 1e6;
}

void ReadRtf(benchmark::State& State) { Read(State, FiveMegabytes()); }
BENCHMARK(ReadRtf)->Unit(benchmark::kMillisecond)->MinTime(2);

void ReadRtfText(benchmark::State& State)
{
    FiveMegabytes();  // the application object
    Read(State, FiveMegabytesOfText());
}
BENCHMARK(ReadRtfText)->Unit(benchmark::kMillisecond)->MinTime(2);

// A table of as many rows as the argument, five bordered cells each. The reader's own work
// grows as the rows; Qt's for the same table (BuildReadTable) grows faster, and the time
// read grows with it.
const QByteArray& TableOfRows(int Rows)
{
    static std::map<int, QByteArray> tables;
    QByteArray& rtf = tables[Rows];
    if (rtf.isEmpty()) {
        rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n";
        for (int row = 0; row < Rows; ++row) {
            rtf += "\\trowd\\trgaph70\\trrh280";
            for (int cell = 1; cell <= 5; ++cell)
                rtf += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx" +
                       QByteArray::number(cell * 1800);
            rtf += "\r\n\\pard\\intbl";
            for (int cell = 1; cell <= 5; ++cell)
                rtf += " row " + QByteArray::number(100000 + row) + " cell " + QByteArray::number(cell) +
                       "\\cell";
            rtf += "\\row\r\n";
        }
        rtf += "\\pard\\par}";
    }
    return rtf;
}

void ReadRtfTable(benchmark::State& State)
{
    FiveMegabytes();  // the application object
    Read(State, TableOfRows(static_cast<int>(State.range(0))));
}
BENCHMARK(ReadRtfTable)->Arg(800)->Arg(6400)->Unit(benchmark::kMillisecond)->MinTime(2);

// The table of as many rows as read: its format, and each cell's format, paragraph format
// and runs, row by row.
struct TableRead {
    QTextTableFormat Format;
    int Rows = 0, Columns = 0;
    struct Cell {
        QTextCharFormat Format;
        QTextBlockFormat Paragraph;
        std::vector<std::pair<QString, QTextCharFormat>> Runs;
    };
    std::vector<Cell> Cells;
};

// The table built by Qt alone into an empty document.
void BuildTable(const TableRead& Read, QTextDocument& Document)
{
    QTextCursor cursor(&Document);
    cursor.beginEditBlock();
    QTextTable* table = cursor.insertTable(Read.Rows, Read.Columns, Read.Format);
    for (int at = 0; at < Read.Rows * Read.Columns; ++at) {
        const TableRead::Cell& each = Read.Cells[static_cast<size_t>(at)];
        QTextTableCell cell = table->cellAt(at / Read.Columns, at % Read.Columns);
        cell.setFormat(each.Format);
        QTextCursor inCell = cell.firstCursorPosition();
        inCell.setBlockFormat(each.Paragraph);
        for (const auto& [text, format] : each.Runs)
            inCell.insertText(text, format);
    }
    cursor.endEditBlock();
}

const TableRead& TableReadOfRows(int Rows)
{
    static std::map<int, TableRead> tables;
    TableRead& read = tables[Rows];
    if (read.Rows > 0)
        return read;
    QTextDocument document;
    QTextCursor cursor(&document);
    rtf::ReadRtf(TableOfRows(Rows), cursor);
    const QTextTable* table = nullptr;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        table = table ? table : qobject_cast<const QTextTable*>(frame);
    if (!table || table->rows() != Rows)
        std::abort();  // (the reader makes one table of the rows)
    read.Format = table->format();
    read.Format.clearProperty(QTextFormat::ObjectIndex);
    read.Rows = table->rows();
    read.Columns = table->columns();
    for (int row = 0; row < read.Rows; ++row)
        for (int column = 0; column < read.Columns; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            TableRead::Cell& each = read.Cells.emplace_back();
            each.Format = cell.format();
            const QTextBlock block = cell.firstCursorPosition().block();
            each.Paragraph = block.blockFormat();
            for (auto run = block.begin(); !run.atEnd(); ++run)
                each.Runs.emplace_back(run.fragment().text(), run.fragment().charFormat());
        }
    // (What Qt builds of it is the document read: it saves alike.)
    QTextDocument built;
    BuildTable(read, built);
    if (rtf::WriteRtf(built) != rtf::WriteRtf(document))
        std::abort();
    return read;
}

// What Qt alone costs for the table read: made at its size, then each cell given its
// format, paragraph format and runs through a cursor, with no RTF to read. Qt finds and
// splits each place in a balanced tree of the document's pieces, so this grows faster than
// the rows, and so does the reader that builds it.
void BuildReadTable(benchmark::State& State)
{
    FiveMegabytes();  // the application object
    const TableRead& read = TableReadOfRows(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        BuildTable(read, document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    State.SetBytesProcessed(State.iterations() * TableOfRows(static_cast<int>(State.range(0))).size());
}
BENCHMARK(BuildReadTable)->Arg(800)->Arg(6400)->Unit(benchmark::kMillisecond)->MinTime(2);

// Less still: the table made at its size, empty.
void MakeTable(benchmark::State& State)
{
    FiveMegabytes();  // the application object
    const TableRead& read = TableReadOfRows(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QTextCursor cursor(&document);
        benchmark::DoNotOptimize(cursor.insertTable(read.Rows, read.Columns, read.Format));
    }
}
BENCHMARK(MakeTable)->Arg(800)->Arg(6400)->Unit(benchmark::kMillisecond)->MinTime(2);

// What the user waits for: the document loaded into a shown rich edit and its first screen
// painted. Each load replaces the document the one before put there.
void LoadAndShowRtf(benchmark::State& State)
{
    const QByteArray& rtf = FiveMegabytes();
    const String data(rtf.constData(), static_cast<size_t>(rtf.size()));
    TCustomRichEdit edit(nullptr);
    auto* widget = static_cast<QTextEdit*>(edit.Widget());
    widget->resize(640, 480);
    widget->show();
    for (auto _ : State) {
        edit.LoadContents(data);
        benchmark::DoNotOptimize(widget->grab().cacheKey());
    }
    State.SetBytesProcessed(State.iterations() * rtf.size());
}
BENCHMARK(LoadAndShowRtf)->Unit(benchmark::kMillisecond)->MinTime(2);

// The generated document's paragraphs and runs as read, with their formats (tables and
// lists made plain paragraphs).
struct Paragraph {
    QTextBlockFormat Format;
    std::vector<std::pair<QString, QTextCharFormat>> Runs;
};

const std::vector<Paragraph>& ParagraphsRead()
{
    static const std::vector<Paragraph> paragraphs = [] {
        std::vector<Paragraph> read;
        QTextDocument document;
        QTextCursor cursor(&document);
        rtf::ReadRtf(FiveMegabytes(), cursor);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            Paragraph& paragraph = read.emplace_back();
            paragraph.Format = block.blockFormat();
            paragraph.Format.clearProperty(QTextFormat::ObjectIndex);
            for (auto run = block.begin(); !run.atEnd(); ++run)
                paragraph.Runs.emplace_back(run.fragment().text(), run.fragment().charFormat());
        }
        return read;
    }();
    return paragraphs;
}

// What Qt alone costs for the generated document: its paragraphs and runs, with their
// formats, put into a new document through a cursor with no RTF to read. A reader that
// builds a QTextDocument reads no faster than this.
void BuildReadDocument(benchmark::State& State)
{
    const QByteArray& rtf = FiveMegabytes();
    const std::vector<Paragraph>& paragraphs = ParagraphsRead();
    for (auto _ : State) {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        cursor.setBlockFormat(paragraphs.front().Format);
        for (const Paragraph& paragraph : paragraphs) {
            if (&paragraph != &paragraphs.front())
                cursor.insertBlock(paragraph.Format);
            for (const auto& [text, format] : paragraph.Runs)
                cursor.insertText(text, format);
        }
        cursor.endEditBlock();
        benchmark::DoNotOptimize(document.characterCount());
    }
    State.SetBytesProcessed(State.iterations() * rtf.size());
}
BENCHMARK(BuildReadDocument)->Unit(benchmark::kMillisecond)->MinTime(2);

// Less still: the same text and paragraph breaks in one insertion, with no formats. What
// Qt's document costs for its paragraphs alone.
void BuildPlainDocument(benchmark::State& State)
{
    const QByteArray& rtf = FiveMegabytes();
    QString text;
    for (const Paragraph& paragraph : ParagraphsRead()) {
        if (&paragraph != &ParagraphsRead().front())
            text += QChar::ParagraphSeparator;
        for (const auto& run : paragraph.Runs)
            text += run.first;
    }
    for (auto _ : State) {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QTextCursor(&document).insertText(text);
        benchmark::DoNotOptimize(document.characterCount());
    }
    State.SetBytesProcessed(State.iterations() * rtf.size());
}
BENCHMARK(BuildPlainDocument)->Unit(benchmark::kMillisecond)->MinTime(2);

void Write(benchmark::State& State, const QByteArray& Rtf)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    rtf::ReadRtf(Rtf, cursor);
    qint64 written = 0;
    for (auto _ : State) {
        const QByteArray rtf = rtf::WriteRtf(document);
        written += rtf.size();
        benchmark::DoNotOptimize(rtf.data());
    }
    State.SetBytesProcessed(written);
}

void WriteRtf(benchmark::State& State) { Write(State, FiveMegabytes()); }
BENCHMARK(WriteRtf)->Unit(benchmark::kMillisecond)->MinTime(2);

void WriteRtfText(benchmark::State& State)
{
    FiveMegabytes();  // the application object
    Write(State, FiveMegabytesOfText());
}
BENCHMARK(WriteRtfText)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

// The rows of a table counted ahead of the reader are the rows it reads: each case is counted
// from the mark "|" (in the first cell, the row defined and its paragraph in the table), and
// read whole; the count matches the rows of the first table read, or, where the case says so,
// falls short of them (what it cannot judge stops it), never beyond them.

#include <gtest/gtest.h>

#include <QTextFrame>
#include <QTextTable>

#include "platform/richedit/rtfrowsahead.h"
#include "tests/richedit/rtffixture.h"

namespace {

int FirstTableRows(const QByteArray& Rtf)
{
    const auto document = rtftest::Read(Rtf);
    for (QTextFrame* frame : document->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table->rows();
    return 0;
}

struct Case {
    const char* Name;
    QByteArray Rtf;
    int Counted = -1;     // -1: as many as are read
    int InnerGroups = 0;  // open at the mark inside the document's, each in the table
};

TEST(RtfRowsAhead, CountsTheRowsOfTheTableAsRead)
{
    const QByteArray row = "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\r\n";
    const QByteArray first = "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl |a\\cell b\\cell\\row\r\n";
    // As word processors write rows: each run in a group, the row defined again in a group
    // that ends it.
    const QByteArray wordRow =
            "\\trowd\\irow1\\trgaph108\\cellx1000\\cellx2000\\pard\\plain \\ltrpar\\ql\\intbl "
            "{\\rtlch\\fcs1 x}{\\rtlch\\fcs1 \\cell }\\pard\\plain \\ltrpar\\ql\\intbl "
            "{\\rtlch\\fcs1 y\\cell }\\pard\\plain \\ltrpar\\ql\\intbl {\\rtlch\\fcs1 "
            "\\trowd \\irow1\\trgaph108\\clbrdrt\\brdrs\\cellx1000\\cellx2000\\row }\r\n";
    const std::vector<Case> cases = {
            {"rows then a paragraph", first + row + row + "\\pard after\\par}"},
            {"rows as word processors write them",
             "{\\rtf1 " + QByteArray(wordRow).replace("{\\rtlch\\fcs1 x}", "{\\rtlch\\fcs1 |x}") + wordRow +
                     wordRow + "\\pard\\plain \\ltrpar {after\\par }}",
             -1, 1},
            {"rows defined after their cells",
             "{\\rtf1 \\pard\\intbl |a\\cell b\\cell\\trowd\\cellx1000\\cellx2000\\row\r\n"
             "\\pard\\intbl c\\cell d\\cell\\trowd\\cellx1000\\cellx2000\\row\\pard after\\par}"},
            {"a paragraph between two tables", first + row + "\\pard between\\par " + row + row + "}"},
            // (A bookmark there waits for the next cell: the count cannot tell.)
            {"a kept group between rows outside a table paragraph",
             first + row + "\\pard{\\*\\bkmkstart here}{\\*\\bkmkend here}" + row + "}", 2},
            {"kept groups inside the table, a row mark in one",
             "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl |a{\\*\\bkmkstart x\\row}\\cell "
             "b\\cell\\row\r\n" +
                     row + "\\pard after\\par}"},
            {"a nested table in a cell",
             "{\\rtf1 \\trowd\\cellx4000\\pard\\intbl |a\\par\\pard\\intbl\\itap2 n\\nestcell"
             "{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}{\\nonesttables\\par}"
             "\\pard\\intbl\\itap1 \\cell\\row\r\n" +
                     row + "\\pard after\\par}"},
            {"text after a row mark, its paragraph still in the table",
             "{\\rtf1 \\trowd\\cellx1000\\pard\\intbl |a\\cell\\row c\\cell\\row\\pard after\\par}"},
            {"a group open at the mark closes in the row",
             "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl {|a\\cell}b\\cell\\row\r\n" + row +
                     "\\pard after\\par}",
             -1, 1},
            {"the data ends inside a row", first + row + "\\trowd\\cellx1000\\pard\\intbl c", 2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        const qsizetype mark = each.Rtf.indexOf('|');
        ASSERT_GE(mark, 0);
        QByteArray rtf = each.Rtf;
        rtf.remove(mark, 1);
        const int read = FirstTableRows(rtf);
        ASSERT_GT(read, 0);
        std::vector<rtf::TableGroup> groups = {{false, false, 1}, {true, true, 1}};
        groups.insert(groups.end(), static_cast<size_t>(each.InnerGroups), {true, true, 1});
        const int counted = rtf::OuterRowsAhead(rtf, mark, groups);
        EXPECT_EQ(counted, each.Counted < 0 ? read : each.Counted);
        EXPECT_LE(counted, read);
    }
}

}  // namespace

/*
 * Checks the state kept by a memo and a string grid: how text splits into lines and joins again,
 * what cells, sizes and fixed parts survive a resize, and how number cells read as text. Grid
 * calls take the column before the row, except for calls about a row or column alone. Change
 * counts are exact, so an extra or missing OnChange call fails a test. The number test alters the
 * decimal separator outside the grid and has to put it back.
 */
#include "UErrors.h"
#include "UGrid.h"
#include "UMemo.h"
#include "UText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TLines = std::vector<std::string>;

TEST(Memo, TextEndsEveryLineWithCrLf)
{
    TMemo memo;
    EXPECT_EQ(memo.Text(), "");
    memo.Add("0,5\t\xED\xE4"); // "нд" in Windows-1251, kept byte for byte
    memo.Add("");
    memo.Add("1");
    // The last line gets an ending too, and the empty line is a bare CR LF, so a memo with one
    // empty line differs from an empty memo.
    EXPECT_EQ(memo.Text(), "0,5\t\xED\xE4\r\n\r\n1\r\n");
    memo.Clear();
    EXPECT_EQ(memo.LineCount(), 0u);
    EXPECT_EQ(memo.Text(), "");
}

TEST(Memo, SetTextSplitsAtEveryLineEnding)
{
    struct TCase {
        const char* Name;
        // A std::string and not a char pointer, since the last case holds a zero byte that would
        // end a C string.
        std::string Text;
        TLines Lines;
    };
    // CR LF counts as one ending and every other CR or LF as its own. In "a\r\r\nb" the first CR
    // ends "a", the CR LF ends an empty line, and "b" follows.
    const TCase cases[] = {
        {"empty", "", {}},
        {"no ending", "abc", {"abc"}},
        {"final ending starts no line", "a\r\n", {"a"}},
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"CR alone and LF alone", "a\rb\nc", {"a", "b", "c"}},
        {"LF then CR are two endings", "a\n\rb", {"a", "", "b"}},
        {"CR before CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"empty lines", "\r\n\n\r", {"", "", ""}},
        {"empty last line", "a\n\n", {"a", ""}},
        {"zero byte is text", std::string("a\0b", 3), {std::string("a\0b", 3)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemo memo;
        // Present so that a SetText which appended would fail, above all in the empty case.
        memo.Add("old");
        memo.SetText(c.Text);
        EXPECT_EQ(memo.Lines(), c.Lines);
        // And back: the lines survive a round trip through the text.
        TMemo again;
        // Lines are compared and not texts, because Text writes CR LF throughout: "a\rb\nc" comes
        // back as "a\r\nb\r\nc\r\n".
        again.SetText(memo.Text());
        EXPECT_EQ(again.Lines(), c.Lines);
    }
}

TEST(Memo, ChangesReachTheView)
{
    TMemo memo;
    int changes = 0;
    memo.OnChange = [&] { ++changes; };
    memo.Add("x");
    memo.SetText("a\nb");
    memo.Hide();
    memo.Hide();
    memo.Clear();
    EXPECT_FALSE(memo.Visible());
    // Add, SetText, the first Hide and Clear count once each; SetText is one change however many
    // lines it brings.
    EXPECT_EQ(changes, 4);
}

TEST(StringGrid, Defaults)
{
    TStringGrid g;
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g.ColWidth(i), 64);
        EXPECT_EQ(g.RowHeight(i), 24);
        EXPECT_EQ(g.Cell(i, i), "");
    }
}

TEST(StringGrid, ResizingKeepsTheCellsThatStillFit)
{
    TStringGrid g;
    g.SetCell(1, 1, "kept");
    g.SetCell(4, 4, "dropped");
    g.SetColWidth(1, 30);
    g.SetRowHeight(1, 10);
    // Down to 3 x 3 and then up to 6 columns by 8 rows: (1, 1) stays inside throughout, while (4,
    // 4) is cut off and must come back empty.
    g.SetRowCount(3);
    g.SetColCount(3);
    EXPECT_EQ(g.Cell(4, 4), "");
    g.SetRowCount(8);
    g.SetColCount(6);
    EXPECT_EQ(g.Cell(1, 1), "kept");
    EXPECT_EQ(g.Cell(4, 4), ""); // gone with its row, not back with it
    EXPECT_EQ(g.ColWidth(1), 30);
    EXPECT_EQ(g.RowHeight(1), 10);
    EXPECT_EQ(g.ColWidth(5), 64);
    EXPECT_EQ(g.RowHeight(7), 24);
    EXPECT_EQ(g.Cell(5, 7), "");
    EXPECT_EQ(g.Cell(-1, 0), "");
    EXPECT_EQ(g.Cell(0, 8), "");
    // Columns run from 0 to 5 here, so this write is ignored without an error, just as reads
    // outside give an empty text.
    g.SetCell(6, 0, "outside");
    EXPECT_EQ(g.Cell(6, 0), "");
    // New texts after dropped ones leave the kept ones alone.
    g.SetCell(2, 2, "new");
    g.SetCell(3, 3, "newer");
    g.SetCellValue(2, 2, 7);
    g.SetCell(4, 4, "newest");
    EXPECT_EQ(g.Cell(1, 1), "kept");
    EXPECT_EQ(g.Cell(2, 2), "7");
    EXPECT_EQ(g.Cell(3, 3), "newer");
    EXPECT_EQ(g.Cell(4, 4), "newest");
}

TEST(StringGrid, FixedPartLeavesOneRowAndColumn)
{
    TStringGrid g;
    g.SetRowCount(1);
    // The default of one fixed row gives way, since one row must remain that is not fixed.
    EXPECT_EQ(g.FixedRows(), 0);
    g.SetRowCount(2);
    g.SetFixedRows(1);
    EXPECT_EQ(g.FixedRows(), 1);
    // Two fixed rows of two, or five fixed columns of five, would leave none free; the refusal
    // keeps the earlier counts.
    EXPECT_THROW(g.SetFixedRows(2), EError);
    EXPECT_THROW(g.SetFixedCols(5), EError);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);
}

TEST(StringGrid, HeightMinusOneCollapsesARow)
{
    TStringGrid g;
    g.SetRowCount(2);
    g.SetRowHeight(1, -1);
    EXPECT_TRUE(g.RowCollapsed(1));
    EXPECT_FALSE(g.RowCollapsed(0));
    g.SetRowHeight(1, g.RowHeight(0));
    EXPECT_FALSE(g.RowCollapsed(1));
    EXPECT_EQ(g.RowHeight(1), 24);
}

TEST(StringGrid, NumberCellsReadAsNumberText)
{
    // The checks below are EXPECT and carry on after a failure, so the restoring line at the end
    // is still reached.
    const char saved = DecimalSeparator();
    SetDecimalSeparator(',');
    TStringGrid g;
    g.SetCellValue(1, 1, 12.5);
    g.SetCellValue(2, 1, -0.000025);
    EXPECT_EQ(g.Cell(1, 1), "12,5");
    EXPECT_EQ(g.Cell(2, 1), "-2,5E-5");
    g.SetCell(1, 1, "text");
    EXPECT_EQ(g.Cell(1, 1), "text");
    g.SetCellValue(1, 1, 3);
    EXPECT_EQ(g.Cell(1, 1), "3");
    g.SetCell(3, 3, "other");
    // Together with the steps above, this covers text over number, number over text and number
    // over number; (3, 3) shows that a neighbour's text is left alone.
    g.SetCellValue(2, 1, 4); // a number over a number
    EXPECT_EQ(g.Cell(2, 1), "4");
    EXPECT_EQ(g.Cell(3, 3), "other");
    SetDecimalSeparator(saved);
}

TEST(StringGrid, HoldsALeadTableOfAHundredThousandRows)
{
    TStringGrid g;
    int changes = 0;
    g.OnChange = [&] { ++changes; };
    g.SetRowCount(100001);
    g.SetColCount(7);
    for (int32_t r = 1; r < 100001; ++r) {
        g.SetCell(0, r, std::to_string(r));
        for (int32_t c = 1; c < 7; ++c)
            g.SetCellValue(c, r, r * 10 + c);
    }
    EXPECT_EQ(g.Cell(0, 100000), "100000");
    EXPECT_EQ(g.Cell(6, 100000), "1000006");
    EXPECT_EQ(g.Cell(3, 1), "13");
    // Two for the row and column counts, then one text and six numbers in each of 100000 rows:
    // 700002 calls.
    EXPECT_EQ(changes, 2 + 7 * 100000);
    g.SetRowCount(2);
    EXPECT_EQ(g.Cell(1, 1), "11");
}

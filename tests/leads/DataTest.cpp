/*
 * Checks how TData turns tab-separated text into rows of six numbers, what a refused load reports
 * and leaves behind, and how the table reaches a grid. Cases feed text or a temporary file to a
 * load, then compare Values, or the caught error text, with rows built by Row. The decimal symbol
 * is shared by the whole program, so tests that need a certain one hold a TSeparator for their
 * scope. The others write numbers such as 2.5 and count on the point being in force.
 */
#include "ErrorText.h"
#include "TempFolder.h"
#include "UData.h"
#include "UErrors.h"
#include "UText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using TRow = std::vector<double>;

// Pads with zeros to the six leads, as a load does with short lines: Row({1, 2}) is 1, 2, 0, 0, 0,
// 0, and Row({}) is the row of an empty line.
TRow Row(std::initializer_list<double> first)
{
    TRow row(first);
    row.resize(6, 0.0);
    return row;
}

// Runs the test body with one decimal symbol and puts the old one back.
class TSeparator {
public:
    // The old symbol is read in the initializer, before the body replaces it; the other order
    // would save the new one.
    explicit TSeparator(char c) : FSaved(DecimalSeparator()) { SetDecimalSeparator(c); }
    ~TSeparator() { SetDecimalSeparator(FSaved); }

private:
    char FSaved;
};

struct TLoadCase {
    const char* Name;
    std::string Text;
    char Separator;
    TArrData Expected;
};

struct TFailCase {
    const char* Name;
    std::string Text;
    char Separator;
    std::string Message;
    TArrData Kept; // the table as the failed load leaves it
};

// The piece is given in UTF-8, though the loaded text holds single bytes: \xED\xE4 in a file is
// quoted as "нд".
std::string InvalidFloat(const std::string& piece) { return "'" + piece + "' is not a valid floating point value"; }

// Needed for letters such as "н", which take two bytes in UTF-8 and so cannot be repeated by the
// count constructor of std::string.
std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

} // namespace

// CR, LF and CR LF each end one row, and an ending at the end of the text adds no further row:
// "1\r2\n3\r\n4" gives four rows, "\r\n" gives one row of zeros. Fields past the sixth are dropped
// unconverted, so the "x" there raises nothing.
TEST(DataLoad, Lines)
{
    const TLoadCase cases[] = {
        {"empty file", "", '.', {}},
        {"one line without ending", "1\t2\t3\t4\t5\t6", '.', {Row({1, 2, 3, 4, 5, 6})}},
        {"empty line in the middle", "1\r\n\r\n2\r\n", '.', {Row({1}), Row({}), Row({2})}},
        {"LF endings", "1\n\n2\n", '.', {Row({1}), Row({}), Row({2})}},
        {"CR endings", "1\r\r2\r", '.', {Row({1}), Row({}), Row({2})}},
        {"mixed endings", "1\r2\n3\r\n4", '.', {Row({1}), Row({2}), Row({3}), Row({4})}},
        {"only an ending", "\r\n", '.', {Row({})}},
        {"run of tabs", "1\t\t2", '.', {Row({1, 2})}},
        {"blanks around values", " 1 \t \t 2\t \v", '.', {Row({1, 2})}},
        {"fields past the sixth", "1\t2\t3\t4\t5\t6\t7\tx", '.', {Row({1, 2, 3, 4, 5, 6})}},
        {"zero byte ends the text", std::string("1\n2\0\n3\tx", 9), '.', {Row({1}), Row({2})}},
        {"zero byte after an ending", std::string("1\n\0\n\n", 5), '.', {Row({1})}},
        {"comma value text", "1\t0,5\t0\r\n0,666666666666667\t1\t-2,5E-5\r\n", ',',
         {Row({1, 0.5, 0}), Row({0.666666666666667, 1, -2.5e-5})}},
    };
    for (const TLoadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSeparator sep(c.Separator);
        TData data;
        // A row left from before shows that a load replaces the table: the empty file must end
        // with no rows, not with this one.
        data.Values = {Row({9})};
        data.LoadFromText(c.Text);
        EXPECT_EQ(data.Values, c.Expected);
    }
}

// The table has its full number of rows before values are converted, and conversion stops at the
// first bad piece. In "1\n   \n2" the second line fails, so the rows are 1, zeros, zeros: the 2 is
// never reached. Values to the left of the bad piece stay, as the 1 in "1\t2 3\t4".
TEST(DataLoad, PiecesThatDoNotConvert)
{
    const TFailCase cases[] = {
        {"line begins with a tab", "\t1", '.', InvalidFloat(""), {Row({})}},
        {"line of spaces", "1\n   \n2", '.', InvalidFloat(""), {Row({1}), Row({}), Row({})}},
        {"point under comma", "1\n0.5", ',', InvalidFloat("0.5"), {Row({1}), Row({})}},
        {"comma under point", "0,5", '.', InvalidFloat("0,5"), {Row({})}},
        {"blank inside a field", "1\t2 3\t4", '.', InvalidFloat("2 3"), {Row({1})}},
        {"no-data field", "0.5\t\xED\xE4\t0.25\n1", '.', InvalidFloat("нд"), {Row({0.5}), Row({})}},
        {"byte-order mark", "\xEF\xBB\xBF" "1", '.', InvalidFloat("п»ї1"), {Row({})}},
        {"out of range", "1e400", '.', InvalidFloat("1e400"), {Row({})}},
        // A long piece is quoted by its first 60 characters, which are
        // single bytes in the file however many bytes they take in UTF-8.
        {"60 characters stay whole", std::string(60, 'x'), '.', InvalidFloat(std::string(60, 'x')), {Row({})}},
        {"61 characters are cut", "1\t" + std::string(59, 'x') + "yz", '.',
            InvalidFloat(std::string(59, 'x') + "y\u2026"), {Row({1})}},
        {"a megabyte field", "1\n" + std::string(1 << 20, '\xED'), '.', InvalidFloat(Repeat("н", 60) + "\u2026"),
            {Row({1}), Row({})}},
    };
    for (const TFailCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSeparator sep(c.Separator);
        TData data;
        // The load runs inside ErrorOf, so this must come before the look at what it left in
        // Values.
        EXPECT_EQ(ErrorOf([&] { data.LoadFromText(c.Text); }), c.Message);
        EXPECT_EQ(data.Values, c.Kept);
    }
}

// Unlike a piece that does not convert, a file that cannot be opened leaves the earlier table
// whole.
TEST(DataLoad, MissingFileLeavesTheTable)
{
    TData data;
    data.LoadFromText("1\t2");
    const TTempFolder dir;
    const std::filesystem::path missing = dir / "no-such.txt";
    EXPECT_EQ(ErrorOf([&] { data.LoadFromFile(missing.string()); }),
        "Cannot open file \"" + missing.string() + "\". No such file or directory");
    EXPECT_EQ(data.Values, TArrData({Row({1, 2})}));
}

TEST(DataLoad, ATextPastTheLimitIsRefusedWhileRead)
{
    const TTempFolder dir;
    const std::filesystem::path file = dir / "large.txt";
    // The shift by 20 turns bytes into whole MiB. Only this part of the message is looked for.
    const std::string limit = "It is larger than " + std::to_string(MaxLeadTextBytes >> 20) + " MiB";
    struct TCase {
        const char* Name;
        std::string Path;
        uint64_t Bytes; // of the file made first; 0: none
    };
    // The device never reports an end, so a reader that checked the size only after reading
    // everything would not return.
    const TCase cases[] = {
        {"a file one byte past", file.string(), MaxLeadTextBytes + 1},
        {"a device without end", "/dev/zero", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Bytes)
            std::ofstream(file, std::ios::binary) << std::string(c.Bytes, '\n');
        TData data;
        data.LoadFromText("1\t2");
        const std::string error = ErrorOf([&] { data.LoadFromFile(c.Path); });
        EXPECT_NE(error.find(limit), std::string::npos) << error;
        EXPECT_EQ(data.Values, TArrData({Row({1, 2})}));
    }
}

// MaxLeadRows endings make exactly that many rows, the most allowed; the "3" after them begins one
// more. The message spells the number out, so it has to change along with MaxLeadRows.
TEST(DataLoad, MoreRowsThanATableTakesAreRefusedBeforeAnyIsMade)
{
    for (const char* end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        std::string text;
        for (size_t i = 0; i < MaxLeadRows; ++i)
            text += end;
        TData data;
        data.LoadFromText(text);
        EXPECT_EQ(data.Values.size(), MaxLeadRows);
        // A small table put in between shows that the refused load did not touch it.
        data.LoadFromText("1\t2");
        EXPECT_EQ(ErrorOf([&] { data.LoadFromText(text + "3"); }), "Lead table has more than 1000000 rows");
        EXPECT_EQ(data.Values, TArrData({Row({1, 2})}));
    }
}

TEST(DataLoad, FromFile)
{
    const TTempFolder dir;
    const std::filesystem::path file = dir / "leads.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(file, std::ios::binary) << "-1\t2.5\r\n3\r\n";
    TData data;
    data.LoadFromFile(file.string());
    EXPECT_EQ(data.Values, TArrData({Row({-1, 2.5}), Row({3})}));
}

TEST(DataRange, StartValuesAndStrictComparisons)
{
    TData data;
    // With no rows, the extremes are the values that a search would start from, so the maximum
    // lies below the minimum.
    EXPECT_EQ(data.MaxValue(), -1e50);
    EXPECT_EQ(data.MinValue(), 1e50);

    // The minimum is 0 because the padding zeros count as values.
    data.LoadFromText("1\n\n2");
    EXPECT_EQ(data.MaxValue(), 2);
    EXPECT_EQ(data.MinValue(), 0);

    // Four padding zeros in the second row make the maximum 0, though the text holds only negative
    // numbers.
    data.LoadFromText("-1\t-2\t-3\t-4\t-5\t-6\n-7\t-0.5");
    EXPECT_EQ(data.MaxValue(), 0);
    EXPECT_EQ(data.MinValue(), -7);

    // All six fields are filled, so no padding hides the negative maximum.
    data.LoadFromText("-1\t-2\t-3\t-4\t-5\t-6");
    EXPECT_EQ(data.MaxValue(), -1);
}

TEST(DataGrid, EmptyTableShowsTheHeaderAlone)
{
    TData data;
    TStringGrid grid;
    data.ShowInGrid(grid);
    // Row 1 stays in the grid without data and is marked by height -1; its number cell is still
    // filled.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.RowHeight(1), -1);
    EXPECT_EQ(grid.ColCount(), 7);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    const char* headers[] = {"NN", "I", "II", "III", "aVR", "aVL", "aVF"};
    for (int col = 0; col < 7; ++col) {
        EXPECT_EQ(grid.Cell(col, 0), headers[col]);
        EXPECT_EQ(grid.ColWidth(col), col == 0 ? 30 : 120);
    }
    EXPECT_EQ(grid.Cell(0, 1), "1");
}

TEST(DataGrid, RowsNumbersAndNumberText)
{
    // Must outlive ShowInGrid as well as the load, since the cells are expected with a comma too.
    TSeparator sep(',');
    TData data;
    data.LoadFromText("0,5\t-12,5\t2,5E-5\n1E15\n\n");
    TStringGrid grid;
    data.ShowInGrid(grid);
    // Three rows and the header: the empty line is the third row, and the last ending adds none.
    EXPECT_EQ(grid.RowCount(), 4);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(grid.Cell(0, row), std::to_string(row));
    // Cell takes the column first, and column 0 holds the row number, so Cell(3, 1) is lead III of
    // the first row.
    EXPECT_EQ(grid.Cell(1, 1), "0,5");
    EXPECT_EQ(grid.Cell(2, 1), "-12,5");
    EXPECT_EQ(grid.Cell(3, 1), "2,5E-5");
    EXPECT_EQ(grid.Cell(6, 1), "0");
    EXPECT_EQ(grid.Cell(1, 2), "1E15");
}

TEST(DataGrid, TableAfterAnEmptyOneBringsRowOneBack)
{
    TData data;
    TStringGrid grid;
    // Only the header gets 31, so finding it on row 1 later shows that the height is taken from
    // row 0.
    grid.SetRowHeight(0, 31);
    data.ShowInGrid(grid);
    ASSERT_EQ(grid.RowHeight(1), -1);
    data.LoadFromText("1\n2\n3");
    data.ShowInGrid(grid);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.RowHeight(1), 31);
    // Showing an emptied table in the same grid has to shrink it and hide row 1 again.
    data.Clear();
    data.ShowInGrid(grid);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.RowHeight(1), -1);
}

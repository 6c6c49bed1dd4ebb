/*
 * Keeps the cells in columns that grow on first write, while the texts of all columns share one
 * pool of slots. Both setters get a cell through Reach, and only then change its kind and payload.
 * A cell that stops being text, by a number or by a cut in rows or columns, must pass through
 * ReleaseText so that its slot can be used again. Changes end in Changed, once the grid is
 * consistent again.
 */
#include "UGrid.h"

#include "UErrors.h"
#include "UNumText.h"
#include "UStrings.h"

#include <algorithm>
#include <bit>

TStringGrid::TStringGrid()
    : FColWidths(size_t(FColCount), DefaultColWidth)
    , FRowHeights(size_t(FRowCount), DefaultRowHeight)
    , FColumns(size_t(FColCount))
{
}

void TStringGrid::ReleaseText(TColumn& column, size_t row)
{
    if (column.Kinds[row] != TextCell)
        return;
    const uint64_t slot = column.Payloads[row];
    // Swapping with a temporary gives the text's memory back at once; clear() could keep the
    // capacity.
    std::string().swap(FTexts[slot]);
    FFreeTexts.push_back(slot);
    column.Kinds[row] = EmptyCell;
}

void TStringGrid::DropRows(TColumn& column, size_t rows)
{
    if (column.Kinds.size() <= rows)
        return;
    // Before the resize, since the slot numbers are in the payloads about to be cut off.
    for (size_t r = rows; r < column.Kinds.size(); ++r)
        ReleaseText(column, r);
    column.Kinds.resize(rows);
    column.Payloads.resize(rows);
    // No text left anywhere: the pool starts over instead of keeping empty slots.
    if (FFreeTexts.size() == FTexts.size()) {
        FTexts.clear();
        FFreeTexts.clear();
    }
}

// A grid keeps at least one row and one column; fewer rows than fixed rows
// lower the fixed count, as the fixed part must leave one row to scroll.
void TStringGrid::SetRowCount(int32_t rows)
{
    rows = std::max(rows, 1);
    if (rows == FRowCount)
        return;
    FRowCount = rows;
    // With 3 fixed rows, a cut from 5 rows to 2 leaves 1 fixed.
    FFixedRows = std::min(FFixedRows, rows - 1);
    FRowHeights.resize(size_t(rows), DefaultRowHeight);
    for (TColumn& column : FColumns)
        DropRows(column, size_t(rows));
    Changed();
}

void TStringGrid::SetColCount(int32_t cols)
{
    cols = std::max(cols, 1);
    if (cols == FColCount)
        return;
    FColCount = cols;
    FFixedCols = std::min(FFixedCols, cols - 1);
    FColWidths.resize(size_t(cols), DefaultColWidth);
    // The pool outlives the columns, so the texts of removed columns are released first; when the
    // grid widens, this loop does not run.
    for (size_t c = size_t(cols); c < FColumns.size(); ++c)
        DropRows(FColumns[c], 0);
    FColumns.resize(size_t(cols));
    Changed();
}

void TStringGrid::SetFixedRows(int32_t rows)
{
    // Refused here, not lowered as in SetRowCount: a grid of 5 rows takes 0 to 4.
    if (rows < 0 || rows >= FRowCount)
        RaiseError(Msg::FixedRowsTooMany);
    FFixedRows = rows;
    Changed();
}

void TStringGrid::SetFixedCols(int32_t cols)
{
    if (cols < 0 || cols >= FColCount)
        RaiseError(Msg::FixedColsTooMany);
    FFixedCols = cols;
    Changed();
}

int32_t TStringGrid::ColWidth(int32_t col) const
{
    return col >= 0 && col < FColCount ? FColWidths[size_t(col)] : 0;
}

void TStringGrid::SetColWidth(int32_t col, int32_t width)
{
    if (col < 0 || col >= FColCount)
        return;
    FColWidths[size_t(col)] = std::max(width, 0);
    Changed();
}

int32_t TStringGrid::RowHeight(int32_t row) const
{
    return row >= 0 && row < FRowCount ? FRowHeights[size_t(row)] : 0;
}

void TStringGrid::SetRowHeight(int32_t row, int32_t height)
{
    if (row < 0 || row >= FRowCount)
        return;
    // Anything below -1 is stored as -1, the collapsed mark; 0 stays 0 and does not count as
    // collapsed.
    FRowHeights[size_t(row)] = std::max(height, -1);
    Changed();
}

// Kinds and Payloads grow together, so one size check covers both. The pointer holds until
// FColumns is resized.
TStringGrid::TColumn* TStringGrid::Reach(int32_t col, int32_t row)
{
    if (col < 0 || col >= FColCount || row < 0 || row >= FRowCount)
        return nullptr;
    TColumn& column = FColumns[size_t(col)];
    if (size_t(row) >= column.Kinds.size()) {
        // The whole column at once: a table fills it row by row.
        column.Kinds.resize(size_t(FRowCount), EmptyCell);
        column.Payloads.resize(size_t(FRowCount), 0);
    }
    return &column;
}

std::string TStringGrid::Cell(int32_t col, int32_t row) const
{
    if (col < 0 || col >= FColCount || row < 0 || row >= FRowCount)
        return {};
    const TColumn& column = FColumns[size_t(col)];
    // Inside the grid but below the stored cells: the column was never written, or rows were added
    // since.
    if (size_t(row) >= column.Kinds.size())
        return {};
    const uint64_t payload = column.Payloads[size_t(row)];
    switch (column.Kinds[size_t(row)]) {
    case NumberCell: return FloatToText(std::bit_cast<double>(payload));
    case TextCell: return FTexts[payload];
    default: return {};
    }
}

// Writes outside the grid are dropped, as reads there give empty text.
void TStringGrid::SetCell(int32_t col, int32_t row, std::string text)
{
    TColumn* column = Reach(col, row);
    if (!column)
        return;
    uint64_t& payload = column->Payloads[size_t(row)];
    // A cell that already holds text keeps its slot. Others take the slot freed last, or a new one
    // at the end: with 3 slots, all in use, slot 3.
    if (column->Kinds[size_t(row)] != TextCell) {
        if (FFreeTexts.empty()) {
            payload = FTexts.size();
            FTexts.emplace_back();
        } else {
            payload = FFreeTexts.back();
            FFreeTexts.pop_back();
        }
        column->Kinds[size_t(row)] = TextCell;
    }
    FTexts[payload] = std::move(text);
    Changed();
}

void TStringGrid::SetCellValue(int32_t col, int32_t row, double value)
{
    TColumn* column = Reach(col, row);
    if (!column)
        return;
    // First, while the kind still says text and the payload still holds the slot.
    ReleaseText(*column, size_t(row));
    column->Kinds[size_t(row)] = NumberCell;
    column->Payloads[size_t(row)] = std::bit_cast<uint64_t>(value);
    Changed();
}

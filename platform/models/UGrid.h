#pragma once
// The model of a string grid: cells by column and row, fixed rows and
// columns, column widths and row heights (a height of -1 collapses a row,
// since a row takes its height plus a one-pixel grid line). A cell holds a
// text, or a number that reads as its number text: the view formats only
// the cells it shows, so a table of 100,000 rows is presented at once.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class TStringGrid {
public:
    static constexpr int32_t DefaultColWidth = 64;
    static constexpr int32_t DefaultRowHeight = 24;

    TStringGrid();

    int32_t RowCount() const { return FRowCount; }
    void SetRowCount(int32_t rows);
    int32_t ColCount() const { return FColCount; }
    void SetColCount(int32_t cols);
    int32_t FixedRows() const { return FFixedRows; }
    void SetFixedRows(int32_t rows);
    int32_t FixedCols() const { return FFixedCols; }
    void SetFixedCols(int32_t cols);

    int32_t ColWidth(int32_t col) const;
    void SetColWidth(int32_t col, int32_t width);
    int32_t RowHeight(int32_t row) const;
    void SetRowHeight(int32_t row, int32_t height);
    // A row whose height is -1 takes no room at all.
    bool RowCollapsed(int32_t row) const { return RowHeight(row) < 0; }

    // Empty text outside the grid or for a cell never written.
    std::string Cell(int32_t col, int32_t row) const;
    void SetCell(int32_t col, int32_t row, std::string text);
    // Stores a number; Cell gives its number text.
    void SetCellValue(int32_t col, int32_t row, double value);

    // Called after any change.
    std::function<void()> OnChange;

private:
    // A column holds its cells down to the last row written; rows below that
    // read as empty, so a new row count costs nothing per cell. A cell is a
    // kind byte and eight bytes: a number's bits, or a text's slot in FTexts.
    struct TColumn {
        std::vector<uint8_t> Kinds;
        std::vector<uint64_t> Payloads;
    };
    static constexpr uint8_t EmptyCell = 0;
    static constexpr uint8_t NumberCell = 1;
    static constexpr uint8_t TextCell = 2;

    // The cell's column, grown to hold the row; nullptr outside the grid.
    TColumn* Reach(int32_t col, int32_t row);
    void ReleaseText(TColumn& column, size_t row);
    void DropRows(TColumn& column, size_t rows);
    void Changed() { if (OnChange) OnChange(); }

    int32_t FRowCount = 5;
    int32_t FColCount = 5;
    int32_t FFixedRows = 1;
    int32_t FFixedCols = 1;
    std::vector<int32_t> FColWidths;
    std::vector<int32_t> FRowHeights;
    std::vector<TColumn> FColumns;
    std::deque<std::string> FTexts;    // by slot; grows without moving texts
    std::vector<uint64_t> FFreeTexts;  // slots to reuse
};

// The lead text reader over any bytes, and the table it fills as the window
// shows it.

#include "FuzzSupport.h"
#include "UData.h"
#include "UNumText.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

// Rows whose cells are read back through their number text.
constexpr int32_t CheckedRows = 64;

void CheckNumberTexts(const TData& data, const TStringGrid& grid)
{
    const int32_t rows = std::min<int32_t>(int32_t(data.Values.size()), CheckedRows);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t col = 1; col < grid.ColCount(); ++col) {
            const double value = data.Values[size_t(row)][size_t(col - 1)];
            const std::optional<double> back = TextToFloat(grid.Cell(col, row + 1), DecimalSeparator());
            Expect(back.has_value(), "a cell's number text does not read back");
            // Fifteen significant digits.
            Expect(std::abs(*back - value) <= 1e-14 * std::abs(value) + 1e-320, "a cell's number text is off");
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TData table;
    const bool refused = Refused([&] { table.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size)); });
    for (const std::vector<double>& row : table.Values) {
        Expect(row.size() == 6, "a row without six leads");
        for (const double v : row)
            Expect(std::isfinite(v), "a lead value that is not finite");
    }
    if (refused)
        return 0;
    TStringGrid grid;
    table.ShowInGrid(grid);
    Expect(grid.RowCount() == int32_t(std::max<size_t>(table.Values.size(), 1) + 1), "the grid lacks rows");
    CheckNumberTexts(table, grid);
    if (!table.Values.empty())
        Expect(table.MinValue() <= table.MaxValue(), "the least value passes the greatest");
    return 0;
}

// The lead text reader over any bytes, the table it fills as the window
// shows it, and the table's electrical axis.

#include "FuzzSupport.h"
#include "UAxis.h"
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
    // A short table read as 500 Hz and, to reach the detector with few rows, as 50 Hz.
    for (const double rate : {500.0, 50.0}) {
        const TAxis axis = ElectricalAxis(table.Values, rate);
        Expect(axis.Degrees.has_value() == !axis.Beats.empty(), "an axis without beats, or beats without an axis");
        if (axis.Degrees) {
            Expect(std::isfinite(*axis.Degrees) && *axis.Degrees > -180 && *axis.Degrees <= 180, "an axis out of range");
            Expect(axis.Category != TAxisCategory::Undetermined, "an axis without a category");
        }
        for (const TAxisBeat& b : axis.Beats)
            Expect(b.Onset <= b.Offset && b.Offset < table.Values.size(), "a beat outside the table");
    }
    return 0;
}

/*
 * Loads a lead text file and prints its grid rows, its extremes and the electrical axis as plain
 * text. The arguments are checked first, and the decimal separator is set before the table is
 * loaded or a number is turned into text. The table then fills a grid, the grid is flattened to
 * lines, and the whole goes out in a single write. The option checks stand outside the try block,
 * so only errors from loading, computing and writing are reported under the file's name.
 */
#include "UCliLeads.h"

#include "UAxis.h"
#include "UData.h"
#include "UGrid.h"
#include "UNumText.h"
#include "UText.h"

#include <cstdio>
#include <exception>
#include <new>

namespace {

const char* const Usage = R"help(Usage: tavellin-cli leads FILE [options]

Loads a lead text file as the window's Open with the filter
"Текстовые данные (*.txt)" does and prints the grid of the page "Данные":
one line per row, the header row first, cells separated by one tab; then
the lines "MinValue" and "MaxValue" with the table's smallest and largest
value; last the line "Axis", the electrical axis of the table's beats in
whole degrees and its category ("Axis<TAB>+60<TAB>нормальная"; with no QRS
complex found, "Axis<TAB><TAB>не определена").

Options:
  --rate HZ              the table's sample rate, whole hertz (default: 500)
  --decimal-separator C  the decimal symbol (default: the locale's)
)help";

constexpr TOptionRule Options[] = {
    {"--rate", true},
    {"--decimal-separator", true},
};

constexpr int64_t MaxRate = 1000000;

std::string AxisLine(const TData& data, double rateHz)
{
    const TAxis axis = ElectricalAxis(data.Values, rateHz);
    return std::string("Axis\t") + AxisDegreesText(axis) + "\t" + AxisCategoryText(axis.Category) + "\n";
}

// The rows the grid shows, one line each; a collapsed row takes no room.
std::string GridText(const TStringGrid& grid)
{
    std::string text;
    for (int32_t row = 0; row < grid.RowCount(); ++row) {
        if (grid.RowCollapsed(row))
            continue;
        for (int32_t col = 0; col < grid.ColCount(); ++col) {
            // The tab goes before each cell but the first, so an empty last cell still counts:
            // "a", "b" and "" give a, tab, b, tab.
            if (col > 0)
                text += '\t';
            text += grid.Cell(col, row);
        }
        text += '\n';
    }
    return text;
}

int RunLeads(std::span<const std::string> args)
{
    const std::optional<TParsedArgs> command = ParseCommandArgs(args, Options, Usage);
    if (!command)
        return ExitOk;
    const TParsedArgs& parsed = *command;
    if (parsed.Positionals.size() != 1)
        UsageError("needs one lead text file");
    const std::string* rate = parsed.Value("--rate");
    const int64_t rateHz = rate ? IntegerOption("--rate", *rate, 1, MaxRate) : int64_t(DefaultLeadRateHz);
    SetDecimalSeparator(DecimalSeparatorOption(parsed));
    const std::string& file = parsed.Positionals[0];
    try {
        TData data;
        OpenLeadTable(file, data);
        TStringGrid grid;
        data.ShowInGrid(grid);
        // The text is complete before the call, so an error raised by the axis or a number leaves
        // no half-printed table.
        WriteOutput("-", GridText(grid) + "MinValue\t" + FloatToText(data.MinValue()) + "\nMaxValue\t"
                + FloatToText(data.MaxValue()) + "\n" + AxisLine(data, double(rateHz)));
    } catch (const std::exception& e) {
        return ReportFailure(file, e);
    }
    return ExitOk;
}

} // namespace

void OpenLeadTable(const std::string& path, TData& data)
{
    // The earlier table is gone even if the load then raises.
    data.Clear();
    data.LoadFromFile(path);
}

int ReportFailure(const std::string& file, const std::exception& error)
{
    // The text bad_alloc gives of itself depends on the library, so fixed words replace it; for
    // other errors the pointer cast gives null.
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    std::fprintf(stderr, "%s: %s\n", file.c_str(), outOfMemory ? "Out of memory" : error.what());
    return ExitFailed;
}

const TCliCommand LeadsCommand = {"leads", "print a lead table as the window's grid shows it", Usage, RunLeads};

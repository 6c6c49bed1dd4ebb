#include "ULimbLeads.h"

#include <cmath>

namespace {

struct TRun {
    size_t Begin = 0;
    size_t End = 0;
};

bool BothPrinted(TSignalTable& table, size_t row)
{
    return !std::isnan(table.Value(TLead::I, row)) && !std::isnan(table.Value(TLead::II, row));
}

TRun LongestRun(TSignalTable& table)
{
    TRun best, current;
    for (size_t row = 0; row < table.Rows(); ++row) {
        if (!BothPrinted(table, row)) {
            // A gap makes the next run start behind it: a gap at row 4 gives {5, 5}, still empty,
            // and row 5 then makes it {5, 6}.
            current = {row + 1, row + 1};
            continue;
        }
        current.End = row + 1;
        // Strictly longer, so the first of several equal runs is kept.
        if (current.End - current.Begin > best.End - best.Begin)
            best = current;
    }
    return best;
}

} // namespace

TArrData LimbLeadRows(TSignalTable& table)
{
    const TRun run = LongestRun(table);
    TArrData rows;
    rows.reserve(run.End - run.Begin);
    for (size_t row = run.Begin; row < run.End; ++row) {
        const double i = table.Value(TLead::I, row);
        const double ii = table.Value(TLead::II, row);
        rows.push_back({i, ii, ii - i, -(i + ii) / 2, i - ii / 2, ii - i / 2});
    }
    return rows;
}

TAxis ExtractionAxis(const TExtraction& extraction)
{
    TSignalTable table(extraction, DefaultLeadRateHz);
    return ElectricalAxis(LimbLeadRows(table), DefaultLeadRateHz);
}

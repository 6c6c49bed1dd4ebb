#include "ULimbLeadText.h"

#include "UErrors.h"
#include "UNumText.h"
#include "UStrings.h"

#include <array>
#include <cmath>
#include <string>

namespace {

constexpr size_t PieceBytes = size_t(1) << 16;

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
            current = {row + 1, row + 1};
            continue;
        }
        current.End = row + 1;
        if (current.End - current.Begin > best.End - best.Begin)
            best = current;
    }
    return best;
}

double Rounded(double mv) { return std::round(mv * 1e4) / 1e4; }

} // namespace

void WriteLimbLeadText(TSignalTable& table, char decimalSeparator, const TByteSink& out)
{
    const TRun run = LongestRun(table);
    if (run.End == run.Begin)
        RaiseError(Msg::NoLimbLeads);
    std::string piece;
    for (size_t row = run.Begin; row < run.End; ++row) {
        const double i = table.Value(TLead::I, row);
        const double ii = table.Value(TLead::II, row);
        const std::array<double, 6> limb = {i, ii, ii - i, -(i + ii) / 2, i - ii / 2, ii - i / 2};
        for (size_t k = 0; k < limb.size(); ++k) {
            if (k > 0)
                piece += '\t';
            piece += FloatToText(Rounded(limb[k]), decimalSeparator);
        }
        piece += "\r\n";
        if (piece.size() >= PieceBytes) {
            out(piece);
            piece.clear();
        }
    }
    out(piece);
}

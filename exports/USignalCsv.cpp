#include "USignalCsv.h"

#include "UFixedText.h"

#include <cmath>
#include <string>

namespace {

constexpr int MvDecimals = 4;
// Times are exact to a microsecond at any rate; three decimals at least,
// as a 500 Hz grid is written everywhere.
constexpr int TimeDecimals = 6;
constexpr int TimeMinDecimals = 3;
constexpr size_t PieceBytes = size_t(1) << 16;

} // namespace

void WriteSignalCsv(TSignalTable& table, const TByteSink& out)
{
    std::string piece = "time";
    for (TLead lead : AllLeads) {
        piece += ',';
        piece += LeadName(lead);
    }
    piece += '\n';
    for (size_t row = 0; row < table.Rows(); ++row) {
        AppendFixed(piece, table.Time(row), TimeDecimals, TimeMinDecimals);
        for (TLead lead : AllLeads) {
            piece += ',';
            const double mv = table.Value(lead, row);
            if (!std::isnan(mv))
                AppendFixed(piece, mv, MvDecimals);
        }
        piece += '\n';
        if (piece.size() >= PieceBytes) {
            out(piece);
            piece.clear();
        }
    }
    out(piece);
}

/*
 * Turns the rows of LimbLeadRows into lines of text and hands them to the sink in pieces of about
 * PieceBytes, so the text of a long record is not built whole in memory.
 */
#include "ULimbLeadText.h"

#include "UErrors.h"
#include "ULimbLeads.h"
#include "UNumText.h"
#include "UStrings.h"

#include <cmath>
#include <string>

namespace {

constexpr size_t PieceBytes = size_t(1) << 16;

double Rounded(double mv) { return std::round(mv * 1e4) / 1e4; }

} // namespace

void WriteLimbLeadText(TSignalTable& table, char decimalSeparator, const TByteSink& out)
{
    const TArrData rows = LimbLeadRows(table);
    // Checked before the first call of the sink, so a failure here leaves nothing half written.
    if (rows.empty())
        RaiseError(Msg::NoLimbLeads);
    std::string piece;
    for (const std::vector<double>& limb : rows) {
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
    // The rest below PieceBytes; empty if the last row has just filled a piece.
    out(piece);
}

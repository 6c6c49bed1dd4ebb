/*
 * Turns millivolts into 16-bit samples, passed to the sink in pieces, and returns the text header.
 * One pass over the rows also gathers each lead's first sample and checksum, so the header is
 * built after it.
 */
#include "UWfdbRecord.h"

#include "UFixedText.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr size_t PieceBytes = size_t(1) << 16;
constexpr int MaxSample = 32767; // the invalid value stays apart from every value

bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

int16_t Sample(double mv)
{
    // NaN must leave here: it fails both limit comparisons below, and its conversion to an integer
    // is undefined.
    if (std::isnan(mv))
        return int16_t(WfdbInvalidSample);
    const double units = std::round(mv * WfdbUnitsPerMv);
    // Limited before the cast, which could not hold more: 40 mV gives 40000 units, stored as
    // 32767.
    return int16_t(units > MaxSample ? MaxSample : units < -MaxSample ? -MaxSample : units);
}

} // namespace

bool IsWfdbRecordName(std::string_view name)
{
    if (name.empty() || name.size() > MaxWfdbRecordName)
        return false;
    for (char c : name)
        if (!IsNameChar(c))
            return false;
    return true;
}

std::string ToWfdbRecordName(std::string_view name)
{
    std::string record(name.substr(0, MaxWfdbRecordName));
    for (char& c : record)
        if (!IsNameChar(c))
            c = '_';
    return record.empty() ? "record" : record;
}

std::string WriteWfdbRecord(TSignalTable& table, const std::string& record, const TByteSink& data)
{
    std::array<int16_t, LeadCount> first{};
    std::array<uint16_t, LeadCount> checksum{};
    std::string piece;
    for (size_t row = 0; row < table.Rows(); ++row) {
        for (int i = 0; i < LeadCount; ++i) {
            const int16_t s = Sample(table.Value(AllLeads[i], row));
            if (row == 0)
                first[i] = s;
            // Wraps modulo 65536, invalid samples included; the header prints it signed, so 40000
            // appears as -25536.
            checksum[i] = uint16_t(checksum[i] + uint16_t(s));
            const uint16_t bits = uint16_t(s);
            piece += char(bits & 0xFF);
            piece += char(bits >> 8);
        }
        // Tested between rows, so a piece holds whole rows and may slightly exceed PieceBytes.
        if (piece.size() >= PieceBytes) {
            data(piece);
            piece.clear();
        }
    }
    // The remainder, which is empty for a table without rows.
    data(piece);

    std::string header = record + " " + std::to_string(LeadCount) + " " + FixedText(table.Rate(), 6) + " "
        + std::to_string(table.Rows()) + "\n";
    for (int i = 0; i < LeadCount; ++i)
        header += record + ".dat 16 " + std::to_string(WfdbUnitsPerMv) + "(0)/mV 16 0 " + std::to_string(first[i])
            + " " + std::to_string(int16_t(checksum[i])) + " 0 " + std::string(LeadName(AllLeads[i])) + "\n";
    return header;
}

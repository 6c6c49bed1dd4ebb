#pragma once
// The leads of an extraction sampled on one time grid, the form every signal
// file takes: row i at i / rate seconds from the start of the record, each
// lead interpolated linearly between its own points and never across a gap,
// and no value where the chart does not print the lead.

#include "UExtract.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// More rows than this (4.6 hours at 500 Hz) are refused: no printout holds
// so long a record, and the files would take gigabytes.
inline constexpr uint64_t MaxSignalRows = uint64_t(1) << 23;

class TSignalTable {
public:
    // Two neighbouring points of a lead further apart than `maxJoinS` are
    // not joined. Raises Msg::RecordTooLong past MaxSignalRows.
    TSignalTable(const std::array<std::vector<TSamplePoint>, LeadCount>& leads, double rateHz, double maxJoinS);
    // The gap of an extraction: a millimetre of paper at its speed, far more
    // than a pixel column at any resolution a chart is printed with.
    explicit TSignalTable(const TExtraction& extraction, double rateHz);

    double Rate() const { return FRate; }
    size_t Rows() const { return FRows; }
    double Time(size_t row) const { return double(row) / FRate; }
    // The lead has a value at some row.
    bool Printed(TLead lead) const;
    // The lead's value at the row in mV; NaN where it is not printed.
    // Cheapest when a lead's rows are read in order.
    double Value(TLead lead, size_t row);

private:
    struct TLeadCursor {
        std::vector<TSamplePoint> Points; // finite, T in order
        size_t Next = 0; // index of the first point after the last time read
    };

    double FRate;
    double FMaxJoin;
    size_t FRows = 0;
    std::array<TLeadCursor, LeadCount> FLeads;
};

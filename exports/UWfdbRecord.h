#pragma once
// The signal table as a WFDB record, the form the PhysioNet tools read: the
// header NAME.hea and the samples NAME.dat in format 16 (16-bit two's
// complement, least significant byte first, the twelve leads of a row one
// after another in the order of the CSV), 1000 units per millivolt around a
// baseline of 0, and the format's invalid value where a lead is not printed.

#include "UByteSink.h"
#include "USignalTable.h"

#include <string>
#include <string_view>

inline constexpr int WfdbUnitsPerMv = 1000;
inline constexpr int WfdbInvalidSample = -32768;
// Room for the data file's name beside the longest lead name within the 80
// characters a signal line may give them.
inline constexpr size_t MaxWfdbRecordName = 64;

// Letters, digits and underscores, as the header format allows, at most
// MaxWfdbRecordName of them.
bool IsWfdbRecordName(std::string_view name);
// The nearest such name: every other character an underscore, cut to
// length; "record" for an empty one.
std::string ToWfdbRecordName(std::string_view name);

// Writes the samples into `data` and gives the header that goes with them:
// the record line (name, 12 signals, the rate, the rows), then per lead its
// data file `record`.dat, format, gain, resolution, zero, first sample,
// checksum (the sum of all its samples in 16 bits), block size and name.
std::string WriteWfdbRecord(TSignalTable& table, const std::string& record, const TByteSink& data);

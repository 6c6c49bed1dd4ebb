#pragma once
// The lead table: one row per sample, six values (I, II, III, aVR, aVL, aVF).

#include "UGrid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using TArrData = std::vector<std::vector<double>>;

// A lead text larger than this is refused while it is read, and one of more
// rows before a row is made. A table of 65,535 rows (the value text of the
// widest chart) in full number text takes under 8 MiB; a million rows play
// for over 16 hours at 60 ms a frame, and with the grid take some 200 MB.
inline constexpr uint64_t MaxLeadTextBytes = uint64_t(16) << 20;
inline constexpr size_t MaxLeadRows = 1'000'000;

class TData {
public:
    TData();

    TArrData Values;

    void Clear();
    // Replaces the table with a lead text file; raises the file-open error
    // or the conversion error of the first piece that does not convert.
    // A file past the bounds above raises its error and leaves the table.
    void LoadFromFile(const std::string& fileName);
    // The same from the file's bytes.
    void LoadFromText(std::string_view bytes);
    void ShowInGrid(TStringGrid& grid) const;
    double MaxValue() const;
    double MinValue() const;
};

// The one lead table, from module start-up to module shutdown.
extern std::unique_ptr<TData> Data;
void UData_Initialize();
void UData_Finalize();

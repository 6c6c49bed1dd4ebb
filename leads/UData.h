#pragma once
// The lead table: one row per sample, six values (I, II, III, aVR, aVL, aVF).

#include "UGrid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using TArrData = std::vector<std::vector<double>>;

// A lead text larger than this is refused while it is read. A table of
// 65,535 rows (the value text of the widest chart) in full number text
// takes under 8 MiB; the bound also keeps the table and its grid of a file
// of nothing but line ends within a few hundred megabytes.
inline constexpr uint64_t MaxLeadTextBytes = uint64_t(16) << 20;

class TData {
public:
    TData();
    virtual ~TData();

    TArrData Values;

    void Clear();
    // Replaces the table with a lead text file; raises the file-open error
    // or the conversion error of the first piece that does not convert.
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

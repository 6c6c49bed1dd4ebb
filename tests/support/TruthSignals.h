#pragma once
// The true signals behind the development charts (ecg/truth/<stem>_truth.csv:
// time,I,II,...,V6 in mV, empty cells where a lead is not printed) as
// limb-lead tables.

#include "UData.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> SplitCsv(const std::string& line)
{
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, ','))
        cells.push_back(cell);
    if (!line.empty() && line.back() == ',')
        cells.emplace_back();
    return cells;
}

// A truth signal's limb leads, in two tables: rows where I and II are
// printed, the other four derived from them as an electrocardiograph does;
// and rows where I and aVF are both printed, with the printed aVF (and II
// for the beats).
struct TTruth {
    TArrData FromII;
    TArrData PrintedAVF;
};

inline TTruth ReadTruth(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line); // time,I,II,III,aVR,aVL,aVF,V1,...
    TTruth truth;
    while (std::getline(file, line)) {
        const std::vector<std::string> c = SplitCsv(line);
        if (c.size() < 7 || c[1].empty())
            continue;
        const double leadI = std::stod(c[1]);
        const double leadII = c[2].empty() ? 0.0 : std::stod(c[2]);
        if (!c[2].empty())
            truth.FromII.push_back({leadI, leadII, leadII - leadI, -(leadI + leadII) / 2, leadI - leadII / 2, leadII - leadI / 2});
        if (!c[6].empty())
            truth.PrintedAVF.push_back({leadI, leadII, 0, 0, 0, std::stod(c[6])});
    }
    return truth;
}


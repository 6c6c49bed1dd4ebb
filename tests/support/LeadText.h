#pragma once
// A lead table as the text that Открыть with the text filter reads: number
// text with a decimal point, tab-separated, CR LF.

#include "UData.h"
#include "UNumText.h"

#include <string>
#include <vector>

inline std::string LeadTextOf(const TArrData& table)
{
    std::string text;
    for (const std::vector<double>& row : table) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c)
                text += '\t';
            text += FloatToText(row[c], '.');
        }
        text += "\r\n";
    }
    return text;
}

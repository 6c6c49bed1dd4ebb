#pragma once
// Numbers for files that programs read: "." as the decimal point whatever
// the locale, rounded to a fixed number of decimals, trailing zeros left
// out ("0.195", "-1.5", "2"); no negative zero.

#include <string>

// At most maxDecimals after the point, at least minDecimals; value finite.
void AppendFixed(std::string& out, double value, int maxDecimals, int minDecimals = 0);
std::string FixedText(double value, int maxDecimals, int minDecimals = 0);

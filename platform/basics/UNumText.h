#pragma once
// Number text: a double in general format with 15 significant digits,
// plain notation for 0.0001 <= |v| < 1e15, otherwise d.dddE-n; "0" for zero.

#include "UText.h"

#include <optional>
#include <string>
#include <string_view>

std::string FloatToText(double value, char decimalSeparator);
inline std::string FloatToText(double value) { return FloatToText(value, DecimalSeparator()); }

// The field grammar of lead text: optional sign, digits with an optional
// decimal separator and digits (at least one digit in all), an optional
// exponent (E or e, optional sign, at least one digit). Correctly rounded;
// no value when the text does not convert or lies outside the range of double.
std::optional<double> TextToFloat(std::string_view text, char decimalSeparator);

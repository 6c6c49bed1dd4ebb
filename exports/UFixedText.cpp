/*
 * Writes a double through std::to_chars, which pays no heed to the locale, then trims zeros from
 * the end and drops the sign of a zero. FixedText is AppendFixed on a fresh string.
 */
#include "UFixedText.h"

#include <charconv>
#include <system_error>

void AppendFixed(std::string& out, double value, int maxDecimals, int minDecimals)
{
    char text[400]; // the longest double in fixed notation: 309 digits, sign and decimals
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, maxDecimals);
    if (result.ec != std::errc()) {
        out += "0";
        return;
    }
    const char* begin = text;
    const char* end = result.ptr;
    if (maxDecimals > 0) {
        // to_chars has written exactly maxDecimals digits after the point, so the point's place
        // can be counted back from the end. With maxDecimals 3, "2.500" is cut to "2.5", or to
        // "2.50" when minDecimals is 2.
        const char* point = end - maxDecimals - 1;
        while (end > point + 1 + minDecimals && end[-1] == '0')
            --end;
        if (end == point + 1)
            --end; // no decimals left: no point either
    }
    const std::string_view digits(begin, size_t(end - begin));
    if (digits.find_first_not_of("-0.") == std::string_view::npos && digits.front() == '-')
        out.append(digits.substr(1)); // "-0", "-0.00": zero has no sign
    else
        out.append(digits);
}

std::string FixedText(double value, int maxDecimals, int minDecimals)
{
    std::string text;
    AppendFixed(text, value, maxDecimals, minDecimals);
    return text;
}

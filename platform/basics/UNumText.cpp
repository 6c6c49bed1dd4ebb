#include "UNumText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace {

constexpr int SignificantDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips a run of digits; returns how many there were.
size_t SkipDigits(std::string_view text, size_t& pos)
{
    const size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos - start;
}

// The field grammar, checked by hand so that the separator, the sign and the
// exponent follow our rules and not those of from_chars.
struct TNumberShape {
    bool Valid = false;
    size_t MantissaStart = 0; // after the sign
    size_t ExponentStart = 0; // at the E, or text.size()
};

TNumberShape ShapeOf(std::string_view text, char separator)
{
    TNumberShape shape;
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    shape.MantissaStart = pos;
    size_t digits = SkipDigits(text, pos);
    if (pos < text.size() && text[pos] == separator) {
        ++pos;
        digits += SkipDigits(text, pos);
    }
    if (digits == 0)
        return shape;
    shape.ExponentStart = pos;
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        if (SkipDigits(text, pos) == 0)
            return shape;
    }
    shape.Valid = pos == text.size();
    return shape;
}

// Whether a number that from_chars found out of range is too large rather
// than too small: by the decimal exponent of its leading nonzero digit.
bool Overflows(std::string_view text, const TNumberShape& shape, char separator)
{
    constexpr long long Saturation = 1'000'000'000;
    long long exponent = 0;
    if (shape.ExponentStart < text.size()) {
        size_t pos = shape.ExponentStart + 1;
        const bool negative = text[pos] == '-';
        if (text[pos] == '+' || text[pos] == '-')
            ++pos;
        for (; pos < text.size(); ++pos)
            exponent = std::min(exponent * 10 + (text[pos] - '0'), Saturation);
        if (negative)
            exponent = -exponent;
    }
    size_t pos = shape.MantissaStart;
    long long power = static_cast<long long>(SkipDigits(text, pos)) - 1;
    for (size_t i = shape.MantissaStart; i < shape.ExponentStart; ++i) {
        if (text[i] == separator)
            continue;
        if (text[i] != '0')
            return power + exponent > 0;
        --power;
    }
    return false;
}

} // namespace

std::string FloatToText(double value, char decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0"; // also for -0
    // General format as printf's %.15g: rounded to 15 significant digits
    // (an exact tie of the binary value to the even digit), trailing zeros
    // dropped, plain for decimal exponents -4 to 14, d.ddde-nn otherwise.
    char buf[32];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, SignificantDigits);
    const std::string_view text(buf, size_t(r.ptr - buf));
    const size_t e = text.find('e');
    std::string out(text.substr(0, e));
    if (const size_t point = out.find('.'); point != std::string::npos)
        out[point] = decimalSeparator;
    if (e != std::string_view::npos) {
        // The exponent as E, a minus sign but never a plus, no leading zeros.
        out += 'E';
        if (text[e + 1] == '-')
            out += '-';
        const size_t digits = text.find_first_not_of('0', e + 2);
        out += text.substr(digits);
    }
    return out;
}

std::optional<double> TextToFloat(std::string_view text, char decimalSeparator)
{
    const TNumberShape shape = ShapeOf(text, decimalSeparator);
    if (!shape.Valid)
        return std::nullopt;

    // from_chars knows only '.' and no leading '+': where the text differs,
    // it reads a copy that has those, on the stack for any ordinary length.
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    char local[96];
    std::string heap;
    if (decimalSeparator != '.' || text[0] == '+') {
        char* copy = local;
        if (text.size() >= sizeof local) {
            heap.resize(text.size());
            copy = heap.data();
        }
        size_t length = 0;
        for (size_t i = text[0] == '+' ? 1 : 0; i < text.size(); ++i)
            copy[length++] = text[i] == decimalSeparator ? '.' : text[i];
        begin = copy;
        end = copy + length;
    }

    double value = 0;
    const std::from_chars_result r = std::from_chars(begin, end, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        if (Overflows(text, shape, decimalSeparator))
            return std::nullopt;
        return text[0] == '-' ? -0.0 : 0.0;
    }
    if (r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    return value;
}

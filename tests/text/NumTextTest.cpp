/*
 * Checks the conversion of doubles to text with 15 significant digits and the strict reading of
 * such text, with a point or a comma as the decimal separator. Tables fix the exact results at the
 * edges of rounding, notation and range, and a random sweep compares the writer with the C
 * library. The last test sends values through both directions. The separator is passed explicitly
 * except in one test, which sets the process-wide one and puts it back.
 */
#include "UNumText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

struct TTextCase {
    double Value;
    char Separator;
    const char* Expected;
};

} // namespace

TEST(FloatToText, GeneralFormatWith15Digits)
{
    // Trailing zeros are dropped after rounding: 0.1 + 0.2 is 0.30000000000000004 as a double,
    // 0.300000000000000 at 15 digits, and so "0.3". Negative zero loses its sign.
    const TTextCase cases[] = {
        {0.5, '.', "0.5"},
        {2.0 / 3.0, '.', "0.666666666666667"},
        {1, '.', "1"},
        {100, '.', "100"},
        {123.456, '.', "123.456"},
        {0, '.', "0"},
        {-0.0, '.', "0"},
        {-0.5, '.', "-0.5"},
        {12.5, ',', "12,5"},
        {0.1 + 0.2, '.', "0.3"},
        // Plain notation from 0.0001 up to, not including, 1E15.
        {1e-4, '.', "0.0001"},
        {0.00012345, ',', "0,00012345"},
        {1e14, '.', "100000000000000"},
        {999999999999999.4, '.', "999999999999999"},
        {2.5e-5, ',', "2,5E-5"},
        {-1.5e-7, '.', "-1.5E-7"},
        {9.99999999999999e-5, '.', "9.99999999999999E-5"},
        {1e15, '.', "1E15"},
        {-1e15, '.', "-1E15"},
        {123456789012345678.0, '.', "1.23456789012346E17"},
        {1e100, '.', "1E100"},
        {1e-300, ',', "1E-300"},
        {5e-324, '.', "4.94065645841247E-324"},
        {std::numeric_limits<double>::max(), '.', "1.79769313486232E308"},
        // The notation follows the value as rounded to 15 digits.
        {9.999999999999999e-5, '.', "0.0001"},
        {999999999999999.9, '.', "1E15"},
        // Exact ties at the 15th digit go to the even neighbour.
        {100000000000000.5, '.', "100000000000000"},
        {100000000000001.5, '.', "100000000000002"},
        {-100000000000002.5, '.', "-100000000000002"},
        {1234567890123455.0, '.', "1.23456789012346E15"},
        {1234567890123445.0, '.', "1.23456789012344E15"},
        // Just below a tie: the double nearest 1.0000000000000005 is smaller.
        {1.0000000000000005, '.', "1"},
    };
    for (const TTextCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(FloatToText(c.Value, c.Separator), c.Expected);
    }
}

namespace {

// The C library's %.15G rounds exactly and picks the notation after
// rounding by the same bounds; only its exponent is written differently.
std::string PrintfGeneral(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    const size_t e = s.find('E');
    if (e == std::string::npos)
        return s;
    const bool negative = s[e + 1] == '-';
    // printf writes a sign and at least two exponent digits, so both are trimmed: in "2.5E-05" e
    // is 3, the scan starts at 5, passes the zero and leaves "2.5E-5"; "1E+15" becomes "1E15". The
    // bound keeps the last digit even if it is zero.
    size_t digits = e + 2;
    while (digits + 1 < s.size() && s[digits] == '0')
        ++digits;
    return s.substr(0, e) + (negative ? "E-" : "E") + s.substr(digits);
}

} // namespace

TEST(FloatToText, AgreesWithPrintfOnRandomValues)
{
    // The fixed seed gives the same raw numbers on each run, so a mismatch can be repeated; the
    // loop stops after five to keep the log short.
    std::mt19937_64 random(12345);
    int mismatches = 0;
    for (int i = 0; i < 200000 && mismatches < 5; ++i) {
        double v;
        // Even rounds take 64 random bits as a double, which reaches extreme exponents,
        // subnormals, NaN and infinity. Odd rounds scale a 53-bit integer, which a double holds
        // exactly, by 2^-100 to 2^19, so the values lie on both sides of 0.0001 and 1E15.
        if (i % 2 == 0) {
            const uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
        } else {
            // Integers and short fractions near the plain/exponent bounds.
            v = std::ldexp(double(random() >> 11), int(random() % 120) - 100);
        }
        // printf keeps the sign of a negative zero, where FloatToText writes "0", and it may sign
        // a NaN; these values have their own cases in the other tests.
        if (!std::isfinite(v) || v == 0)
            continue;
        if (FloatToText(v, '.') != PrintfGeneral(v)) {
            ++mismatches;
            ADD_FAILURE() << PrintfGeneral(v) << " written as " << FloatToText(v, '.');
        }
    }
}

TEST(FloatToText, NonFiniteValuesGiveText)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FloatToText(inf, '.'), "INF");
    EXPECT_EQ(FloatToText(-inf, '.'), "-INF");
    EXPECT_EQ(FloatToText(std::nan(""), '.'), "NAN");
}

TEST(FloatToText, UsesTheProcessSeparatorByDefault)
{
    // The separator belongs to the whole process, so it is put back for the tests that follow.
    // EXPECT_EQ lets the test reach that line even when the check fails; ASSERT_EQ would leave the
    // comma set.
    const char saved = DecimalSeparator();
    SetDecimalSeparator(',');
    EXPECT_EQ(FloatToText(0.25), "0,25");
    SetDecimalSeparator(saved);
}

TEST(TextToFloat, AcceptedFields)
{
    struct TCase {
        const char* Text;
        char Separator;
        double Expected;
    };
    // The two ends of the range differ: a value too small for a double, such as 1e-400, is
    // accepted as zero, while one too large is refused, as RejectedFields shows. A zero stays zero
    // whatever the size of its exponent.
    const TCase cases[] = {
        {"0.5", '.', 0.5},
        {"-0.5", '.', -0.5},
        {"+3", '.', 3},
        {".5", '.', 0.5},
        {"5.", '.', 5},
        {"00012.500", '.', 12.5},
        {"1e5", '.', 1e5},
        {"1E+05", '.', 1e5},
        {"2.5e-5", '.', 2.5e-5},
        {"-1.5E-7", '.', -1.5e-7},
        {"0,5", ',', 0.5},
        {",5", ',', 0.5},
        {"5,", ',', 5},
        {"-2,5E-5", ',', -2.5e-5},
        {"0,666666666666667", ',', 0.666666666666667},
        {"1.7976931348623157e308", '.', std::numeric_limits<double>::max()},
        {"4.9406564584124654e-324", '.', std::numeric_limits<double>::denorm_min()},
        {"1e-400", '.', 0.0},
        {"0e999999999999999999999", '.', 0.0},
        // Correct rounding: exactly half way between 1 and the next double
        // goes to even (1); a hair above goes up.
        {"1.00000000000000011102230246251565404236316680908203125", '.', 1.0},
        {"1.00000000000000011102230246251565404236316680908203126", '.', 1.0 + std::ldexp(1.0, -52)},
        {"2.2250738585072011e-308", '.', 2.2250738585072011e-308},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::optional<double> v = TextToFloat(c.Text, c.Separator);
        // Reading an empty optional is undefined, so a refused text must end the test here.
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, c.Expected);
    }
    // An underflow keeps its sign.
    const std::optional<double> negativeTiny = TextToFloat("-1e-400", '.');
    ASSERT_TRUE(negativeTiny.has_value());
    // -0.0 == 0 is true, so the sign needs its own check.
    EXPECT_TRUE(*negativeTiny == 0 && std::signbit(*negativeTiny));
}

TEST(TextToFloat, LongTextConverts)
{
    // The 1 stands at the 201st decimal place, so this is 1e-201 times 1e200, which is 0.1.
    // Neither the length of the text nor the size of the two parts may spoil the result.
    const std::string text = "0." + std::string(200, '0') + "1e200";
    const std::optional<double> v = TextToFloat(text, '.');
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, 0.1);
    // This is 1e400 in plain digits, above the largest double of about 1.8e308.
    EXPECT_FALSE(TextToFloat("1" + std::string(400, '0'), '.').has_value());
}

TEST(TextToFloat, RejectedFields)
{
    struct TCase {
        const char* Text;
        char Separator;
    };
    // The whole text must be a number: blanks are not trimmed, at least one digit must stand
    // beside the separator, and an exponent mark needs digits after it. Hexadecimal, names and
    // digit grouping are refused. 1.7976931348623159e308 lies just far enough above the largest
    // double to round to infinity.
    const TCase cases[] = {
        {"", '.'}, {".", '.'}, {"+", '.'}, {"-", '.'}, {"-.", '.'}, {"e5", '.'}, {".e5", '.'},
        {"1e", '.'}, {"1e+", '.'}, {"1.e", '.'}, {"1.5.2", '.'}, {"1 000", '.'}, {" 1", '.'},
        {"1 ", '.'}, {"1\t", '.'}, {"++1", '.'}, {"+-1", '.'}, {"1e5.5", '.'}, {"1d5", '.'},
        {"0x10", '.'}, {"inf", '.'}, {"nan", '.'}, {"1,000.5", '.'}, {"1e400", '.'},
        {"-1e400", '.'}, {"1.7976931348623159e308", '.'},
        // Only the given separator counts.
        {"0,5", '.'}, {"0.5", ','}, {"1.000,5", ','}, {",", ','}, {"\xED\xE4", '.'},
    };
    for (const TCase& c : cases) {
        // The quotes make an empty text and blanks at the ends visible in the log.
        SCOPED_TRACE(std::string("'") + c.Text + "' with " + c.Separator);
        EXPECT_FALSE(TextToFloat(c.Text, c.Separator).has_value());
    }
}

TEST(TextToFloat, ReadsBackNumberText)
{
    for (double v : {2.0 / 3.0, -1.5e-7, 12.5, 1e15, 123456789.125, 9.87654321e-200}) {
        for (char sep : {'.', ','}) {
            const std::string text = FloatToText(v, sep);
            SCOPED_TRACE(text);
            const std::optional<double> back = TextToFloat(text, sep);
            ASSERT_TRUE(back.has_value());
            // Fifteen digits do not always bring back the same double, so equality is not asked
            // for. Rounding moves a value by at most half a unit of the 15th digit, a relative
            // 5e-15, which is within the 1e-14 allowed.
            EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14);
        }
    }
}

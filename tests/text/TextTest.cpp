/*
 * Checks the conversion between Windows-1251 and UTF-8 and the decimal separator that the process
 * keeps or takes from the locale. The conversion tests compare fixed byte strings in both
 * directions and need no set-up. The separator tests change state shared by the whole process, the
 * stored separator or LC_ALL, so each saves the old value first and restores it at the end.
 */
#include "UText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// Takes byte codes as int, so that values above 127 can be listed in braces without a narrowing
// error where char is signed.
std::string Bytes(std::initializer_list<int> codes)
{
    std::string s;
    for (int c : codes)
        s += char(c);
    return s;
}

} // namespace

TEST(Cp1251, RussianTextBothWays)
{
    EXPECT_EQ(Cp1251ToUtf8(Bytes({237, 228})), "нд");
    EXPECT_EQ(Utf8ToCp1251("нд"), Bytes({237, 228}));

    // Codes C0 to FF hold the letters in alphabetical order except Ё and ё, which sit at A8 and B8
    // and so come last in both strings.
    std::string alphabet;
    for (int c = 0xC0; c <= 0xFF; ++c)
        alphabet += char(c);
    alphabet += char(0xA8);
    alphabet += char(0xB8);
    const std::string utf8 = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁё";
    EXPECT_EQ(Cp1251ToUtf8(alphabet), utf8);
    EXPECT_EQ(Utf8ToCp1251(utf8), alphabet);
}

TEST(Cp1251, UpperHalfSymbols)
{
    EXPECT_EQ(Cp1251ToUtf8(Bytes({0x80, 0x88, 0x96, 0xA0, 0xB9, 0xBF, 0xA5, 0xB4})), "Ђ€–\u00A0№їҐґ");
    EXPECT_EQ(Cp1251ToUtf8("Tab\tA1 ~"), "Tab\tA1 ~");
}

TEST(Cp1251, EveryDefinedByteSurvivesTheRoundTrip)
{
    // Code 98 has no character: it would become U+FFFD and come back as a question mark.
    std::string all;
    for (int c = 1; c < 256; ++c)
        if (c != 0x98)
            all += char(c);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251, UnmappedAndMalformedBecomeQuestionMarks)
{
    EXPECT_EQ(Cp1251ToUtf8(Bytes({'a', 0x98, 'b'})), "a\uFFFDb");
    struct TCase {
        std::string Utf8;
        std::string Expected;
    };
    // A valid character outside the code page gives one mark whatever its length, so the four
    // bytes of the emoji give one; malformed input gives one per byte. "\xC3" "A" is split because
    // A would be read as another hex digit.
    const TCase cases[] = {
        {"日本", "??"},
        {"x😀y", "x?y"},
        {"\uFFFD", "?"},
        {"\xC3", "?"},             // cut short at the end
        {"\xC3" "A", "?A"},        // continuation missing
        {"\xC0\xAF", "??"},        // overlong '/'
        {"\xED\xA0\x80", "???"},   // surrogate
        {"\xF4\x90\x80\x80", "????"}, // beyond U+10FFFF
        {"\x80z", "?z"},           // stray continuation
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(Utf8ToCp1251(c.Utf8), c.Expected);
    }
}

TEST(DecimalSeparator, SetValueIsKept)
{
    // Two different values are set in turn, so a setter without effect would fail at least one
    // check.
    const char saved = DecimalSeparator();
    SetDecimalSeparator(',');
    EXPECT_EQ(DecimalSeparator(), ',');
    SetDecimalSeparator('.');
    EXPECT_EQ(DecimalSeparator(), '.');
    SetDecimalSeparator(saved);
}

TEST(DecimalSeparator, LocaleSymbolLeavesTheProcessLocaleAlone)
{
    // A null argument asks for the locale without changing it; the answer is copied because a
    // later setlocale call may overwrite it.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* saved = std::getenv("LC_ALL");
    // The value is copied because setenv may invalidate the pointer; after that, saved only tells
    // an unset variable from an empty one.
    const std::string savedValue = saved ? saved : "";

    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(LocaleDecimalSeparator(), '.');

    // A comma locale is tried only where the system has one.
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    // The empty name makes newlocale read LC_ALL; it returns zero when that locale is not
    // installed.
    if (locale_t ru = newlocale(LC_NUMERIC_MASK, "", locale_t(0))) {
        freelocale(ru);
        EXPECT_EQ(LocaleDecimalSeparator(), ',');
    }

    if (saved)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
}

#include "UText.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace {

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
// 0x98 has no character in this code page.
constexpr uint16_t NoChar = 0;
constexpr std::array<uint16_t, 64> UpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    NoChar, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

constexpr uint32_t Replacement = 0xFFFD;

uint32_t CodePointOf(uint8_t byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return 0x0410 + (byte - 0xC0);
    const uint16_t cp = UpperHalf[byte - 0x80];
    return cp == NoChar ? Replacement : cp;
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

char ByteOf(uint32_t cp)
{
    if (cp < 0x80)
        return char(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return char(0xC0 + (cp - 0x0410));
    for (size_t i = 0; i < UpperHalf.size(); ++i)
        if (UpperHalf[i] != NoChar && UpperHalf[i] == cp)
            return char(0x80 + i);
    return '?';
}

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at text[pos]; a malformed one (bad lead,
// missing continuation, overlong form, surrogate, beyond U+10FFFF) gives
// U+FFFD and consumes one byte, so decoding resynchronises at the next one.
uint32_t DecodeUtf8(std::string_view text, size_t& pos)
{
    const uint8_t lead = uint8_t(text[pos]);
    size_t length;
    uint32_t cp;
    uint32_t minimum;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return Replacement;
    }
    if (pos + length > text.size()) {
        ++pos;
        return Replacement;
    }
    for (size_t i = 1; i < length; ++i) {
        const uint8_t next = uint8_t(text[pos + i]);
        if (!IsContinuation(next)) {
            ++pos;
            return Replacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return Replacement;
    }
    pos += length;
    return cp;
}

char GDecimalSeparator = '.';

// A radix that one byte cannot hold, or that would read as part of a
// number, cannot serve as the decimal symbol of number text.
} // namespace

bool IsUsableDecimalSeparator(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u > 32 && u < 127 && std::strchr("0123456789+-eE", c) == nullptr;
}

std::string Cp1251ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text)
        AppendUtf8(out, CodePointOf(uint8_t(c)));
    return out;
}

std::string Utf8ToCp1251(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size())
        out += ByteOf(DecodeUtf8(text, pos));
    return out;
}

char DecimalSeparator() { return GDecimalSeparator; }

void SetDecimalSeparator(char c) { GDecimalSeparator = c; }

// Asks a locale object of its own, so the process's C locale stays as it is.
char LocaleDecimalSeparator()
{
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
    if (locale == locale_t(0))
        return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, locale);
    const char result = radix && radix[0] != '\0' && radix[1] == '\0' && IsUsableDecimalSeparator(radix[0]) ? radix[0] : '.';
    freelocale(locale);
    return result;
}

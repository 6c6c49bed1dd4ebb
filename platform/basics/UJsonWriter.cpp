/*
 * Builds indented JSON in one growing string. Values and keys pass through BeforeValue, which uses
 * a stack with one flag per open bracket to place commas and line breaks. Key raises a second
 * flag, so that the value after it stays on the key's line. The caller must pair each Begin with
 * its End and give a Key before each value of an object.
 */
#include "UJsonWriter.h"

#include <charconv>
#include <cmath>

namespace {

// Length of the UTF-8 sequence at text[i], 0 when it is not a well-formed one
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t Utf8Length(std::string_view text, size_t i)
{
    // Past the end this reads as 0, which is no continuation byte, so a sequence cut off by the
    // end of the text fails without a length check.
    const auto byte = [&](size_t k) { return k < text.size() ? uint8_t(text[k]) : uint8_t(0); };
    const uint8_t b = byte(i);
    const auto cont = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
    if (b < 0x80)
        return 1;
    // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
    if (b >= 0xC2 && b <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        const uint8_t b1 = byte(i + 1);
        // E0 needs a second byte from A0 on, or the code point would be below U+0800; ED followed
        // by more than 9F would be a surrogate.
        if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F))
            return 0;
        return cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const uint8_t b1 = byte(i + 1);
        if ((b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 > 0x8F))
            return 0;
        return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

void TJsonWriter::NewLine()
{
    FText += '\n';
    FText.append(FHasValue.size() * 2, ' ');
}

void TJsonWriter::BeforeValue()
{
    // The key has already placed the comma and the line break for this value.
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (FHasValue.empty())
        return;
    if (FHasValue.back())
        FText += ',';
    FHasValue.back() = true;
    NewLine();
}

void TJsonWriter::Open(char bracket)
{
    BeforeValue();
    FText += bracket;
    FHasValue.push_back(false);
}

// Needs an open bracket, since it reads the top of the stack. The pop comes before NewLine, so the
// bracket is indented like the line that opened it; an empty container stays on one line as [] or
// {}.
void TJsonWriter::Close(char bracket)
{
    const bool any = FHasValue.back();
    FHasValue.pop_back();
    if (any)
        NewLine();
    FText += bracket;
    if (FHasValue.empty())
        FText += '\n';
}

void TJsonWriter::BeginObject() { Open('{'); }
void TJsonWriter::EndObject() { Close('}'); }
void TJsonWriter::BeginArray() { Open('['); }
void TJsonWriter::EndArray() { Close(']'); }

void TJsonWriter::Key(std::string_view key)
{
    BeforeValue();
    Quoted(key);
    FText += ": ";
    FAfterKey = true;
}

void TJsonWriter::Quoted(std::string_view text)
{
    static const char* const Hex = "0123456789abcdef";
    FText += '"';
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const size_t n = Utf8Length(text, i);
        if (n == 0) {
            FText += "\xEF\xBF\xBD"; // U+FFFD for a byte that begins no character
            ++i;
            continue;
        }
        if (n > 1) {
            FText.append(text.substr(i, n));
            i += n;
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            FText += "\\\"";
            break;
        case '\\':
            FText += "\\\\";
            break;
        case '\n':
            FText += "\\n";
            break;
        case '\r':
            FText += "\\r";
            break;
        case '\t':
            FText += "\\t";
            break;
        default:
            if (uint8_t(c) < 0x20) {
                FText += "\\u00";
                FText += Hex[uint8_t(c) >> 4];
                FText += Hex[uint8_t(c) & 15];
            } else {
                FText += c;
            }
        }
    }
    FText += '"';
}

void TJsonWriter::String(std::string_view text)
{
    BeforeValue();
    Quoted(text);
}

void TJsonWriter::Number(double value)
{
    if (!std::isfinite(value)) {
        // Null calls BeforeValue itself, so this branch must come before the call below, or the
        // separator would be written twice.
        Null();
        return;
    }
    BeforeValue();
    char text[32];
    // The comparison turns -0 into plain 0. The shortest form of a double takes at most 24
    // characters, so the buffer is large enough.
    const auto result = std::to_chars(text, text + sizeof text, value == 0 ? 0.0 : value);
    FText.append(text, result.ptr);
}

void TJsonWriter::Integer(int64_t value)
{
    BeforeValue();
    FText += std::to_string(value);
}

void TJsonWriter::Bool(bool value)
{
    BeforeValue();
    FText += value ? "true" : "false";
}

void TJsonWriter::Null()
{
    BeforeValue();
    FText += "null";
}

void TJsonWriter::StringField(std::string_view key, std::string_view text)
{
    Key(key);
    String(text);
}

void TJsonWriter::NumberField(std::string_view key, double value)
{
    Key(key);
    Number(value);
}

void TJsonWriter::IntegerField(std::string_view key, int64_t value)
{
    Key(key);
    Integer(value);
}

void TJsonWriter::BoolField(std::string_view key, bool value)
{
    Key(key);
    Bool(value);
}

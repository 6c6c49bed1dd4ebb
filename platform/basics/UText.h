#pragma once
// Windows-1251, the single-byte encoding of every text that the program
// reads and writes, and the decimal symbol of the regional settings.

#include <string>
#include <string_view>

std::string Cp1251ToUtf8(std::string_view text);
// Characters that Windows-1251 lacks become '?'.
std::string Utf8ToCp1251(std::string_view text);

// The decimal symbol used by number text and by the reading of lead text.
// Taken from the user's locale when the program starts ("." when it gives
// none); the command-line tool and tests may set it.
char DecimalSeparator();
void SetDecimalSeparator(char c);
// A printable single-byte character that cannot be read as part of a
// number (no digit, sign or exponent letter).
bool IsUsableDecimalSeparator(char c);
// The locale's decimal symbol (LC_NUMERIC of the environment).
char LocaleDecimalSeparator();

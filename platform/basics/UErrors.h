#pragma once
// The one error type of the program: it carries the text that the
// application's default handler shows in its message box (UTF-8).

#include <stdexcept>
#include <string>

class EError : public std::runtime_error {
public:
    explicit EError(const std::string& text) : std::runtime_error(text) {}
};

[[noreturn]] inline void RaiseError(const std::string& text) { throw EError(text); }

// Replaces each "%s" of the pattern, in order, by the next argument.
std::string FormatText(const std::string& pattern, std::initializer_list<std::string> args);

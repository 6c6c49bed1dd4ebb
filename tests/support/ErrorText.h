#pragma once
// The text of the error an action raises, for tests of refusals.

#include "UErrors.h"

#include <string>

// Empty when the action raises nothing.
template <class TAction>
std::string ErrorOf(TAction&& action)
{
    try {
        action();
    } catch (const EError& e) {
        return e.what();
    }
    return {};
}

inline bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

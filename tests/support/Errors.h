#pragma once
// The error an action raises, as text.

#include "UErrors.h"

#include <string>
#include <utility>

// The text of the EError that `action` raises; empty when it raises none.
// Any other exception goes through to the test.
template <class F>
std::string ErrorOf(F&& action)
{
    try {
        std::forward<F>(action)();
    } catch (const EError& e) {
        return e.what();
    }
    return {};
}

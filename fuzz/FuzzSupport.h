#pragma once
// What the fuzz targets share: how a reader may refuse its input, and the
// steps a user takes with a picture once it has opened.

#include "UBitmap.h"
#include "UErrors.h"

#include <cstddef>
#include <cstdint>

// A broken promise of the code under test: printed, then the run aborts, so
// the fuzzer keeps the input that led here.
[[noreturn]] void Finding(const char* what);

inline void Expect(bool holds, const char* what)
{
    if (!holds)
        Finding(what);
}

// Runs a reader over untrusted bytes. Our own error, with a text, is the one
// allowed way to refuse them; any other exception escapes and is a finding.
template <class TRead>
bool Refused(TRead&& read)
{
    try {
        read();
        return false;
    } catch (const EError& e) {
        Expect(e.what()[0] != '\0', "an error without a text");
        return true;
    }
}

// A decoded picture goes the way a chart goes: converted, saved as a bitmap
// and read back unchanged, read pixel by pixel, clustered, filtered and
// digitized. Large pictures only take the cheap steps.
void FollowOpenedPicture(const TBitmap& picture);

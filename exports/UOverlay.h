#pragma once
// What the extraction found, drawn over its chart so that a user sees at a
// glance whether it went right: the chart faded, each panel's box, each
// trace as it was followed, each panel's lead name (read from the chart: in
// the boxes' colour; assumed from the layout's standard order: in orange,
// with a "?"), and a line at the top left with the layout, the speed and the
// gain and where each came from.

#include "UBitmap.h"
#include "UExtract.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TOverlayColours {
    TColor Trace;
    TColor Box; // and the names that were read
    TColor Assumed;
};

// Colours that stand apart from the grid's and from the pen's black.
TOverlayColours OverlayColours(TColor grid);

TBitmap DrawOverlay(const TBitmap& chart, const TExtraction& extraction);

enum class TOverlayFormat { Png, Bmp };
// By the name's extension, in any letter case: .png or .bmp; none otherwise.
std::optional<TOverlayFormat> OverlayFormatOf(const std::string& path);
std::vector<uint8_t> EncodeOverlay(const TBitmap& overlay, TOverlayFormat format);

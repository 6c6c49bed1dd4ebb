#pragma once
// PDF pages through poppler: one page drawn at 300 dpi on white paper, as a
// 24-bit picture, top-down, the page's own rotation applied. Poppler cannot
// be stopped from outside and a crafted document can make it draw for hours
// (forms that draw forms, ten times each, a few levels deep), so it runs in
// a child process with a time and memory bound (UIsolation).

#include "UBitmap.h"

#include <cstddef>
#include <cstdint>

inline constexpr double PdfDotsPerInch = 300;

// `page` counts from 1. Raises a clear text for a document poppler cannot
// open, one that stops short of its end marker, a page that does not exist
// (naming the page count), a page whose picture would pass the picture
// bounds (before drawing), and a page that takes too long to draw.
TBitmap DecodePdf(const uint8_t* data, size_t size, int page);
// The file starts with the PDF header.
bool LooksLikePdf(const uint8_t* data, size_t size);

#pragma once
// The wrapped-around chart view: view pixel (i, j) shows source pixel
// ((bx + i) mod W, (by + j) mod H), for the W x H picture that both
// accessors are attached to. What leaves one edge comes back at the other.
//
// Both routes do nothing unless both accessors are attached and of the same
// size, so a failed Attach never leads to reads or writes outside the
// current bitmaps. Offsets of any size are taken modulo the picture's size.

#include "UQPixels.h"

#include <cstdint>

// One GetPixel and one SetPixel per pixel, columns outside, rows inside.
void ComposeWrappedViewReference(TQuickPixels& source, TQuickPixels& view, int32_t bx, int32_t by);

// The same view, pixel for pixel, and the same palette cache left in the
// view accessor; when both are of one depth it copies wrapped row segments
// directly, on `threads` bands of rows (0: as Parallel::RangesFor chooses).
// Allocates nothing with one thread, which is why a drag takes one.
void ComposeWrappedView(TQuickPixels& source, TQuickPixels& view, int32_t bx, int32_t by, unsigned threads = 1);

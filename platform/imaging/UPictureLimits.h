#pragma once
// The largest picture a chart file may hold, checked from the file's header
// before any pixel memory is taken. The largest chart users hold is an A3
// sheet at 600 dpi (9921 x 7016, 209 MB as 24 bits); the bounds leave room
// above it and keep a hostile header from claiming gigabytes.

#include <cstdint>

inline constexpr int64_t MaxPictureSide = 65535;
// Pixel memory of the picture as 24 bits, rows padded as a bitmap pads them.
inline constexpr uint64_t MaxPictureBytes = uint64_t(256) << 20;

// A side beyond MaxPictureSide, or pixels beyond MaxPictureBytes. Sides of
// zero or less are the reader's to refuse as not valid.
bool PictureTooLarge(int64_t width, int64_t height);
// Raises Msg::ImageTooLarge when PictureTooLarge.
void RequirePictureSize(int64_t width, int64_t height);

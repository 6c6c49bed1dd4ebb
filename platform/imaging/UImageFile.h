#pragma once
// Chart pictures of any format the program reads, told apart by their first
// bytes, never by the file name.

#include "UBitmap.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

enum class TImageFormat { Unknown, Jpeg, Bitmap, Png, Tiff, Pdf };

// What a reader needs beyond the bytes.
struct TDecodeOptions {
    int Page = 1; // the page of a PDF document drawn, from 1
};

TImageFormat SniffImageFormat(const uint8_t* data, size_t size);
// Raises Msg::UnknownImageFormat when no reader knows the bytes.
TBitmap DecodeImage(const uint8_t* data, size_t size, const TDecodeOptions& options = {});
TBitmap LoadImageFile(const std::string& path, const TDecodeOptions& options = {});
// Reads the file with the reader of whichever of `formats` its first bytes
// show, or with the first of them when they show none: a file of another
// kind gets that reader's own error, as a bitmap opened as a JPEG gets the
// JPEG decoder's.
TBitmap LoadImageFileAs(
    const std::string& path, std::initializer_list<TImageFormat> formats, const TDecodeOptions& options = {});
// The picture size that the header among a file's first bytes declares, for
// any format the sniffing knows; none when the bytes do not tell (a TIFF
// whose directory lies further on, a PDF, whose pages are sized by drawing).
std::optional<TPictureSize> PeekPictureSize(const uint8_t* data, size_t size);

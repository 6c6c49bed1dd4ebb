#pragma once
// Every fixed text that the program shows or raises, in one table (UTF-8).

namespace Msg {
// Bitmaps and image files
inline constexpr const char* ScanLineOutOfRange = "Scan line index out of range";
inline constexpr const char* InvalidBitmap = "Bitmap image is not valid";
inline constexpr const char* BitmapTooLarge = "Bitmap image is too large";
inline constexpr const char* UnsupportedBitmap = "Bitmap image format is not supported";
inline constexpr const char* BitmapFormatNotSupported = "Bitmap format is not supported";
inline constexpr const char* AssertionPattern = "%s (%s, line %s)";
inline constexpr const char* JpegIncomplete = "JPEG image is incomplete";
inline constexpr const char* PngError = "PNG image is not valid: %s";
// A picture of a size past the bounds of a chart file (see MaxPictureSide)
inline constexpr const char* ImageTooLarge = "Image is too large";
inline constexpr const char* UnknownImageFormat = "The file is not a picture of a known format (JPEG, PNG or Windows bitmap)";
// Files
inline constexpr const char* CannotOpenFile = "Cannot open file \"%s\". %s";
inline constexpr const char* CannotCreateFile = "Cannot create file \"%s\". %s";
inline constexpr const char* CannotWriteFile = "Cannot write file \"%s\". %s";
// Numbers
inline constexpr const char* InvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* QuoteCut = "…"; // ends a quoted piece that was cut short
inline constexpr const char* InvalidFloatOperation = "Invalid floating point operation";
// Timer
inline constexpr const char* NotEnoughTimers = "Not enough timers available";
// Commands run out of order
inline constexpr const char* ClusteringFirst =
    "Сначала выполните кластеризацию: рабочего изображения ещё нет.";
inline constexpr const char* FiltrationFirst =
    "Сначала выполните фильтрацию: полосы графиков не найдены.";
// String grid
inline constexpr const char* FixedRowsTooMany = "Fixed row count must be less than row count";
inline constexpr const char* FixedColsTooMany = "Fixed column count must be less than column count";
// Files, after a successful open
inline constexpr const char* CannotReadFile = "Cannot read file \"%s\". %s";
inline constexpr const char* FileTooLarge = "Cannot read file \"%s\". It is larger than %s";
// JPEG files made to stall the decoder
inline constexpr const char* JpegTooManyScans = "JPEG image has too many scans";
// A bitmap of no pixels has no file form
inline constexpr const char* EmptyBitmap = "Bitmap image is empty";
// The command-line tool's own account of a chart it cannot digitise
inline constexpr const char* NoTraceBands = "no trace bands found: after clustering no pixel is pure black";
// Animated GIF output
inline constexpr const char* GifFrameSize = "GIF frame is not of the animation's size";
inline constexpr const char* GifColourOutsidePalette = "GIF frame has a colour outside the palette";
inline constexpr const char* GifEncoding = "GIF encoding failed: %s";
// Leads read from a chart picture
inline constexpr const char* NoGridFound =
    "no grid found: the chart shows neither a millimetre grid nor a calibration pulse to give its scale";
inline constexpr const char* NoLayoutFound = "no layout found: %s";
inline constexpr const char* NoTraceRows = "no rows of traces";
inline constexpr const char* LayoutNeedsRows = "layout %s needs %s rows of traces, the chart shows %s";
inline constexpr const char* UnknownLayout = "unknown layout \"%s\" (known: %s)";
} // namespace Msg

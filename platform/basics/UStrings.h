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
// A picture of a size past the bounds of a chart file (see MaxPictureSide)
inline constexpr const char* ImageTooLarge = "Image is too large";
inline constexpr const char* PngError = "PNG image is not valid: %s";
inline constexpr const char* PngIncomplete = "PNG image is incomplete";
inline constexpr const char* PngEncodeError = "PNG image could not be written: %s";
inline constexpr const char* TiffError = "TIFF image is not valid: %s";
inline constexpr const char* TiffUnsupported = "TIFF image is not supported: %s";
inline constexpr const char* TiffCompressionUnsupported = "TIFF image compression %s is not supported";
inline constexpr const char* PdfInvalid = "PDF document is not valid";
inline constexpr const char* PdfIncomplete = "PDF document is incomplete";
inline constexpr const char* PdfLocked = "PDF document is protected by a password";
inline constexpr const char* PdfNoPages = "PDF document has no pages";
inline constexpr const char* PdfNoSuchPage = "PDF document has no page %s: its pages are 1 to %s";
inline constexpr const char* PdfPageEmpty = "PDF page %s has no area";
inline constexpr const char* PdfPageTooLarge = "PDF page %s is too large: %s x %s pixels at %s dpi";
inline constexpr const char* PdfRenderFailed = "PDF page %s could not be drawn";
inline constexpr const char* PdfTooSlow = "PDF page %s takes more than %s seconds to draw";
inline constexpr const char* UnknownImageFormat =
    "The file is not a picture of a known format (JPEG, PNG, TIFF, PDF or Windows bitmap)";
// Files
inline constexpr const char* CannotOpenFile = "Cannot open file \"%s\". %s";
inline constexpr const char* CannotCreateFile = "Cannot create file \"%s\". %s";
inline constexpr const char* BlockDeviceOutput = "It is a block device, which is never written to.";
inline constexpr const char* CannotWriteFile = "Cannot write file \"%s\". %s";
// Work run in a process of its own
inline constexpr const char* CannotIsolate = "Cannot start a separate process: %s";
// Numbers
inline constexpr const char* InvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* TooManyLeadRows = "Lead table has more than %s rows";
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
// The command-line tool's own account of a chart it cannot digitize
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
// The electrical axis and its categories
inline constexpr const char* AxisNormal = "нормальная";
inline constexpr const char* AxisLeft = "отклонение влево";
inline constexpr const char* AxisRight = "отклонение вправо";
inline constexpr const char* AxisExtreme = "крайнее отклонение";
inline constexpr const char* AxisUndetermined = "не определена";
// The axis on the animation page: degrees with their sign, the category
inline constexpr const char* AxisLabel = "Электрическая ось: %s°, %s";
inline constexpr const char* AxisLabelUndetermined = "Электрическая ось: %s";
// The window's Отведения: what it found, and what it did not
inline constexpr const char* OpenChartFirst = "Сначала откройте график: отведения ищутся на загруженной картинке.";
inline constexpr const char* LeadsNoGrid = "Отведения не найдены: на графике нет ни миллиметровой сетки, ни "
                                           "калибровочного импульса, по которым можно узнать его масштаб.";
inline constexpr const char* LeadsNoTraceRows = "Отведения не найдены: на графике не найдено ни одной строки кривых.";
inline constexpr const char* LeadsNoLayout =
    "Отведения не найдены: не удалось понять, как на графике расположены панели отведений.";
inline constexpr const char* LeadsNoLimbLeads = "Отведения I и II нигде на графике не напечатаны в одно время: "
                                                "таблицу отведений от конечностей составить не из чего.";
// Layout; the leads found and how many; gain and speed, each with its source
inline constexpr const char* LeadsFound =
    "Отведения: раскладка %s; найдены %s (%s из 12); усиление %s мм/мВ (%s), скорость %s мм/с (%s)";
inline constexpr const char* ScaleFromDefault = "по умолчанию";
inline constexpr const char* ScaleFromPulse = "по калибровочному импульсу";
inline constexpr const char* ScaleFromOption = "задано";
// The animation's current row: its number as the grid shows it, the row
// count, and its time in seconds
inline constexpr const char* AnimationRow = "Строка %s из %s";
inline constexpr const char* AnimationRowTime = "Строка %s из %s, %s с";
// Signal files of an extracted chart
inline constexpr const char* RecordTooLong = "The record is too long: more than %s samples per lead at this rate";
inline constexpr const char* NoLimbLeads = "Leads I and II are not printed at the same time anywhere on the chart: there is no lead text to write";
} // namespace Msg

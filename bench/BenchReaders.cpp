// The chart readers on an A4 page at 300 dpi: the sample chart as a PNG, as
// a scanner's TIFF (RGB in LZW strips) and as a fax's (bilevel Group 4), and
// a cart's vector PDF of a 12-lead chart drawn by the PDF reader. Each is
// held against a memcpy of the picture it gives.

#include "BenchSupport.h"

#include "PdfWriter.h"
#include "TiffWriter.h"
#include "UImageFile.h"

#include <spng.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Encodes the chart as an 8-bit truecolour PNG held in memory. The chart must store three bytes a
// pixel in blue, green, red order: each row is copied into a tightly packed buffer with the first
// and third bytes swapped, because the encoder is given its input in the file's own RGB layout.
std::vector<uint8_t> ChartPng(const TBitmap& chart)
{
    std::vector<uint8_t> rgb(size_t(chart.Width()) * 3 * size_t(chart.Height()));
    for (int32_t y = 0; y < chart.Height(); ++y) {
        const uint8_t* in = chart.ScanLineRead(y);
        uint8_t* out = &rgb[size_t(y) * size_t(chart.Width()) * 3];
        for (int32_t x = 0; x < chart.Width(); ++x)
            out[3 * x] = in[3 * x + 2], out[3 * x + 1] = in[3 * x + 1], out[3 * x + 2] = in[3 * x];
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(chart.Width());
    ihdr.height = uint32_t(chart.Height());
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    int error = 0;
    uint8_t* png = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &size, &error));
    // A null buffer from the encoder gives an empty vector rather than a read through null. The
    // bytes are copied because the encoder's buffer belongs to the caller and is freed next.
    std::vector<uint8_t> file(png, png + (png ? size : 0));
    std::free(png);
    spng_ctx_free(ctx);
    return file;
}

// Both variants read pixels through a callback that refers to the chart, so the chart must outlive
// the WriteTiff call. Three bytes a pixel are assumed here too.
std::vector<uint8_t> ChartTiff(const TBitmap& chart, bool bilevel)
{
    TTiffPicture p;
    p.Width = uint32_t(chart.Width());
    p.Height = uint32_t(chart.Height());
    p.RowsPerStrip = 16;
    if (bilevel) {
        p.Bits = 1;
        p.Photometric = PHOTOMETRIC_MINISWHITE;
        p.Compression = COMPRESSION_CCITTFAX4;
        p.Sample = [&chart](uint32_t x, uint32_t y, uint16_t) -> uint32_t {
            const uint8_t* px = chart.ScanLineRead(int32_t(y)) + 3 * x;
            // Ink is a mean below 128, tested on the sum to avoid a division: 100 + 120 + 150 =
            // 370 is under 384 and gives 1, which min-is-white shows as black.
            return px[0] + px[1] + px[2] < 3 * 128 ? 1 : 0; // ink
        };
    } else {
        p.Samples = 3;
        p.Photometric = PHOTOMETRIC_RGB;
        p.Compression = COMPRESSION_LZW;
        p.Predictor = PREDICTOR_HORIZONTAL;
        p.Sample = [&chart](uint32_t x, uint32_t y, uint16_t s) -> uint32_t {
            // Sample 0 is red, stored at offset 2, and sample 2 is blue, at offset 0, so the index
            // runs backwards.
            return chart.ScanLineRead(int32_t(y))[3 * x + 2 - s];
        };
    }
    return WriteTiff(p);
}

// An A4 landscape chart as an ECG cart exports it: a pink millimetre grid
// with heavier lines every 5 mm, three rows of four leads and a rhythm
// strip, each trace a polyline at 500 samples a second, lead names in text.
std::string ChartPdf()
{
    // PDF user space has 72 units to the inch, so lengths in millimetres are multiplied by this.
    constexpr double Mm = 72 / 25.4;
    constexpr double Width = 297 * Mm, Height = 210 * Mm;
    std::string c;
    char line[160];
    auto add = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        c += line;
    };
    // The fine lines go first so that the heavier ones are painted over them.
    for (const bool major : {false, true}) {
        add("%s 1 0.7 0.7 RG\n", major ? "0.6 w" : "0.2 w");
        for (int i = 0; i <= 297; i += major ? 5 : 1)
            add("%.2f 0 m %.2f %.2f l S\n", i * Mm, i * Mm, Height);
        for (int i = 0; i <= 210; i += major ? 5 : 1)
            add("0 %.2f m %.2f %.2f l S\n", i * Mm, Width, i * Mm);
    }
    c += "0 0 0 RG 0.7 w 1 J 1 j\n";
    auto trace = [&](double x0, double baseline, double seconds, int lead) {
        const int samples = int(seconds * 500);
        for (int i = 0; i <= samples; ++i) {
            // Time within a 0.8 s beat, shifted by 0.1 s per lead. The bell below peaks at 0.3, so
            // lead 0 beats at 0.3 s, 1.1 s and 1.9 s, and lead 1 at 0.2 s, 1.0 s and 1.8 s.
            const double t = i / 500.0, beat = std::fmod(t + 0.1 * lead, 0.8);
            const double mv = 1.2 * std::exp(-std::pow((beat - 0.3) / 0.012, 2)) + 0.2 * std::sin(2 * M_PI * t * 1.3);
            // The scale is 25 mm a second and 10 mm a millivolt. The first sample starts the path
            // and the later ones extend it, leaving one stroke for the whole trace.
            add("%.2f %.2f %s\n", x0 + t * 25 * Mm, baseline + mv * 10 * Mm, i == 0 ? "m" : "l");
        }
        c += "S\n";
    };
    const char* names[12] = {"I", "aVR", "V1", "V4", "II", "aVL", "V2", "V5", "III", "aVF", "V3", "V6"};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            // PDF y grows upwards, so the baselines lie 40, 80 and 120 mm below the top edge. A
            // 2.5 s trace is 62.5 mm long, exactly the column step, so neighbouring panels meet.
            const double x0 = 20 * Mm + col * 62.5 * Mm, baseline = Height - (40 + row * 40) * Mm;
            trace(x0, baseline, 2.5, row * 4 + col);
            add("BT /H 9 Tf %.2f %.2f Td (%s) Tj ET\n", x0 + 2, baseline + 12 * Mm, names[row * 4 + col]);
        }
    trace(20 * Mm, 30 * Mm, 10, 1);
    TPdfPage page{Width, Height, c};
    // The name H must match the one in the text operators, and the reference holds only while
    // WritePdf numbers the font object passed below as 5.
    page.Resources = "<< /Font << /H 5 0 R >> >>";
    return WritePdf({page}, {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

struct TReaderFiles {
    std::vector<uint8_t> Png, TiffLzw, TiffG4, Pdf;
};

// Builds the four files on the first call and keeps them for the whole run, so references into
// them stay valid.
const TReaderFiles& ReaderFiles()
{
    static const TReaderFiles files = [] {
        const TBitmap& chart = BenchChart().Bitmap;
        TReaderFiles f;
        f.Png = ChartPng(chart);
        f.TiffLzw = ChartTiff(chart, false);
        f.TiffG4 = ChartTiff(chart, true);
        const std::string pdf = ChartPdf();
        f.Pdf.assign(pdf.begin(), pdf.end());
        return f;
    }();
    return files;
}

// Takes a member pointer rather than the bytes, so registering a benchmark encodes nothing. The
// files are fetched before timing starts, which keeps their making out of the figure.
void BM_Decode(benchmark::State& state, const std::vector<uint8_t> TReaderFiles::*file)
{
    const std::vector<uint8_t>& bytes = ReaderFiles().*file;
    TBitmap picture;
    const double seconds = TimeIterations(state, [&] { picture = DecodeImage(bytes.data(), bytes.size()); });
    state.counters["file_kib"] = double(bytes.size()) / 1024;
    state.counters["megapixels"] = double(picture.Width()) * picture.Height() / 1e6;
    Report(state, seconds, TFloor::Memcpy);
}

} // namespace

void RegisterReaderBenchmarks()
{
    const std::pair<const char*, const std::vector<uint8_t> TReaderFiles::*> readers[] = {
        {"decode/png_a4_300dpi", &TReaderFiles::Png},
        {"decode/tiff_lzw_a4_300dpi", &TReaderFiles::TiffLzw},
        {"decode/tiff_g4_a4_300dpi", &TReaderFiles::TiffG4},
        {"decode/pdf_vector_a4_300dpi", &TReaderFiles::Pdf},
    };
    // The member pointer is captured by value because the benchmarks run after this function has
    // returned and its table is gone.
    for (const auto& [name, file] : readers)
        benchmark::RegisterBenchmark(name, [file = file](benchmark::State& s) { BM_Decode(s, file); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

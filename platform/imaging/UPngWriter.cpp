/*
 * Turns a bitmap into the bytes of a PNG file held in memory. EncodePng sets the output option and
 * the header before it starts a progressive encode, then hands over the rows from top to bottom
 * through one reused RGB buffer. libspng's result codes pass through Check, which raises on
 * failure.
 */
#include "UPngWriter.h"

#include "UErrors.h"
#include "UStrings.h"

#include <cstdlib>
#include <memory>

#include <spng.h>

namespace {

struct TContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

void Check(int code)
{
    // SPNG_EOI is not a failure: the encoder returns it once the last row is taken.
    if (code != 0 && code != SPNG_EOI)
        RaiseError(FormatText(Msg::PngEncodeError, {spng_strerror(code)}));
}

// One row as RGB bytes: a 24-bit row is blue, green, red in memory.
void RgbRow(const TBitmap& picture, int32_t y, std::vector<uint8_t>& rgb)
{
    uint8_t* out = rgb.data();
    if (picture.PixelFormat() == TPixelFormat::pf24bit) {
        const uint8_t* in = picture.ScanLineRead(y);
        for (int32_t x = 0; x < picture.Width(); ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        return;
    }
    // Other pixel formats go through GetColor, so their row layouts need no handling here.
    for (int32_t x = 0; x < picture.Width(); ++x, out += 3) {
        const TColor c = picture.GetColor(x, y);
        out[0] = RedOf(c);
        out[1] = GreenOf(c);
        out[2] = BlueOf(c);
    }
}

} // namespace

std::vector<uint8_t> EncodePng(const TBitmap& picture)
{
    if (picture.Empty())
        RaiseError(Msg::EmptyBitmap);
    std::unique_ptr<spng_ctx, TContextFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx)
        throw std::bad_alloc();
    Check(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1));
    spng_ihdr ihdr{};
    ihdr.width = uint32_t(picture.Width());
    ihdr.height = uint32_t(picture.Height());
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    Check(spng_set_ihdr(ctx.get(), &ihdr));
    // Row by row: no copy of the whole picture besides the file itself.
    Check(spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE));
    // Rows are packed without padding: 5 pixels make 15 bytes.
    std::vector<uint8_t> rgb(size_t(picture.Width()) * 3);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        RgbRow(picture, y, rgb);
        Check(spng_encode_row(ctx.get(), rgb.data(), rgb.size()));
    }
    size_t size = 0;
    int error = 0;
    // libspng hands ownership of its malloc'd buffer to the caller, so it is released with free,
    // also when a check below raises.
    std::unique_ptr<uint8_t, decltype(&std::free)> png(
        static_cast<uint8_t*>(spng_get_png_buffer(ctx.get(), &size, &error)), &std::free);
    Check(error);
    if (!png)
        RaiseError(FormatText(Msg::PngEncodeError, {"no output"}));
    return std::vector<uint8_t>(png.get(), png.get() + size);
}

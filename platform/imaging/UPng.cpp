#include "UPng.h"

#include "UErrors.h"
#include "UFileIO.h"
#include "UStrings.h"

#include <cstring>
#include <memory>
#include <vector>

#include <spng.h>

namespace {

struct TContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using TContext = std::unique_ptr<spng_ctx, TContextFree>;

[[noreturn]] void Fail(int code)
{
    if (code == SPNG_EOF || code == SPNG_IO_EOF)
        RaiseError(Msg::PngIncomplete);
    if (code == SPNG_EUSER_WIDTH || code == SPNG_EUSER_HEIGHT)
        RaiseError(Msg::ImageTooLarge);
    RaiseError(FormatText(Msg::PngError, {spng_strerror(code)}));
}

void Check(int code)
{
    if (code != 0)
        Fail(code);
}

// Alpha over white, exactly: 255 - a * (255 - c) / 255, rounded.
inline uint8_t OverWhite(uint8_t c, uint8_t a)
{
    const unsigned ink = unsigned(255 - c) * a;
    return uint8_t(255 - (ink + 127) / 255);
}

// A 16-bit sample to 8 bits, rounded: v * 255 / 65535.
inline uint8_t To8(uint16_t v) { return uint8_t((uint32_t(v) * 255 + 32767) / 65535); }

// The columns each Adam7 pass fills: the first one and the step.
struct TPassColumns {
    uint32_t First;
    uint32_t Step;
};
constexpr TPassColumns Adam7Columns[7] = {{0, 8}, {4, 8}, {0, 4}, {2, 4}, {0, 2}, {1, 2}, {0, 1}};

// The columns of one decoded RGBA row (8 or 16 bits a sample) that a pass
// fills, laid over white into a 24-bit row.
void PutRgbaColumns(const uint8_t* rgba, bool deep, TPassColumns columns, uint32_t width, uint8_t* bgr)
{
    for (uint32_t x = columns.First; x < width; x += columns.Step) {
        uint8_t p[4];
        if (deep) {
            for (int c = 0; c < 4; ++c) {
                uint16_t v;
                std::memcpy(&v, rgba + (size_t(x) * 4 + size_t(c)) * 2, 2);
                p[c] = To8(v);
            }
        } else {
            std::memcpy(p, rgba + size_t(x) * 4, 4);
        }
        bgr[3 * x] = OverWhite(p[2], p[3]);
        bgr[3 * x + 1] = OverWhite(p[1], p[3]);
        bgr[3 * x + 2] = OverWhite(p[0], p[3]);
    }
}

} // namespace

bool LooksLikePng(const uint8_t* data, size_t size)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(data, signature, 8) == 0;
}

TBitmap DecodePng(const uint8_t* data, size_t size)
{
    TContext ctx(spng_ctx_new(0));
    if (!ctx)
        Fail(SPNG_EMEM);
    // Ancillary chunks (text, profiles) are skipped past this size, so a
    // file cannot make the decoder hold more than a few megabytes of them.
    spng_set_chunk_limits(ctx.get(), 1 << 22, 1 << 24);
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    // Sides beyond the bound are refused as they are read, before libspng
    // works out sizes from them.
    spng_set_image_limits(ctx.get(), uint32_t(MaxPictureSide), uint32_t(MaxPictureSide));
    Check(spng_set_png_buffer(ctx.get(), data, size));

    spng_ihdr ihdr{};
    Check(spng_get_ihdr(ctx.get(), &ihdr));
    if (ihdr.width == 0 || ihdr.height == 0)
        Fail(SPNG_EWIDTH);
    if (!PictureSizeAllowed(ihdr.width, ihdr.height))
        RaiseError(Msg::ImageTooLarge);

    TBitmap picture = TBitmap::ForWriting(int32_t(ihdr.width), int32_t(ihdr.height), TPixelFormat::pf24bit, true);
    // Rows come out one at a time, so the decoder needs no copy of the whole
    // picture beside ours. An interlaced file gives each row several times,
    // each pass filling its own columns at their final places.
    // 16-bit files come out at 16 bits and are rounded here: libspng would
    // drop the low byte.
    const bool deep = ihdr.bit_depth == 16;
    Check(spng_decode_image(ctx.get(), nullptr, 0, deep ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8,
        SPNG_DECODE_PROGRESSIVE | SPNG_DECODE_TRNS));
    std::vector<uint8_t> decoded(size_t(ihdr.width) * (deep ? 8 : 4));
    for (;;) {
        spng_row_info info{};
        int code = spng_get_row_info(ctx.get(), &info);
        if (code == SPNG_EOI)
            break;
        Check(code);
        code = spng_decode_row(ctx.get(), decoded.data(), decoded.size());
        if (code != 0 && code != SPNG_EOI)
            Fail(code);
        const TPassColumns columns = ihdr.interlace_method != 0 && info.pass >= 0 && info.pass < 7
                                         ? Adam7Columns[info.pass]
                                         : TPassColumns{0, 1};
        PutRgbaColumns(decoded.data(), deep, columns, ihdr.width, picture.ScanLine(int32_t(info.row_num)));
        if (code == SPNG_EOI)
            break;
    }
    return picture;
}

std::optional<TPictureSize> PngSizeOf(const uint8_t* data, size_t size)
{
    TContext ctx(spng_ctx_new(0));
    spng_ihdr ihdr{};
    if (!ctx || spng_set_png_buffer(ctx.get(), data, size) != 0 || spng_get_ihdr(ctx.get(), &ihdr) != 0)
        return std::nullopt;
    return TPictureSize{ihdr.width, ihdr.height};
}

TBitmap LoadPngFile(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path, MaxChartFileBytes);
    return DecodePng(bytes.data(), bytes.size());
}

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
        RaiseError(Msg::ImageTooLarge);
    // Ancillary chunks (text, profiles) are skipped past this size, so a
    // file cannot make the decoder hold more than a few megabytes of them.
    spng_set_chunk_limits(ctx.get(), 1 << 22, 1 << 24);
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    Check(spng_set_png_buffer(ctx.get(), data, size));

    spng_ihdr ihdr{};
    Check(spng_get_ihdr(ctx.get(), &ihdr));
    if (ihdr.width == 0 || ihdr.height == 0 || !PictureSizeAllowed(ihdr.width, ihdr.height))
        RaiseError(Msg::ImageTooLarge);

    TBitmap picture = TBitmap::ForWriting(int32_t(ihdr.width), int32_t(ihdr.height), TPixelFormat::pf24bit, true);
    auto putRow = [&](uint32_t y, const uint8_t* rgba) {
        uint8_t* out = picture.ScanLine(int32_t(y));
        for (uint32_t x = 0; x < ihdr.width; ++x) {
            const uint8_t* p = rgba + size_t(x) * 4;
            out[3 * x] = OverWhite(p[2], p[3]);
            out[3 * x + 1] = OverWhite(p[1], p[3]);
            out[3 * x + 2] = OverWhite(p[0], p[3]);
        }
    };
    const size_t rgbaRow = size_t(ihdr.width) * 4;
    if (ihdr.interlace_method != 0) {
        // Interlaced rows arrive pass by pass, so the whole picture is decoded first.
        std::vector<uint8_t> rgba(rgbaRow * ihdr.height);
        Check(spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));
        for (uint32_t y = 0; y < ihdr.height; ++y)
            putRow(y, &rgba[rgbaRow * y]);
        return picture;
    }
    // Rows come out one at a time, so the decoder needs no copy of the whole
    // picture beside ours.
    Check(spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_PROGRESSIVE | SPNG_DECODE_TRNS));
    std::vector<uint8_t> rgba(rgbaRow);
    for (;;) {
        spng_row_info info{};
        int code = spng_get_row_info(ctx.get(), &info);
        if (code == SPNG_EOI)
            break;
        Check(code);
        code = spng_decode_row(ctx.get(), rgba.data(), rgba.size());
        if (code != 0 && code != SPNG_EOI)
            Fail(code);
        putRow(info.row_num, rgba.data());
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

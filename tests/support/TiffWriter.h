#pragma once
// TIFF files written by libtiff into memory, for the reader's tests, the
// benchmarks and the fuzz seeds: every sample is given by a function, so a
// test knows what each stored pixel holds.

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

struct TTiffPicture {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint16_t Bits = 8;
    uint16_t Samples = 1;
    uint16_t Photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t Compression = COMPRESSION_NONE;
    uint16_t Planar = PLANARCONFIG_CONTIG;
    uint16_t Orientation = ORIENTATION_TOPLEFT;
    uint16_t Predictor = PREDICTOR_NONE;
    uint16_t FillOrder = FILLORDER_MSB2LSB;
    bool UnassociatedAlpha = false; // the last sample is alpha
    uint32_t RowsPerStrip = 0;      // 0: the whole picture in one strip
    uint32_t TileSide = 0;          // tiles of this side instead of strips
    bool DirectoryFirst = false;    // the directory before the pixel data, as many scanners write it
    bool Big = false;               // BigTIFF: 64-bit offsets
    std::vector<uint16_t> Colormap; // red, green, blue tables of 2^Bits entries each
    // The value of sample s of the pixel at column x of stored row y.
    std::function<uint32_t(uint32_t x, uint32_t y, uint16_t s)> Sample;
};

namespace tiffwriter {

struct TBuffer {
    std::vector<uint8_t> Bytes;
    uint64_t Position = 0;
};

inline TBuffer& BufferOf(thandle_t h) { return *static_cast<TBuffer*>(h); }

inline tmsize_t Read(thandle_t h, void* data, tmsize_t n)
{
    TBuffer& b = BufferOf(h);
    const uint64_t available = b.Position < b.Bytes.size() ? b.Bytes.size() - b.Position : 0;
    const uint64_t count = std::min<uint64_t>(available, uint64_t(n));
    std::memcpy(data, b.Bytes.data() + b.Position, size_t(count));
    b.Position += count;
    return tmsize_t(count);
}

inline tmsize_t Write(thandle_t h, void* data, tmsize_t n)
{
    TBuffer& b = BufferOf(h);
    if (b.Bytes.size() < b.Position + uint64_t(n))
        b.Bytes.resize(size_t(b.Position + uint64_t(n)));
    std::memcpy(b.Bytes.data() + b.Position, data, size_t(n));
    b.Position += uint64_t(n);
    return n;
}

inline toff_t Seek(thandle_t h, toff_t offset, int whence)
{
    TBuffer& b = BufferOf(h);
    const uint64_t base = whence == SEEK_CUR ? b.Position : whence == SEEK_END ? b.Bytes.size() : 0;
    b.Position = base + offset;
    return b.Position;
}

inline int Close(thandle_t) { return 0; }
inline toff_t Size(thandle_t h) { return BufferOf(h).Bytes.size(); }
inline int Map(thandle_t, void**, toff_t*) { return 0; }
inline void Unmap(thandle_t, void*, toff_t) {}
// Notes such as "legacy Deflate codec identifier" are not the test's business.
inline int QuietWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Samples of `count` pixels from column x0 of stored row y, of one plane
// (plane < 0: all samples of each pixel), packed at the picture's depth.
inline void PackRun(const TTiffPicture& p, uint32_t x0, uint32_t count, uint32_t y, int plane, uint8_t* out)
{
    const uint16_t first = plane < 0 ? 0 : uint16_t(plane);
    const uint16_t last = plane < 0 ? p.Samples : uint16_t(plane + 1);
    uint64_t bit = 0;
    for (uint32_t x = x0; x < x0 + count; ++x)
        for (uint16_t s = first; s < last; ++s) {
            const uint32_t v = x < p.Width && y < p.Height ? p.Sample(x, y, s) : 0;
            if (p.Bits == 16) {
                const uint16_t w = uint16_t(v);
                std::memcpy(out + bit / 8, &w, 2);
            } else if (p.Bits == 8) {
                out[bit / 8] = uint8_t(v);
            } else {
                const unsigned shift = 8 - p.Bits - unsigned(bit % 8);
                out[bit / 8] = uint8_t(out[bit / 8] | (v << shift));
            }
            bit += p.Bits;
        }
}

} // namespace tiffwriter

// Raises std::runtime_error when libtiff refuses the picture.
inline std::vector<uint8_t> WriteTiff(const TTiffPicture& p)
{
    using namespace tiffwriter;
    TBuffer buffer;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietWarning, nullptr);
    TIFF* tif = TIFFClientOpenExt("fixture", p.Big ? "w8" : "w", &buffer, Read, Write, Seek, Close, Size, Map, Unmap, options);
    TIFFOpenOptionsFree(options);
    if (!tif)
        throw std::runtime_error("TIFFClientOpen");
    auto fail = [&](const char* what) {
        TIFFClose(tif);
        throw std::runtime_error(what);
    };
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.Width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.Height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.Bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.Samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.Photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.Compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, p.Planar);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, p.Orientation);
    TIFFSetField(tif, TIFFTAG_FILLORDER, p.FillOrder);
    if (p.Predictor != PREDICTOR_NONE)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, p.Predictor);
    if (p.UnassociatedAlpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!p.Colormap.empty()) {
        const size_t n = size_t(1) << p.Bits;
        TIFFSetField(tif, TIFFTAG_COLORMAP, p.Colormap.data(), p.Colormap.data() + n, p.Colormap.data() + 2 * n);
    }
    // Codec settings are not stored in the file: set again once the
    // directory is read back.
    auto codecSettings = [&] {
        if (p.Compression == COMPRESSION_JPEG && p.Photometric == PHOTOMETRIC_YCBCR) {
            TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            // Shared tables would be a change to the directory after it is written.
            if (p.DirectoryFirst)
                TIFFSetField(tif, TIFFTAG_JPEGTABLESMODE, 0);
        }
    };
    codecSettings();
    if (p.Photometric == PHOTOMETRIC_YCBCR) {
        // What the JPEG codec would add when it starts, after the directory.
        float reference[6] = {0, 255, 128, 255, 128, 255};
        TIFFSetField(tif, TIFFTAG_REFERENCEBLACKWHITE, reference);
    }
    if (p.TileSide) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.TileSide);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, p.TileSide);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.RowsPerStrip ? p.RowsPerStrip : p.Height);
    }
    if (p.DirectoryFirst) {
        if (!TIFFDeferStrileArrayWriting(tif) || !TIFFWriteCheck(tif, p.TileSide != 0, "fixture") ||
            !TIFFWriteDirectory(tif) || !TIFFSetDirectory(tif, 0))
            fail("directory first");
        codecSettings();
    }

    const int planes = p.Planar == PLANARCONFIG_SEPARATE ? p.Samples : 1;
    for (int plane = 0; plane < planes; ++plane) {
        const int packed = planes > 1 ? plane : -1;
        if (p.TileSide) {
            std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)));
            const uint64_t rowBytes = (uint64_t(p.TileSide) * p.Bits * (planes > 1 ? 1 : p.Samples) + 7) / 8;
            for (uint32_t ty = 0; ty < p.Height; ty += p.TileSide)
                for (uint32_t tx = 0; tx < p.Width; tx += p.TileSide) {
                    std::fill(tile.begin(), tile.end(), 0);
                    for (uint32_t r = 0; r < p.TileSide; ++r)
                        PackRun(p, tx, p.TileSide, ty + r, packed, &tile[size_t(r * rowBytes)]);
                    if (TIFFWriteTile(tif, tile.data(), tx, ty, 0, uint16_t(plane)) < 0)
                        fail("TIFFWriteTile");
                }
        } else {
            // Whole strips, not scanlines: a directory written first takes
            // nothing but its strip arrays afterwards.
            const uint32_t rowsPerStrip = p.RowsPerStrip ? p.RowsPerStrip : p.Height;
            const uint32_t strips = (p.Height + rowsPerStrip - 1) / rowsPerStrip;
            const uint64_t rowBytes = (uint64_t(p.Width) * p.Bits * (planes > 1 ? 1 : p.Samples) + 7) / 8;
            std::vector<uint8_t> strip(size_t(rowBytes * rowsPerStrip));
            for (uint32_t k = 0; k < strips; ++k) {
                const uint32_t rows = std::min(rowsPerStrip, p.Height - k * rowsPerStrip);
                std::fill(strip.begin(), strip.end(), 0);
                for (uint32_t r = 0; r < rows; ++r)
                    PackRun(p, 0, p.Width, k * rowsPerStrip + r, packed, &strip[size_t(r * rowBytes)]);
                if (TIFFWriteEncodedStrip(tif, uint32_t(plane) * strips + k, strip.data(), tmsize_t(rows * rowBytes)) < 0)
                    fail("TIFFWriteEncodedStrip");
            }
        }
    }
    if (p.DirectoryFirst && !TIFFForceStrileArrayWriting(tif))
        fail("TIFFForceStrileArrayWriting");
    if (!p.DirectoryFirst && !TIFFWriteDirectory(tif))
        fail("TIFFWriteDirectory");
    TIFFClose(tif);
    return buffer.Bytes;
}

#pragma once
// JPEG files made with libjpeg for the tests: colour, grey or CMYK, of any
// size, baseline, progressive or arithmetic, with an APP1 segment or
// restart markers when a test needs them.

#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

struct TTestJpeg {
    JDIMENSION Width = 16;
    JDIMENSION Height = 16;
    J_COLOR_SPACE ColourSpace = JCS_RGB; // or JCS_GRAYSCALE, JCS_CMYK
    int Quality = 75;                     // libjpeg's default
    bool FullChroma = false;              // every component sampled 1 x 1
    bool Progressive = false;
    bool Arithmetic = false;
    bool AdobeMarker = true; // CMYK only: libjpeg writes one unless told not to
    unsigned RestartMcus = 0; // MCUs per restart interval; 0: no restart markers
    std::vector<jpeg_scan_info> Script; // a scan script of its own, if any
    std::vector<uint8_t> App1;
    // The sample of component c at (x, y); by default ramps that differ per
    // component and row.
    std::function<uint8_t(int x, int y, int c)> Sample = [](int x, int y, int c) {
        return uint8_t((3 * x + c) * 7 + y * 13);
    };
};

inline int ComponentsOf(J_COLOR_SPACE space) { return space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3; }

inline std::vector<uint8_t> EncodeTestJpeg(const TTestJpeg& j)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    const int components = ComponentsOf(j.ColourSpace);
    info.image_width = j.Width;
    info.image_height = j.Height;
    info.input_components = components;
    info.in_color_space = j.ColourSpace;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, j.Quality, TRUE);
    if (j.FullChroma)
        for (int c = 0; c < components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (j.ColourSpace == JCS_CMYK)
        info.write_Adobe_marker = j.AdobeMarker;
    if (j.Progressive)
        jpeg_simple_progression(&info);
    if (!j.Script.empty()) {
        info.scan_info = j.Script.data();
        info.num_scans = int(j.Script.size());
    }
    info.arith_code = j.Arithmetic;
    info.restart_interval = j.RestartMcus;
    jpeg_start_compress(&info, TRUE);
    if (!j.App1.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, j.App1.data(), unsigned(j.App1.size()));
    std::vector<uint8_t> row(size_t(j.Width) * size_t(components));
    while (info.next_scanline < j.Height) {
        const int y = int(info.next_scanline);
        for (JDIMENSION x = 0; x < j.Width; ++x)
            for (int c = 0; c < components; ++c)
                row[size_t(x) * size_t(components) + size_t(c)] = j.Sample(int(x), y, c);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return bytes;
}

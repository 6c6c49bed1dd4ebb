#pragma once
// A picture as one image on a PDF page, for documents a scanner app would
// write (with WritePdf); callers link zlib.

#include "PdfWriter.h"
#include "UBitmap.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

// A picture as a scanning app exports it: one RGB image (Flate) filling a
// page at `dpi`, one image pixel to one page pixel when drawn at that
// resolution. The page refers to its image as object `imageObject`; the
// image's body goes into WritePdf's `extra` in that place.
struct TImagePage {
    TPdfPage Page;
    std::string Image;
};

inline TImagePage ImagePage(const TBitmap& picture, double dpi, int imageObject)
{
    const int w = picture.Width(), h = picture.Height();
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = picture.ScanLineRead(y)[3 * x + 2 - c];
    std::vector<uint8_t> packed(compressBound(uLong(rgb.size())));
    uLongf packedSize = uLongf(packed.size());
    if (compress(packed.data(), &packedSize, rgb.data(), uLong(rgb.size())) != Z_OK)
        throw std::runtime_error("zlib could not pack the page's image");
    const double wPt = w * 72.0 / dpi, hPt = h * 72.0 / dpi;
    // The image a thousandth of a point inside the page's edges: poppler
    // rounds an image that ends exactly on a pixel edge out to one pixel
    // more, and would stretch it.
    TImagePage out;
    out.Page = {wPt, hPt, "q " + std::to_string(wPt - 0.001) + " 0 0 " + std::to_string(hPt - 0.001) + " 0 0.0005 cm /Im Do Q"};
    out.Page.Resources = "<< /XObject << /Im " + std::to_string(imageObject) + " 0 R >> >>";
    out.Image = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " + std::to_string(packedSize) +
                " >>\nstream\n" + std::string(reinterpret_cast<const char*>(packed.data()), packedSize) + "\nendstream";
    return out;
}

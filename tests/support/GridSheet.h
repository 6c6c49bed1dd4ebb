#pragma once
// A chart sheet drawn for the paper finder's tests: millimetre paper with
// its small and large squares, pen traces given in millimetres, and how the
// sheet lies in the picture (turned, seen in perspective, its light uneven).
// Each picture pixel is the sheet at that point, lines drawn with soft
// edges as a scanner or camera sees them.

#include "UBitmap.h"
#include "UColor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

struct TSheetPoint {
    double X = 0; // millimetres from the sheet's top left corner, right
    double Y = 0; // and down
};

struct TGridSheet {
    int Width = 1100;  // the picture
    int Height = 850;
    double PxPerMm = 4; // on the sheet, before any turn or perspective
    TColor Paper = RGB(255, 255, 255);
    bool Grid = true;
    TColor Minor = RGB(250, 200, 200);
    TColor Major = RGB(240, 90, 90);
    TColor Pen = RGB(30, 30, 30);
    double PenMm = 0.35;
    double MinorMm = 0.12;
    double MajorMm = 0.25;
    // Each trace: its height above the baseline in millimetres at sheet x.
    struct TTrace {
        double BaselineMm = 0;
        double FromMm = 0;
        double ToMm = 0;
        std::function<double(double)> Wave;
    };
    std::vector<TTrace> Traces;
    // Where a picture pixel centre lies on the sheet, in sheet pixels
    // (millimetres times PxPerMm); the plain picture without it.
    std::function<TSheetPoint(double, double)> PictureToSheet;
    // The light falling on the picture at a pixel, 0..1; even without it.
    std::function<double(double, double)> Light;
};

namespace GridSheetDetail {

// How much of a line `halfWidth` pixels wide, `distance` pixels from its
// middle, covers a pixel.
inline double Cover(double distance, double halfWidth) { return std::clamp(halfWidth + 0.5 - distance, 0.0, 1.0); }

// Distance in pixels from the sheet point to the nearest line of a lattice
// with `pitch` pixels.
inline double ToLattice(double v, double pitch)
{
    const double f = v / pitch - std::floor(v / pitch);
    return std::min(f, 1 - f) * pitch;
}

inline double Blend(double from, double to, double cover) { return from + (to - from) * cover; }

} // namespace GridSheetDetail

// A turn of the sheet by `degrees` anticlockwise as seen, about the
// picture's centre.
inline std::function<TSheetPoint(double, double)> TurnedSheet(double degrees, int width, int height)
{
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    return [=](double x, double y) {
        const double dx = x - width / 2.0, dy = y - height / 2.0;
        return TSheetPoint{width / 2.0 + dx * c - dy * s, height / 2.0 + dx * s + dy * c};
    };
}

inline TBitmap DrawGridSheet(const TGridSheet& sheet)
{
    using namespace GridSheetDetail;
    TBitmap picture(sheet.Width, sheet.Height, TPixelFormat::pf24bit, true);
    const double px = sheet.PxPerMm;
    const double penHalf = sheet.PenMm * px / 2, minorHalf = sheet.MinorMm * px / 2, majorHalf = sheet.MajorMm * px / 2;
    for (int y = 0; y < sheet.Height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < sheet.Width; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const TSheetPoint p = sheet.PictureToSheet ? sheet.PictureToSheet(cx, cy) : TSheetPoint{cx, cy};
            double r = RedOf(sheet.Paper), g = GreenOf(sheet.Paper), b = BlueOf(sheet.Paper);
            auto paint = [&](TColor c, double cover) {
                r = Blend(r, RedOf(c), cover);
                g = Blend(g, GreenOf(c), cover);
                b = Blend(b, BlueOf(c), cover);
            };
            if (sheet.Grid) {
                paint(sheet.Minor, std::max(Cover(ToLattice(p.X, px), minorHalf), Cover(ToLattice(p.Y, px), minorHalf)));
                paint(sheet.Major,
                      std::max(Cover(ToLattice(p.X, 5 * px), majorHalf), Cover(ToLattice(p.Y, 5 * px), majorHalf)));
            }
            for (const TGridSheet::TTrace& t : sheet.Traces) {
                const double mm = p.X / px;
                if (mm < t.FromMm || mm > t.ToMm)
                    continue;
                // The distance to the curve across it: the vertical distance
                // shortened by the curve's slope.
                const double h = 0.05;
                const double v = t.Wave(mm), slope = (t.Wave(mm + h) - t.Wave(mm - h)) / (2 * h);
                const double vertical = std::abs(p.Y - (t.BaselineMm - v) * px);
                paint(sheet.Pen, Cover(vertical / std::sqrt(1 + slope * slope), penHalf));
            }
            const double light = sheet.Light ? sheet.Light(cx, cy) : 1;
            row[3 * x] = uint8_t(std::lround(std::clamp(b * light, 0.0, 255.0)));
            row[3 * x + 1] = uint8_t(std::lround(std::clamp(g * light, 0.0, 255.0)));
            row[3 * x + 2] = uint8_t(std::lround(std::clamp(r * light, 0.0, 255.0)));
        }
    }
    return picture;
}

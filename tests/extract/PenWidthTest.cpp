// The pen's width read off a trace whose waves slope much of the way, as an
// ECG's do: drawn at several widths and resolutions, blurred as a camera
// sees it and through JPEG, it must come back as the drawn width across the
// stroke, not the taller ink of the sloped columns.

#include "UInkRuns.h"
#include "UPaper.h"
#include "UTracePoints.h"

#include "GridSheet.h"
#include "TestJpeg.h"
#include "UImageFile.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

// Off the grid's lines and off the pixels' edges.
constexpr double BaselineMm = 41.3;

// A beat every 16 mm: a P wave, a QRS of steep flanks, a broad T wave, a
// little level baseline between.
double Beat(double mm)
{
    const double t = std::fmod(mm, 16);
    auto bump = [&](double at, double width, double height) {
        const double d = (t - at) / width;
        return height * std::exp(-d * d);
    };
    return bump(3, 1.2, 1.5) + bump(6, 0.35, 12) - bump(6.9, 0.3, 3) + bump(10.5, 2, 3);
}

// A 3 x 3 mean of each colour: the ink's total stays, its edges widen.
TBitmap Blurred(const TBitmap& picture)
{
    TBitmap out(picture.Width(), picture.Height(), TPixelFormat::pf24bit, true);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= picture.Width() || sy >= picture.Height())
                            continue;
                        sum += picture.ScanLineRead(sy)[3 * sx + c];
                        ++n;
                    }
                out.ScanLine(y)[3 * x + c] = uint8_t((sum + n / 2) / n);
            }
    return out;
}

TBitmap ThroughJpeg(const TBitmap& picture, int quality)
{
    TTestJpeg j;
    j.Width = JDIMENSION(picture.Width());
    j.Height = JDIMENSION(picture.Height());
    j.Quality = quality;
    // The bitmap keeps blue, green, red; the file wants red first.
    j.Sample = [&](int x, int y, int c) { return picture.ScanLineRead(y)[3 * x + 2 - c]; };
    const std::vector<uint8_t> file = EncodeTestJpeg(j);
    return DecodeImage(file.data(), file.size());
}

// The trace as a row's tracer takes it: in each column, the run nearest
// where the wave crosses.
TTakenTrace TakeTrace(const TInkRuns& runs, double pxPerMm)
{
    TTakenTrace t;
    t.Columns.resize(size_t(runs.Width));
    for (int x = 0; x < runs.Width; ++x) {
        const double y = (BaselineMm - Beat((x + 0.5) / pxPerMm)) * pxPerMm;
        double best = 3 * pxPerMm;
        for (int32_t i = runs.First(x); i < runs.First(x + 1); ++i) {
            const TColumnRun& r = runs.Runs[size_t(i)];
            const double off = y < r.Top ? r.Top - y : y > r.Bottom ? y - r.Bottom : 0;
            if (off < best) {
                best = off;
                t.Columns[size_t(x)] = {i, r.Top, r.Bottom};
            }
        }
    }
    return t;
}

} // namespace

TEST(PenWidth, IsTheDrawnWidthAcrossTheStroke)
{
    struct TCase {
        double PenMm;
        double PxPerMm;
        bool Blur;
        int JpegQuality; // 0: none
        double StrokePx; // the stroke's width across, at half its darkness
    };
    // A 3 x 3 blur leaves a stroke at least 3 px wide at half its (lower)
    // darkness: what its ink shows, and what its edges are read by.
    const TCase cases[] = {
        {0.2, 8, false, 0, 1.6},   {0.3, 8, false, 0, 2.4},  {0.5, 8, false, 0, 4},   {0.3, 12, false, 0, 3.6},
        {0.25, 20, false, 0, 5},   {0.3, 8, true, 0, 3},     {0.3, 12, true, 0, 3.6}, {0.3, 8, false, 75, 2.4},
        {0.3, 12, true, 75, 3.6},
    };
    for (const TCase& c : cases) {
        TGridSheet s;
        s.PxPerMm = c.PxPerMm;
        s.Width = int(150 * c.PxPerMm);
        s.Height = int(100 * c.PxPerMm);
        s.PenMm = c.PenMm;
        s.Traces.push_back({BaselineMm, 2, 148, Beat});
        TBitmap picture = DrawGridSheet(s);
        if (c.Blur)
            picture = Blurred(picture);
        if (c.JpegQuality > 0)
            picture = ThroughJpeg(picture, c.JpegQuality);
        const TPaper paper = FindPaper(picture);
        ASSERT_TRUE(paper.GridFound) << c.PxPerMm << " px/mm";
        const TInkRuns runs = FindInkRuns(paper.Ink);
        const double read = PenWidth({TakeTrace(runs, c.PxPerMm)}, paper.Ink, runs);
        // A tenth, and at least a quarter pixel: the ink map's floor takes
        // up to an eighth of a pixel off each faint edge.
        EXPECT_NEAR(read, c.StrokePx, std::max(0.25, 0.1 * c.StrokePx))
            << c.PenMm << " mm at " << c.PxPerMm << " px/mm, blur " << c.Blur << ", JPEG " << c.JpegQuality;
    }
}

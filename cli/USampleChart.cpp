/*
 * Paints a multi-strip chart from a seed, layer over layer: paper, grid, then each strip's label
 * and trace, with noise over everything. All strips share one list of beat times and differ in
 * lead scale and baseline phase. One generator supplies the rhythm first and then a phase per
 * strip, so adding or reordering its draws changes the picture that a seed gives. TPaper clips the
 * drawing at the edges, which lets the other functions work with coordinates outside the picture.
 */
#include "USampleChart.h"

#include "USplitMix64.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace {

struct TRgb {
    int R, G, B;
};

constexpr TRgb Paper = {250, 244, 224};
constexpr TRgb MinorGrid = {242, 186, 182};
constexpr TRgb MajorGrid = {222, 96, 96};
constexpr TRgb Ink = {28, 28, 34};
constexpr TRgb LabelInk = {70, 110, 235};
constexpr int NoiseSpread = 6; // each channel moves by up to this much

constexpr double PaperWidthMm = 297;
constexpr double PaperSpeed = 25;   // mm per second
constexpr double PaperGain = 10;    // mm per millivolt
constexpr double PeakMillivolts = 1.1; // the largest excursion of any lead

// The picture as rows of BGR bytes, clipped writes.
class TPaper {
public:
    // Keeps a reference, so the bitmap must outlive this object.
    explicit TPaper(TBitmap& bitmap) : FBitmap(bitmap) {}
    void Set(int32_t x, int32_t y, TRgb c)
    {
        if (x < 0 || y < 0 || x >= FBitmap.Width() || y >= FBitmap.Height())
            return;
        uint8_t* p = FBitmap.ScanLine(y) + 3 * size_t(x);
        p[0] = uint8_t(c.B);
        p[1] = uint8_t(c.G);
        p[2] = uint8_t(c.R);
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, TRgb c) // inclusive
    {
        // The limits are clipped before the loops, so a rectangle far outside costs no iterations;
        // one whose end lies before its start draws nothing.
        for (int32_t y = std::max(0, y0); y <= std::min(y1, FBitmap.Height() - 1); ++y)
            for (int32_t x = std::max(0, x0); x <= std::min(x1, FBitmap.Width() - 1); ++x)
                Set(x, y, c);
    }
    int32_t Width() const { return FBitmap.Width(); }
    int32_t Height() const { return FBitmap.Height(); }

private:
    TBitmap& FBitmap;
};

void DrawGrid(TPaper& paper, double mm)
{
    // A heavy line is a sixth of a millimetre wide but at least one pixel: at 11.81 pixels per mm
    // it is 2.
    const int32_t major = std::max(1, int32_t(std::lround(mm / 6)));
    for (int pass = 0; pass < 2; ++pass) // the heavy lines over the light ones
        for (int32_t k = 0; k * mm < std::max(paper.Width(), paper.Height()); ++k) {
            const bool heavy = k % 5 == 0;
            // Each pass takes only its own kind of line. Light lines are dropped below 2 pixels
            // per mm, where they would run together into a tint.
            if (heavy != (pass == 1) || (!heavy && mm < 2))
                continue;
            const int32_t at = int32_t(std::lround(k * mm));
            const int32_t thick = heavy ? major : 1;
            const TRgb c = heavy ? MajorGrid : MinorGrid;
            paper.Fill(at, 0, at + thick - 1, paper.Height() - 1, c);
            paper.Fill(0, at, paper.Width() - 1, at + thick - 1, c);
        }
}

// One beat around its R wave, as sums of bell curves: amplitude (mV), time
// from R (s), width (s).
struct TWave {
    double Amplitude, Offset, Width;
};
constexpr std::array<TWave, 5> Beat = {{
    {0.15, -0.18, 0.025}, // P
    {-0.10, -0.03, 0.008}, // Q
    {1.00, 0.00, 0.010},   // R
    {-0.25, 0.03, 0.009},  // S
    {0.30, 0.28, 0.045},   // T
}};

// Scale multiplies the whole beat, and a negative one turns it upside down: aVR at -0.8 shows the
// 1.00 mV R wave as -0.8 mV.
struct TLead {
    std::string_view Name;
    double Scale;
};
constexpr std::array<TLead, 12> Leads = {{
    {"I", 0.7}, {"II", 1.0}, {"III", 0.45}, {"aVR", -0.8}, {"aVL", 0.35}, {"aVF", 0.7},
    {"V1", -0.6}, {"V2", -0.3}, {"V3", 0.5}, {"V4", 0.9}, {"V5", 1.0}, {"V6", 0.8},
}};

// The shared rhythm of all strips: R wave times with a little variation.
std::vector<double> BeatTimes(TSplitMix64& random, double duration)
{
    // A rate of 58 to 88 beats a minute, so a mean interval of about 1.03 down to 0.68 s.
    const double rr = 60.0 / (58 + 30 * random.Unit());
    std::vector<double> times;
    // The first R wave comes no earlier than 0.75 s, which keeps its P wave clear of the
    // calibration pulse. Beats run up to 1 s past the end so that the early waves of a beat beyond
    // the edge still show. Each interval varies by up to 4 percent.
    for (double t = 0.75 + rr * random.Unit(); t < duration + 1; t += rr * (0.96 + 0.08 * random.Unit()))
        times.push_back(t);
    return times;
}

constexpr double CalibrationStart = 0.2, CalibrationEnd = 0.4; // s

// The lead's voltage (mV) at time t.
double Signal(double t, const std::vector<double>& beats, double scale, double wanderPhase)
{
    double v = 0.04 * std::sin(2 * std::numbers::pi * 0.25 * t + wanderPhase);
    // The pulse takes the place of the beats but rides on the baseline wander. It is not
    // multiplied by `scale`, so it measures 1 mV in every strip.
    if (t >= CalibrationStart && t < CalibrationEnd)
        return v + 1.0;
    for (const double r : beats) {
        const double d = t - r;
        // Skips beats too far away to matter: at 0.6 s the T wave is about 7 widths from its
        // centre, and at -0.4 s the P wave nearly 9.
        if (d < -0.4 || d > 0.6)
            continue;
        for (const TWave& w : Beat)
            v += scale * w.Amplitude * std::exp(-0.5 * std::pow((d - w.Offset) / w.Width, 2));
    }
    return v;
}

// Each column joins its point to the next one's, as wide as the pen.
void DrawTrace(TPaper& paper, double baseline, double pxPerMv, double pxPerSecond, int32_t pen,
    const std::vector<double>& beats, double scale, double wanderPhase)
{
    auto rowAt = [&](int32_t x) { return baseline - pxPerMv * Signal(x / pxPerSecond, beats, scale, wanderPhase); };
    double here = rowAt(0);
    for (int32_t x = 0; x < paper.Width(); ++x) {
        const double there = rowAt(x + 1);
        // Fills the whole height between the two points, so steep R waves have no gaps. From 100
        // to 120 with a pen of 3 the rows are 99 to 121; on a flat stretch exactly `pen` rows are
        // filled, for even widths too.
        const int32_t top = int32_t(std::lround(std::min(here, there))) - pen / 2;
        const int32_t bottom = int32_t(std::lround(std::max(here, there))) + (pen - 1) / 2;
        paper.Fill(x, top, x + pen - 1, bottom, Ink);
        // The next column starts from the value just computed, so the signal is evaluated once per
        // column edge.
        here = there;
    }
}

// Three by five cells per character.
std::array<std::string_view, 5> Glyph(char c)
{
    switch (c) {
    case 'I': return {"###", ".#.", ".#.", ".#.", "###"};
    case 'V': return {"#.#", "#.#", "#.#", "#.#", ".#."};
    case 'R': return {"##.", "#.#", "##.", "#.#", "#.#"};
    case 'L': return {"#..", "#..", "#..", "#..", "###"};
    case 'F': return {"###", "#..", "##.", "#..", "#.."};
    case 'a': return {"...", ".##", "#.#", "#.#", ".##"};
    case '1': return {".#.", "##.", ".#.", ".#.", "###"};
    case '2': return {"##.", "..#", ".#.", "#..", "###"};
    case '3': return {"##.", "..#", ".#.", "..#", "##."};
    case '4': return {"#.#", "#.#", "###", "..#", "..#"};
    case '5': return {"###", "#..", "##.", "..#", "##."};
    // Also what any character without a case of its own gets, so a new lead name may need new
    // glyphs.
    default: return {"###", "..#", "###", "#.#", "###"}; // 6
    }
}

void DrawLabel(TPaper& paper, int32_t x, int32_t y, int32_t cell, std::string_view text)
{
    for (const char c : text) {
        const auto rows = Glyph(c);
        for (int32_t r = 0; r < 5; ++r)
            for (int32_t k = 0; k < 3; ++k)
                if (rows[size_t(r)][size_t(k)] == '#')
                    paper.Fill(x + k * cell, y + r * cell, x + (k + 1) * cell - 1, y + (r + 1) * cell - 1, LabelInk);
        // Three cells of glyph and one of space.
        x += 4 * cell;
    }
}

void AddNoise(TBitmap& bitmap, TSplitMix64& random)
{
    const int spread = 2 * NoiseSpread + 1;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        uint8_t* p = bitmap.ScanLine(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x, p += 3) {
            uint64_t r = random.Next();
            // Takes 16 bits per channel from one draw; the remainder 0 to 12 less 6 shifts the
            // channel by -6 to 6, and the clamp prevents wrapping.
            for (int ch = 0; ch < 3; ++ch, r >>= 16)
                p[ch] = uint8_t(std::clamp(int(p[ch]) + int(r % 65536 % unsigned(spread)) - NoiseSpread, 0, 255));
        }
    }
}

} // namespace

// Strips must be above zero, as the height is divided by it.
TBitmap MakeSampleChart(const TSampleSettings& settings)
{
    TBitmap bitmap(settings.Width, settings.Height, TPixelFormat::pf24bit, true);
    TPaper paper(bitmap);
    paper.Fill(0, 0, settings.Width - 1, settings.Height - 1, Paper);
    // Pixels per millimetre: 3508 / 297 is about 11.81.
    const double mm = settings.Width / PaperWidthMm;
    DrawGrid(paper, mm);

    TSplitMix64 random(settings.Seed);
    const double pxPerSecond = PaperSpeed * mm;
    const std::vector<double> beats = BeatTimes(random, settings.Width / pxPerSecond);
    // The default height gives 620 pixels a strip. The limit below is then 0.38 * 620 / 1.1, about
    // 214 pixels per mV, so the full 118 is used; with low strips the limit wins and the traces
    // shrink.
    const double strip = double(settings.Height) / settings.Strips;
    // Full size where the strip allows it; the traces of neighbouring strips
    // always stay apart.
    const double pxPerMv = std::min(PaperGain * mm, 0.38 * strip / PeakMillivolts);
    const int32_t pen = std::clamp(int32_t(std::lround(mm / 4)), 2, 3);
    const int32_t cell = std::max(1, int32_t(std::lround(mm * 0.6)));
    for (int32_t i = 0; i < settings.Strips; ++i) {
        // After twelve strips the leads begin again.
        const TLead& lead = Leads[size_t(i) % Leads.size()];
        const double centre = (i + 0.5) * strip;
        // The label starts 2 mm after the pulse, near the top of the strip. Its cell is held to a
        // twentieth of the strip, so five cells fill at most a quarter of the height, except where
        // the one-pixel minimum applies.
        DrawLabel(paper, int32_t(std::lround(CalibrationEnd * pxPerSecond + 2 * mm)),
            int32_t(std::lround(centre - 0.45 * strip)), std::min(cell, std::max(1, int32_t(strip / 20))), lead.Name);
        DrawTrace(paper, centre, pxPerMv, pxPerSecond, pen, beats, lead.Scale, 2 * std::numbers::pi * random.Unit());
    }
    // A generator of its own makes the noise independent of how many numbers the strips have
    // drawn: changing Strips leaves each pixel's shift the same.
    TSplitMix64 noise(settings.Seed ^ 0x5A17E5EEDull);
    AddNoise(bitmap, noise);
    return bitmap;
}

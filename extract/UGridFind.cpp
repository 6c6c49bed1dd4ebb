#include "UGridFind.h"

#include "UChartMaps.h"
#include "ULevelCounts.h"
#include "UVectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
// A square grid looks the same turned by a right angle: its turn is known
// within ±45° only, and a sheet may lie at any turn within that.
constexpr double MaxTurnDegrees = 45;
// A photo's slant changes the sheet's scale by at most this share between
// the picture's centre and its edge, and is taken when it makes the grid's
// lines this much more regular than none.
constexpr double MaxSlant = 0.25;
constexpr double MinSlantGain = 1.15;
// Seen off its axis, a sheet's upright lines turn apart from its level ones
// by up to this much.
constexpr double MaxShearDegrees = 10;
constexpr double CoarseLeanStep = 0.4;

// A printed pixel of the map, relative to the map's centre.
struct TDot {
    float X, Y, W;
};

// The most printed pixels of the map, at most about `most` of them, relative
// to the map's centre: the strongest lines decide the sharpness, and fewer
// dots make every tried turn cheaper.
std::vector<TDot> PrintedDots(const TPlane& printed, uint8_t least, size_t most)
{
    TLevelCounts levels;
    levels.Add(printed.Pixels.data(), printed.Pixels.size());
    const std::array<size_t, 256> hist = levels.Counts();
    int threshold = 255;
    for (size_t count = hist[255]; threshold > least && count + hist[size_t(threshold - 1)] <= most;)
        count += hist[size_t(--threshold)];
    std::vector<TDot> dots;
    const float cx = printed.Width / 2.f, cy = printed.Height / 2.f;
    for (int y = 0; y < printed.Height; ++y) {
        const uint8_t* row = printed.Row(y);
        for (int x = 0; x < printed.Width; ++x)
            if (row[x] >= threshold)
                dots.push_back({x - cx, y - cy, float(row[x])});
    }
    return dots;
}

// Turns whose sharpness is found in one walk over the dots: each turn's
// bins fill in the same order as alone, and the turns' additions overlap
// instead of waiting on each other.
constexpr int TurnsAtOnce = 4;

// How sharply the printed dots gather on lines of the straightened sheet:
// the sum of squares of both line profiles, which peaks when the lines of
// the grid (and the baselines, and the text) fall into single bins. For
// `count` (at most TurnsAtOnce) turns, into `out`. `levelOnly`: of the
// level lines' profile alone.
void Sharpness(const std::vector<TDot>& dots, const double* degrees, int count, double halfDiagonal,
               std::vector<double>& bins, double* out, bool levelOnly)
{
    const int half = int(std::ceil(halfDiagonal)) + 2;
    const size_t perTurn = size_t(4 * half);
    bins.assign(perTurn * size_t(count), 0.0);
    double c[TurnsAtOnce], s[TurnsAtOnce];
    double* across[TurnsAtOnce];
    double* down[TurnsAtOnce];
    for (int k = 0; k < count; ++k) {
        const double a = degrees[k] * Pi / 180;
        c[k] = std::cos(a);
        s[k] = std::sin(a);
        across[k] = bins.data() + size_t(k) * perTurn;
        down[k] = across[k] + 2 * half;
    }
    // Each dot shares its weight between the two nearest bins, so that the
    // sharpness changes smoothly with the turn and has one clear top.
    for (const TDot& d : dots)
        for (int k = 0; k < count; ++k) {
            const double u = d.X * c[k] - d.Y * s[k] + half, v = d.X * s[k] + d.Y * c[k] + half;
            const int iu = int(u), iv = int(v);
            const double fu = u - iu, fv = v - iv;
            across[k][iu] += d.W * (1 - fu);
            across[k][iu + 1] += d.W * fu;
            down[k][iv] += d.W * (1 - fv);
            down[k][iv + 1] += d.W * fv;
        }
    for (int k = 0; k < count; ++k) {
        double sum = 0;
        for (size_t i = levelOnly ? size_t(2 * half) : 0; i < perTurn; ++i)
            sum += across[k][i] * across[k][i];
        out[k] = sum;
    }
}

// Where a sampled score peaks, in samples: the first highest sample, moved
// to the top of the parabola through it and its neighbours (by at most half
// a sample) where it has both.
double PeakOf(const std::vector<double>& score)
{
    const int last = int(score.size()) - 1;
    int best = 0;
    for (int i = 0; i <= last; ++i)
        if (score[size_t(i)] > score[size_t(best)])
            best = i;
    double offset = 0;
    if (best > 0 && best < last) {
        const double l = score[size_t(best - 1)], m = score[size_t(best)], r = score[size_t(best + 1)];
        const double den = l - 2 * m + r;
        if (den < 0)
            offset = std::clamp(0.5 * (l - r) / den, -0.5, 0.5);
    }
    return best + offset;
}

double BestTurnNear(const std::vector<TDot>& dots, double centre, double range, double step, double halfDiagonal,
                    bool levelOnly)
{
    std::vector<double> bins;
    const int n = int(std::lround(range / step));
    std::vector<double> score(static_cast<size_t>(2 * n + 1));
    for (int i = -n; i <= n; i += TurnsAtOnce) {
        const int count = std::min(TurnsAtOnce, n - i + 1);
        double degrees[TurnsAtOnce];
        for (int k = 0; k < count; ++k)
            degrees[k] = centre + (i + k) * step;
        Sharpness(dots, degrees, count, halfDiagonal, bins, score.data() + (i + n), levelOnly);
    }
    return centre + (PeakOf(score) - n) * step;
}

// How sharply the dots gather on the upright lines of a sheet seen under
// slant (p, q) with those lines turned by `degrees`: the sum of squares of
// their profile over a pixel's bins, in `bins` reaching `reach` pixels
// each way from the centre.
double UprightSharpness(const std::vector<TDot>& dots, double p, double q, double degrees, double reach,
                        std::vector<double>& bins)
{
    constexpr int PerPixel = 4;
    const double c = std::cos(degrees * Pi / 180), s = std::sin(degrees * Pi / 180);
    bins.assign(size_t(2 * reach * PerPixel) + 2, 0.0);
    for (const TDot& d : dots) {
        const double w = 1 + p * d.X + q * d.Y;
        if (w < 0.5)
            continue;
        const double b = ((d.X * c - d.Y * s) / w + reach) * PerPixel;
        if (b >= 0 && b < double(bins.size()))
            bins[size_t(b)] += d.W;
    }
    double sum = 0, window = 0;
    for (size_t i = 0; i < bins.size(); ++i) {
        window += bins[i];
        if (i >= PerPixel)
            window -= bins[i - PerPixel];
        sum += window * window;
    }
    return sum;
}

// What of the map stands out from both its sides a pixel off along its
// row: upright lines and strokes, not the inside nor the edge of a printed
// area (a dark table beyond the sheet, whose edges lean as they will).
TPlane UprightRidges(const TPlane& plane)
{
    TPlane out(plane.Width, plane.Height);
    for (int y = 0; y < plane.Height; ++y) {
        const uint8_t* in = plane.Row(y);
        uint8_t* row = out.Row(y);
        for (int x = 1; x + 1 < plane.Width; ++x)
            row[x] = uint8_t(std::max(0, int(in[x]) - std::max(int(in[x - 1]), int(in[x + 1]))));
    }
    return out;
}

// The map without the inside of printed areas (a dark table beyond the
// sheet): a pixel as printed as every other within `reach` along its row
// and its column is left out. Lines, strokes and text stay (a grid's lines
// lie closer than that with paper between), and the area's edge stays as
// one line, instead of the area taking the place of every line among the
// most printed pixels.
TPlane WithoutAreas(const TPlane& plane, int reach)
{
    constexpr int Solid = 128;
    TPlane out = plane;
    for (int y = reach; y + reach < plane.Height; ++y) {
        const uint8_t* in = plane.Row(y);
        uint8_t* row = out.Row(y);
        for (int x = reach; x + reach < plane.Width; ++x) {
            if (in[x] < Solid)
                continue;
            bool solid = true;
            for (int d = -reach; d <= reach && solid; ++d)
                solid = in[x + d] >= Solid && plane.At(x, y + d) >= Solid;
            if (solid)
                row[x] = 0;
        }
    }
    return out;
}

// The map reduced by `factor` along each axis, each pixel the mean of its block.
TPlane Reduce(const TPlane& plane, int factor)
{
    TPlane out(plane.Width / factor, plane.Height / factor);
    std::vector<uint32_t> sums(static_cast<size_t>(out.Width));
    for (int y = 0; y < out.Height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < factor; ++dy) {
            const uint8_t* row = plane.Row(y * factor + dy);
            for (int x = 0; x < out.Width; ++x)
                for (int dx = 0; dx < factor; ++dx)
                    sums[size_t(x)] += row[x * factor + dx];
        }
        uint8_t* o = out.Row(y);
        const uint32_t area = uint32_t(factor * factor);
        for (int x = 0; x < out.Width; ++x)
            o[x] = uint8_t(sums[size_t(x)] / area);
    }
    return out;
}

// Frequencies whose sums are taken in one walk over the profile, for their
// chains of multiplications to overlap.
constexpr int FrequenciesAtOnce = 4;

// The profile's Fourier sums at `count` (at most FrequenciesAtOnce)
// frequencies, into `out`.
void Fourier(const std::vector<double>& p, const double* frequencies, int count, std::complex<double>* out)
{
    // A rotating phasor, renormalised now and then against drift.
    std::complex<double> turn[FrequenciesAtOnce], phasor[FrequenciesAtOnce], sum[FrequenciesAtOnce];
    for (int k = 0; k < count; ++k) {
        turn[k] = std::polar(1.0, -2 * Pi * frequencies[k]);
        phasor[k] = 1;
        sum[k] = 0;
    }
    for (size_t i = 0; i < p.size(); ++i) {
        const bool renormalise = (i & 1023) == 1023;
        for (int k = 0; k < count; ++k) {
            sum[k] += p[i] * phasor[k];
            phasor[k] *= turn[k];
            if (renormalise)
                phasor[k] /= std::abs(phasor[k]);
        }
    }
    std::copy_n(sum, count, out);
}

std::complex<double> Fourier(const std::vector<double>& p, double frequency)
{
    std::complex<double> sum;
    Fourier(p, &frequency, 1, &sum);
    return sum;
}

double Power(const std::vector<double>& p, double frequency) { return std::norm(Fourier(p, frequency)); }

// The power at each of `frequencies`, a few at a time.
std::vector<double> Powers(const std::vector<double>& p, const std::vector<double>& frequencies)
{
    std::vector<double> powers(frequencies.size());
    std::complex<double> sums[FrequenciesAtOnce];
    for (size_t i = 0; i < frequencies.size(); i += FrequenciesAtOnce) {
        const int count = int(std::min<size_t>(FrequenciesAtOnce, frequencies.size() - i));
        Fourier(p, frequencies.data() + i, count, sums);
        for (int k = 0; k < count; ++k)
            powers[i + size_t(k)] = std::norm(sums[k]);
    }
    return powers;
}

// The period within `reach` (a share) of `period` (bins) whose frequency
// holds most power, to a small fraction of a percent: a profile across the
// sheet holds hundreds of lines, so the peak is narrow. `n` steps each way.
double RefinePeriod(const std::vector<double>& p, double period, double reach = 0.02, int n = 20)
{
    double best = period;
    for (double range : {reach, reach / 10}) {
        const double step = range / n;
        std::vector<double> frequencies(size_t(2 * n + 1));
        for (int i = -n; i <= n; ++i)
            frequencies[size_t(i + n)] = 1 / (best * (1 + i * step));
        best *= 1 + (PeakOf(Powers(p, frequencies)) - n) * step;
    }
    return best;
}

// How much darker than the paper's light each pixel of a row is.
VECTOR_CLONES void PrintedRow(const uint8_t* in, const float* light, int width, uint8_t* out)
{
    for (int x = 0; x < width; ++x) {
        const float v = 255.f * (1.f - in[x] / light[x]);
        out[x] = uint8_t(std::min(std::max(v, 0.f), 255.f));
    }
}

// Rows walked together by the line profile, each into a profile of its own.
constexpr int ProfileLanes = 4;

// Rows whose position along the profile moves by less than a bin a pixel:
// each row's run of pixels in one bin is summed in a register.
void ProfileRuns(const uint8_t* const* row, double* t, double step, int width, double* const* lane)
{
    int64_t bin[ProfileLanes];
    uint32_t run[ProfileLanes] = {};
    for (int k = 0; k < ProfileLanes; ++k)
        bin[k] = int64_t(t[k]);
    for (int x = 0; x < width; ++x)
        for (int k = 0; k < ProfileLanes; ++k) {
            const int64_t b = int64_t(t[k]);
            if (b != bin[k]) {
                lane[k][bin[k]] += run[k];
                run[k] = 0;
                bin[k] = b;
            }
            run[k] += row[k][x];
            t[k] += step;
        }
    for (int k = 0; k < ProfileLanes; ++k)
        lane[k][bin[k]] += run[k];
}

} // namespace

TPlane PrintedMap(const TPlane& minChannel, const TPaperLight& lightMin, int scale)
{
    TPlane printed(minChannel.Width, minChannel.Height);
    std::vector<float> light(static_cast<size_t>(minChannel.Width));
    for (int y = 0; y < minChannel.Height; ++y) {
        lightMin.Row((y + 0.5) * scale, minChannel.Width, scale, light.data());
        PrintedRow(minChannel.Row(y), light.data(), minChannel.Width, printed.Row(y));
    }
    return printed;
}

namespace {

// Dots of `map` measured from the whole pixel at (or just before) its
// centre: unturned, every dot then falls on one bin of the profiles,
// whatever the map's size. An odd width put them all between two bins, and
// a slight turn that spread them out gathered them more sharply.
void OnWholePixels(std::vector<TDot>& dots, const TPlane& map)
{
    const float dx = map.Width / 2.f - float(map.Width / 2), dy = map.Height / 2.f - float(map.Height / 2);
    for (TDot& d : dots) {
        d.X += dx;
        d.Y += dy;
    }
}

double TurnOf(const TPlane& printed, bool levelOnly)
{
    if (printed.Width < 16 || printed.Height < 16)
        return 0;
    // First over all turns on a much reduced map: there the peaks of the
    // sharpness are wide enough for coarse steps, and the fine grid, whose
    // crossings also line up along slopes of 1:5, is blurred away, leaving
    // the baselines, the text lines and the large squares.
    const TPlane small = Reduce(printed, 8);
    std::vector<TDot> dots = PrintedDots(small, 16, 6000);
    if (dots.size() < 50)
        return 0;
    OnWholePixels(dots, small);
    double turn = BestTurnNear(dots, 0, MaxTurnDegrees, 0.4, std::hypot(small.Width, small.Height) / 2, levelOnly);
    const TPlane half = Reduce(printed, 2);
    dots = PrintedDots(half, 24, 25000);
    OnWholePixels(dots, half);
    const double halfDiagonal = std::hypot(half.Width, half.Height) / 2;
    turn = BestTurnNear(dots, turn, 0.5, 0.1, halfDiagonal, levelOnly);
    turn = BestTurnNear(dots, turn, 0.1, 0.02, halfDiagonal, levelOnly);
    return std::clamp(turn, -MaxTurnDegrees, MaxTurnDegrees);
}

} // namespace

double FindTurn(const TPlane& printed) { return TurnOf(printed, false); }

double FindLevelTurn(const TPlane& printed) { return TurnOf(printed, true); }

TProfile LineProfile(const TPlane& printed, double degrees, bool across, const TPerspective& perspective)
{
    TProfile profile;
    const int q = profile.BinsPerPixel;
    const double a = degrees * Pi / 180, c = std::cos(a), s = std::sin(a);
    const double cx = printed.Width / 2.0, cy = printed.Height / 2.0;
    const double half = std::hypot(printed.Width, printed.Height) / 2 + 2;
    profile.Values.assign(size_t(2 * half * q) + 2, 0.0);
    // The bins only ever hold whole numbers, far below where a double loses
    // one, so the sums come out the same in any order: rows are walked four
    // at a time, each into a profile of its own (a row's position along the
    // profile is a chain of additions, and four chains overlap), and the
    // four are added up at the end.
    double* values = profile.Values.data();
    if (perspective.Flat()) {
        // Along a row the profile position grows by a fixed step.
        const double step = (across ? c : s) * q;
        const size_t size = profile.Values.size();
        std::vector<double> lanes(ProfileLanes * size, 0.0);
        double* lane[ProfileLanes];
        for (int k = 0; k < ProfileLanes; ++k)
            lane[k] = lanes.data() + size_t(k) * size;
        auto start = [&](int y) {
            const double dy = y + 0.5 - cy, dx = 0.5 - cx;
            return ((across ? dx * c - dy * s : dx * s + dy * c) + half) * q + 0.5;
        };
        // Where the position moves by less than a bin a pixel, neighbours
        // often share a bin (always, along the level lines of a sheet hardly
        // turned): their sum is kept in a register and added once.
        const bool runs = std::abs(step) < 1;
        int y = 0;
        for (; y + ProfileLanes <= printed.Height; y += ProfileLanes) {
            const uint8_t* row[ProfileLanes];
            double t[ProfileLanes];
            for (int k = 0; k < ProfileLanes; ++k) {
                row[k] = printed.Row(y + k);
                t[k] = start(y + k);
            }
            if (runs)
                ProfileRuns(row, t, step, printed.Width, lane);
            else
                for (int x = 0; x < printed.Width; ++x)
                    for (int k = 0; k < ProfileLanes; ++k) {
                        lane[k][int64_t(t[k])] += row[k][x];
                        t[k] += step;
                    }
        }
        for (; y < printed.Height; ++y) {
            const uint8_t* row = printed.Row(y);
            double t = start(y);
            for (int x = 0; x < printed.Width; ++x, t += step)
                lane[0][int64_t(t)] += row[x];
        }
        for (size_t i = 0; i < size; ++i)
            values[i] = lane[0][i] + lane[1][i] + lane[2][i] + lane[3][i];
    } else {
        const double limit = double(profile.Values.size() - 1);
        for (int y = 0; y < printed.Height; ++y) {
            const uint8_t* row = printed.Row(y);
            const double dy = y + 0.5 - cy;
            int64_t bin = -1;
            uint32_t run = 0;
            for (int x = 0; x < printed.Width; ++x) {
                const double dx = x + 0.5 - cx, w = 1 + perspective.P * dx + perspective.Q * dy;
                const double t = ((across ? dx * c - dy * s : dx * s + dy * c) / w + half) * q + 0.5;
                const int64_t b = int64_t(std::clamp(t, 0.0, limit));
                if (b != bin) {
                    if (bin >= 0)
                        values[bin] += run;
                    run = 0;
                    bin = b;
                }
                run += row[x];
            }
            if (bin >= 0)
                values[bin] += run;
        }
    }
    // Only where the sheet lies: the ends of the profile are empty canvas.
    auto first = std::find_if(profile.Values.begin(), profile.Values.end(), [](double v) { return v > 0; });
    auto last = std::find_if(profile.Values.rbegin(), profile.Values.rend(), [](double v) { return v > 0; }).base();
    if (first >= last) {
        profile.Values.clear();
        return profile;
    }
    profile.Origin = double(first - profile.Values.begin()) / q - half;
    std::vector<double> kept(first, last);
    double mean = 0;
    for (double v : kept)
        mean += v;
    mean /= double(kept.size());
    for (double& v : kept)
        v -= mean;
    profile.Values.swap(kept);
    return profile;
}

TGridPitch FindPitch(const TProfile& profile, double sheetSpan)
{
    TGridPitch pitch;
    const int q = profile.BinsPerPixel;
    // The profile softened over a map pixel (grid lines one pixel wide land
    // on whole pixels, so their period in bins is rarely whole), with what is
    // broader than a grid line taken away: the lines' pattern is what repeats.
    std::vector<double> p;
    const int n = int(profile.Values.size());
    if (n < 64 * q)
        return pitch;
    {
        std::vector<double> prefix(size_t(n) + 1, 0.0);
        for (int i = 0; i < n; ++i)
            prefix[size_t(i) + 1] = prefix[size_t(i)] + profile.Values[size_t(i)];
        auto mean = [&](int i, int r) {
            const int a = std::max(0, i - r), b = std::min(n, i + r + 1);
            return (prefix[size_t(b)] - prefix[size_t(a)]) / (b - a);
        };
        // Two boxes of one map pixel make a triangle that evens out where
        // whole pixels put the weight; the wide box is the local level.
        std::vector<double> box(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            box[size_t(i)] = mean(i, q / 2);
        p.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const int a = std::max(0, i - q / 2), b = std::min(n - 1, i + q / 2);
            double t = 0;
            for (int k = a; k <= b; ++k)
                t += box[size_t(k)];
            p[size_t(i)] = t / (b - a + 1) - mean(i, 3 * q);
        }
    }
    // The autocorrelation: a shift by the pattern's period lays every line on
    // a line; a shift by a fraction of it lays lines on paper, so fractions
    // never pass for the period (as aliased harmonics could).
    const int longest = n / 6;
    std::vector<double> r(static_cast<size_t>(longest) + 2, 0.0);
    double zero = 0;
    for (int i = 0; i < n; ++i)
        zero += p[size_t(i)] * p[size_t(i)];
    if (zero <= 0)
        return pitch;
    // Four shifts at a time, each summed in its own order as alone: the
    // four chains of additions overlap instead of waiting on each other.
    const double* pv = p.data();
    int t = 1;
    for (; t + 3 <= longest + 1; t += 4) {
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        int i = 0;
        for (; i + t + 3 < n; ++i) {
            const double v = pv[i];
            s0 += v * pv[i + t];
            s1 += v * pv[i + t + 1];
            s2 += v * pv[i + t + 2];
            s3 += v * pv[i + t + 3];
        }
        for (int k = i; k + t + 2 < n; ++k)
            s2 += pv[k] * pv[k + t + 2];
        for (int k = i; k + t + 1 < n; ++k)
            s1 += pv[k] * pv[k + t + 1];
        for (int k = i; k + t < n; ++k)
            s0 += pv[k] * pv[k + t];
        const double sums[] = {s0, s1, s2, s3};
        for (int k = 0; k < 4; ++k)
            r[size_t(t + k)] = sums[k] / zero * n / (n - (t + k));
    }
    for (; t <= longest + 1; ++t) {
        double sum = 0;
        for (int i = 0; i + t < n; ++i)
            sum += pv[i] * pv[i + t];
        r[size_t(t)] = sum / zero * n / (n - t);
    }
    // The period is the shift whose every multiple lays lines on lines: the
    // mean of r over its first multiples. A lone high peak (two families of
    // lines meeting by chance, or pixels beating with a fine grid) has
    // multiples that fall between lines.
    auto at = [&](double t) {
        const int i = int(t);
        const double f = t - i;
        return r[size_t(i)] * (1 - f) + r[size_t(i) + 1] * f;
    };
    auto comb = [&](double t) {
        const int k = std::min(8, int(longest / t));
        double sum = 0;
        for (int j = 1; j <= k; ++j)
            sum += at(j * t);
        return sum / k;
    };
    // The pattern's period: of the best shift and its whole fractions, the
    // smallest that still lays lines on lines as well (every multiple of a
    // period is one too, and may even score a little higher).
    double bestComb = 0, bestShift = 0;
    const double first = 2.0 * q, lastPeriod = longest / 3.0;
    for (double t = first; t <= lastPeriod; t += 0.25) {
        const double c = comb(t);
        if (c > bestComb) {
            bestComb = c;
            bestShift = t;
        }
    }
    if (bestComb < 0.15)
        return pitch;
    auto bestNear = [&](double t, double& value) {
        double bt = t;
        value = comb(t);
        for (double d = -1; d <= 1; d += 0.25)
            if (t + d >= first && comb(t + d) > value) {
                value = comb(t + d);
                bt = t + d;
            }
        return bt;
    };
    double periodBins = bestShift;
    for (int k = 16; k >= 2; --k) {
        if (bestShift / k < first)
            continue;
        double value = 0;
        const double t = bestNear(bestShift / k, value);
        if (value >= 0.85 * bestComb) {
            periodBins = t;
            break;
        }
    }
    const double period = periodBins;
    // The value of r near a fractional shift, at the best bin within a
    // quarter of a map pixel.
    auto near = [&](double t) {
        const int c = int(std::lround(t));
        double best = -1;
        for (int d = -q / 4; d <= q / 4; ++d)
            if (c + d >= 1 && c + d <= longest + 1)
                best = std::max(best, r[size_t(c + d)]);
        return best;
    };
    pitch.Found = true;
    double small = period;
    const bool fifthsShow = period / 5.0 >= 1.5 * q && near(period / 5.0) > 0.2 * at(period) &&
                            near(period / 5.0) > near(period / 10.0) + 0.1 && near(2 * period / 5.0) > near(period / 10.0) + 0.1;
    if (fifthsShow) {
        small = period / 5.0;
        pitch.FiveFold = true;
    } else if (sheetSpan * q / period < 60) {
        // Lines of one kind only: fewer than sixty of them across the sheet
        // are five millimetres apart (no sheet is that small in millimetres).
        small = period / 5.0;
    }
    // The exact pitch from the full-resolution profile: the small lines, or
    // failing them the large ones, hundreds across the sheet.
    const double strongest = pitch.FiveFold || small == period ? small : period;
    const double refined = RefinePeriod(profile.Values, strongest) / q;
    pitch.SmallPitch = strongest == small ? refined : refined / 5;
    pitch.LinePeriod = refined;
    return pitch;
}

double PeriodNear(const TProfile& profile, double period, double reach)
{
    if (profile.Values.empty() || period <= 0)
        return 0;
    // Steps of a sixth of the reach: the peak of a half sheet's lines is
    // wider than that, and the second pass settles it.
    return RefinePeriod(profile.Values, period * profile.BinsPerPixel, reach, 6) / profile.BinsPerPixel;
}

std::vector<double> LinePositions(const TProfile& profile, double period)
{
    std::vector<double> lines;
    const double q = profile.BinsPerPixel;
    const double bins = period * q;
    if (profile.Values.empty() || bins <= 0)
        return lines;
    const std::complex<double> f = Fourier(profile.Values, 1 / bins);
    double first = -std::arg(f) / (2 * Pi) * bins;
    while (first < 0)
        first += bins;
    for (double i = first; i < double(profile.Values.size()); i += bins)
        lines.push_back(profile.Origin + i / q);
    return lines;
}

TPerspective FindPerspective(const TPlane& printed, double& degrees, double& shear, double periodAcross,
                             double periodDown, const TPerspective& near)
{
    TPerspective flat;
    if (printed.Width < 64 || printed.Height < 64 || periodAcross <= 0 || periodDown <= 0)
        return flat;
    // On the map halved: lines a few pixels apart still show, and the dots
    // of a whole sheet cost little to lay out again for every slant tried.
    const TPlane half = WithoutAreas(Reduce(printed, 2), 3);
    const std::vector<TDot> dots = PrintedDots(half, 8, 25000);
    if (dots.size() < 500)
        return flat;
    // The level lines' turn (c, s) and the upright ones' (cu, su).
    double c = 0, s = 0, cu = 0, su = 0;
    auto turnTo = [&](double turn, double lean) {
        c = std::cos(turn * Pi / 180);
        s = std::sin(turn * Pi / 180);
        cu = std::cos((turn + lean) * Pi / 180);
        su = std::sin((turn + lean) * Pi / 180);
    };
    turnTo(degrees, 0);
    const int q = 4; // bins per pixel of the halved map
    const double reach = std::hypot(half.Width, half.Height) / 2 * 1.5 + 2;
    std::vector<double> across(size_t(2 * reach * q) + 2), down(across.size());
    // How regularly the dots fall on lines `period` apart, at the best of
    // some scales near it: the slant also changes the pitch at the centre.
    size_t low = 0, high = 0; // the bins the dots reach
    auto regularity = [&](const std::vector<double>& profile, double period, double from, double to, double step) {
        const std::vector<double> used(profile.begin() + std::ptrdiff_t(low), profile.begin() + std::ptrdiff_t(high));
        double best = 0;
        for (double k = from; k <= to + 1e-9; k += step)
            best = std::max(best, Power(used, 1 / (period * k * q)));
        return best;
    };
    auto layOut = [&](double p, double r) {
        std::fill(across.begin(), across.end(), 0.0);
        std::fill(down.begin(), down.end(), 0.0);
        low = across.size();
        high = 0;
        for (const TDot& d : dots) {
            const double w = 1 + p * d.X + r * d.Y;
            if (w < 0.5)
                continue;
            const double u = (d.X * cu - d.Y * su) / w, v = (d.X * s + d.Y * c) / w;
            const double bu = (u + reach) * q, bv = (v + reach) * q;
            if (bu < 0 || bv < 0 || bu >= double(across.size()) || bv >= double(down.size()))
                continue;
            across[size_t(bu)] += d.W;
            down[size_t(bv)] += d.W;
            low = std::min({low, size_t(bu), size_t(bv)});
            high = std::max({high, size_t(bu) + 1, size_t(bv) + 1});
        }
    };
    auto score = [&](double p, double r, double from, double to, double step) {
        layOut(p, r);
        if (high <= low)
            return 0.0;
        return regularity(across, periodAcross / 2, from, to, step) + regularity(down, periodDown / 2, from, to, step);
    };
    // How sharply the dots gather on lines, as FindTurn judges a turn: the
    // sum of squares of the profiles over a pixel's bins; of the level
    // lines' alone for the turn, since a trace's upright strokes (a QRS)
    // are not all upright where the grid's lines, the baselines and the
    // text lines all lie level.
    enum class TLines { Level, Upright, Both };
    auto sharpness = [&](double p, double r, TLines lines) {
        layOut(p, r);
        double sum = 0;
        for (const std::vector<double>* profile : {&across, &down}) {
            if ((lines == TLines::Level && profile == &across) || (lines == TLines::Upright && profile == &down))
                continue;
            double window = 0;
            for (size_t i = low; i < high; ++i) {
                window += (*profile)[i];
                if (i >= low + q)
                    window -= (*profile)[i - q];
                sum += window * window;
            }
        }
        return sum;
    };
    // Slants that change the scale by up to a quarter between the centre
    // and the sheet's edge, first coarsely, then about the best.
    const double edge = std::max(half.Width, half.Height) / 2.0;
    const double coarse = MaxSlant / edge / 4;
    const double none = score(0, 0, 0.94, 1.06, 0.02);
    double bestP = 0, bestQ = 0, best = none;
    // The slants `step` apart on a square `steps` out from the best so far,
    // whose value `top` is; a slant moves the best only by beating it.
    auto searchAround = [&](int steps, double step, double& top, auto value) {
        const double centreP = bestP, centreQ = bestQ;
        for (int i = -steps; i <= steps; ++i)
            for (int j = -steps; j <= steps; ++j) {
                if (!i && !j)
                    continue;
                if (const double v = value(centreP + i * step, centreQ + j * step); v > top) {
                    top = v;
                    bestP = centreP + i * step;
                    bestQ = centreQ + j * step;
                }
            }
    };
    if (near.Flat()) {
        searchAround(4, coarse, best, [&](double p, double r) { return score(p, r, 0.94, 1.06, 0.02); });
    } else {
        // The guess is on the full map; the dots are on the halved one.
        bestP = near.P * 2;
        bestQ = near.Q * 2;
        best = score(bestP, bestQ, 0.94, 1.06, 0.02);
    }
    // The upright lines' own turn, first over all it may be on a much
    // reduced map (as FindTurn does for both families: there the peak is
    // wide enough for coarse steps, and a dotted or fine grid, whose dots
    // line up along many slopes, is blurred away), then finer below.
    {
        const TPlane small = UprightRidges(Reduce(printed, 8));
        const std::vector<TDot> coarseDots = PrintedDots(small, 16, 6000);
        const double smallReach = std::hypot(small.Width, small.Height) / 2 * 1.5 + 2;
        // The slant is per pixel of the halved map, four of which make one of the reduced one.
        const double smallP = bestP * 4, smallQ = bestQ * 4;
        std::vector<double> bins;
        double sharpest = -1;
        const int steps = int(std::lround(MaxShearDegrees / CoarseLeanStep));
        for (int i = -steps; i <= steps; ++i) {
            const double lean = i * CoarseLeanStep;
            if (const double v = UprightSharpness(coarseDots, smallP, smallQ, degrees + lean, smallReach, bins);
                v > sharpest) {
                sharpest = v;
                shear = lean;
            }
        }
        turnTo(degrees, shear);
        best = score(bestP, bestQ, 0.94, 1.06, 0.02);
    }
    // Under a slant the lines lean more the further out they lie, and the
    // turn that lined up all of them best before is not the sheet's: it is
    // sought again with each finer slant, the level lines' by their own
    // sharpness, then the upright ones' by theirs (seen off its axis, a
    // sheet's squares lean, and the two families turn apart).
    double bestTurn = degrees, bestShear = shear;
    const double turnRanges[] = {0.5, 0.1, 0.02};
    int level = 0;
    // The best of the angles `range` about `centre` (of the turn or the shear).
    auto refine = [&](double& angle, double range, TLines lines, auto turnWith) {
        const double centre = angle;
        turnWith(centre);
        double sharpest = sharpness(bestP, bestQ, lines);
        for (int k = -5; k <= 5; ++k) {
            if (k == 0)
                continue;
            turnWith(centre + k * range / 5);
            if (const double v = sharpness(bestP, bestQ, lines); v > sharpest) {
                sharpest = v;
                angle = centre + k * range / 5;
            }
        }
    };
    for (const double step : {coarse / 3, coarse / 9, coarse / 27}) {
        searchAround(2, step, best, [&](double p, double r) { return score(p, r, 0.94, 1.06, 0.01); });
        const double range = turnRanges[level++];
        refine(bestTurn, range, TLines::Level, [&](double turn) { turnTo(turn, bestShear); });
        refine(bestShear, range, TLines::Upright, [&](double lean) { turnTo(bestTurn, lean); });
        turnTo(bestTurn, bestShear);
        best = score(bestP, bestQ, 0.94, 1.06, 0.01);
    }
    // The regularity of the lines' spacing finds the slant; how sharply
    // they gather, which a converging family shows in every line at once,
    // settles it.
    {
        double sharpest = sharpness(bestP, bestQ, TLines::Both);
        for (const double step : {coarse / 27, coarse / 81})
            searchAround(2, step, sharpest, [&](double p, double r) { return sharpness(p, r, TLines::Both); });
        best = score(bestP, bestQ, 0.94, 1.06, 0.01);
    }
    // A slant must lay the lines clearly better than none: on a scan the
    // best slant is none, or one that wins by chance by a hair.
    if (best < MinSlantGain * none || (bestP == 0 && bestQ == 0))
        return flat;
    degrees = bestTurn;
    shear = bestShear;
    return {bestP / 2, bestQ / 2};
}

#include "UGridTiles.h"

#include "UMedian.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A quarter of the picture each way: within a tile a strong slant changes
// the scale by a few per cent only, and a tile still holds dozens of lines.
constexpr int TilesPerSide = 4;
// The slants tried change the scale by up to this share between the
// picture's centre and its edge.
constexpr double MaxSlant = 0.35;
constexpr int SlantSteps = 20; // each side of none
// A tile's period this far off what the slant gives it shows something
// else (text, a trace's baseline) and is left out.
constexpr double OutlierShare = 0.03;
// A scan's halves keep the grid's period within a few hundredths of a per
// cent; a photo's differ by this much at the slightest slant.
constexpr double HalvesAgreement = 0.006;
// How far from the whole picture's period each half's is sought: a half
// further off is off by this much at least, enough to tell.
constexpr double HalvesReach = 0.03;
// Fewer tiles of a family than this tell no slant.
constexpr int MinTiles = 6;
// The slant also leans a family's lines, the more the further out the
// tile: by up to this much beside the sheet's turn, sought in coarse and
// then fine steps.
constexpr double MaxLeanDegrees = 15;
constexpr double LeanSteps[] = {3, 1, 0.25};
constexpr double Pi = std::numbers::pi;

struct TTile {
    double X = 0; // centre, map pixels from the map's centre
    double Y = 0;
    double Across = 0; // line periods in map pixels; 0 not found
    double Down = 0;
    double LeanDown = 0; // degrees the level lines lean beside the sheet's turn
};

TPlane Crop(const TPlane& plane, int x0, int y0, int width, int height)
{
    TPlane out(width, height);
    for (int y = 0; y < height; ++y)
        std::copy_n(plane.Row(y0 + y) + x0, width, out.Row(y));
    return out;
}

// One family's periods brought to the same lines: where most tiles show
// the small squares best, a tile may show the large ones (five times
// apart), or the other way round. Periods that fit neither are dropped.
void ToCommonLines(std::vector<TTile>& tiles, double TTile::*period)
{
    std::vector<double> found;
    for (const TTile& t : tiles)
        if (t.*period > 0)
            found.push_back(t.*period);
    if (found.empty())
        return;
    const double middle = MedianInPlace(found);
    for (TTile& t : tiles) {
        double& v = t.*period;
        if (v <= 0)
            continue;
        for (const double k : {1.0, 5.0, 0.2})
            if (std::abs(v / (k * middle) - 1) < 0.25) {
                v /= k;
                break;
            }
        if (std::abs(v / middle - 1) >= 0.25)
            v = 0;
    }
}

// How far the tiles' periods are from what slant (p, q) gives them: on a
// sheet seen so, a picture point d from the centre shows w² / (1 + q dy)
// picture pixels per sheet pixel along x and w² / (1 + p dx) along y,
// w = 1 + p dx + q dy. `across` and `down` become the periods at the
// centre (the mean log residual).
double Misfit(const std::vector<TTile>& tiles, double p, double q, double& across, double& down)
{
    double sums[2] = {0, 0};
    int counts[2] = {0, 0};
    std::vector<double> residual[2];
    for (const TTile& t : tiles) {
        const double w = 1 + p * t.X + q * t.Y;
        if (w < 0.5)
            return 1e30;
        const double model[2] = {w * w / (1 + q * t.Y), w * w / (1 + p * t.X)};
        const double period[2] = {t.Across, t.Down};
        for (int f = 0; f < 2; ++f)
            if (period[f] > 0) {
                residual[f].push_back(std::log(period[f] / model[f]));
                sums[f] += residual[f].back();
                ++counts[f];
            }
    }
    double misfit = 0;
    double means[2] = {0, 0};
    for (int f = 0; f < 2; ++f) {
        if (counts[f] == 0)
            continue;
        means[f] = sums[f] / counts[f];
        for (const double r : residual[f])
            misfit += (r - means[f]) * (r - means[f]);
    }
    across = std::exp(means[0]);
    down = std::exp(means[1]);
    return misfit;
}

// The slant that best explains the tiles, on a grid of slants and then
// finer about the best.
TSlantGuess FitSlant(const std::vector<TTile>& tiles, double halfWidth, double halfHeight)
{
    TSlantGuess guess;
    const double stepP = MaxSlant / halfWidth / SlantSteps, stepQ = MaxSlant / halfHeight / SlantSteps;
    double bestP = 0, bestQ = 0, across = 0, down = 0;
    double best = Misfit(tiles, 0, 0, across, down);
    for (int i = -SlantSteps; i <= SlantSteps; ++i)
        for (int j = -SlantSteps; j <= SlantSteps; ++j)
            if (const double m = Misfit(tiles, i * stepP, j * stepQ, across, down); m < best) {
                best = m;
                bestP = i * stepP;
                bestQ = j * stepQ;
            }
    for (const double share : {0.25, 0.0625}) {
        const double centreP = bestP, centreQ = bestQ;
        for (int i = -4; i <= 4; ++i)
            for (int j = -4; j <= 4; ++j) {
                const double p = centreP + i * share * stepP, q = centreQ + j * share * stepQ;
                if (const double m = Misfit(tiles, p, q, across, down); m < best) {
                    best = m;
                    bestP = p;
                    bestQ = q;
                }
            }
    }
    Misfit(tiles, bestP, bestQ, across, down);
    guess.Found = true;
    guess.PeriodAcross = across;
    guess.PeriodDown = down;
    guess.Perspective = {bestP, bestQ};
    return guess;
}

// How sharply a profile's lines stand out: the sum of squares of the
// profile over a map pixel's bins (its mean taken out), which peaks where
// the lines fall into single pixels. Summed over a pixel, since along an
// axis every pixel lands in one bin, which alone would make the axis the
// sharpest lean.
double Sharpness(const TProfile& profile)
{
    const size_t q = size_t(profile.BinsPerPixel);
    double sum = 0, window = 0;
    for (size_t i = 0; i < profile.Values.size(); ++i) {
        window += profile.Values[i];
        if (i >= q)
            window -= profile.Values[i - q];
        sum += window * window;
    }
    return sum;
}

// The period of one family's lines in a tile, taken along the lean at
// which they stand out most; 0 where none is found. In picture pixels
// along the sheet's axis (x for the vertical lines, y for the horizontal).
double TilePeriod(const TPlane& tile, double degrees, bool across, double& lean)
{
    auto sharpness = [&](double lean) { return Sharpness(LineProfile(tile, degrees + lean, across)); };
    double best = 0, bestValue = sharpness(0);
    double range = MaxLeanDegrees;
    for (const double step : LeanSteps) {
        const double centre = best;
        for (double lean = centre - range; lean <= centre + range + 1e-9; lean += step)
            if (const double v = sharpness(lean); lean != centre && v > bestValue) {
                bestValue = v;
                best = lean;
            }
        range = step;
    }
    const TProfile profile = LineProfile(tile, degrees + best, across);
    const TGridPitch pitch = FindPitch(profile, double(profile.Values.size()) / profile.BinsPerPixel);
    lean = best;
    // Leaning lines lie further apart along the axis than across themselves.
    return pitch.Found ? pitch.LinePeriod / std::cos(best * Pi / 180) : 0;
}

// The lean of a family's lines at the map's centre: a slant leans the
// lines more the further out the tile (by about P dy for the horizontal
// ones and Q dx for the vertical), so the leans found are fitted as
// a + b dx + c dy over the tiles where the family was found, and a is the
// lean where the slant leans nothing.
double CentreLean(const std::vector<TTile>& tiles, double TTile::*period, double TTile::*lean)
{
    // The normal equations of the least-squares fit, solved by Cramer's rule.
    double m[3][3] = {}, v[3] = {};
    for (const TTile& t : tiles) {
        if (t.*period <= 0)
            continue;
        const double f[3] = {1, t.X, t.Y};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                m[i][j] += f[i] * f[j];
            v[i] += f[i] * (t.*lean);
        }
    }
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    if (std::abs(d) < 1e-12)
        return 0;
    double a[3][3];
    for (int i = 0; i < 3; ++i) {
        a[i][0] = v[i];
        a[i][1] = m[i][1];
        a[i][2] = m[i][2];
    }
    return det(a) / d;
}

int Usable(const std::vector<TTile>& tiles, double TTile::*period)
{
    return int(std::count_if(tiles.begin(), tiles.end(), [&](const TTile& t) { return t.*period > 0; }));
}

} // namespace

TSlantGuess GuessSlant(const TPlane& printed, double degrees)
{
    TSlantGuess none;
    const int tileW = printed.Width / TilesPerSide, tileH = printed.Height / TilesPerSide;
    if (tileW < 64 || tileH < 64)
        return none;
    std::vector<TTile> tiles;
    for (int j = 0; j < TilesPerSide; ++j)
        for (int i = 0; i < TilesPerSide; ++i) {
            const TPlane tile = Crop(printed, i * tileW, j * tileH, tileW, tileH);
            TTile t;
            t.X = (i + 0.5) * tileW - printed.Width / 2.0;
            t.Y = (j + 0.5) * tileH - printed.Height / 2.0;
            // The upright lines' lean is left to the whole sheet's finer
            // search (FindPerspective): a dense grid's is too narrow a peak
            // for a tile's steps.
            double leanAcross = 0;
            t.Across = TilePeriod(tile, degrees, true, leanAcross);
            t.Down = TilePeriod(tile, degrees, false, t.LeanDown);
            tiles.push_back(t);
        }
    ToCommonLines(tiles, &TTile::Across);
    ToCommonLines(tiles, &TTile::Down);
    if (Usable(tiles, &TTile::Across) < MinTiles || Usable(tiles, &TTile::Down) < MinTiles)
        return none;
    const double halfWidth = printed.Width / 2.0, halfHeight = printed.Height / 2.0;
    TSlantGuess guess = FitSlant(tiles, halfWidth, halfHeight);
    // Once more without the tiles the slant leaves far off.
    const TPerspective& s = guess.Perspective;
    bool dropped = false;
    for (TTile& t : tiles) {
        const double w = 1 + s.P * t.X + s.Q * t.Y;
        if (t.Across > 0 && std::abs(std::log(t.Across / (guess.PeriodAcross * w * w / (1 + s.Q * t.Y)))) > OutlierShare)
            t.Across = 0, dropped = true;
        if (t.Down > 0 && std::abs(std::log(t.Down / (guess.PeriodDown * w * w / (1 + s.P * t.X)))) > OutlierShare)
            t.Down = 0, dropped = true;
    }
    if (dropped) {
        if (Usable(tiles, &TTile::Across) < MinTiles || Usable(tiles, &TTile::Down) < MinTiles)
            return none;
        guess = FitSlant(tiles, halfWidth, halfHeight);
    }
    guess.Degrees = degrees + CentreLean(tiles, &TTile::Down, &TTile::LeanDown);
    return guess;
}

bool PitchVaries(const TPlane& printed, double degrees, double periodAcross, double periodDown)
{
    const int w = printed.Width / 2, h = printed.Height / 2;
    if (w < 64 || h < 64)
        return false;
    // A slant along the sheet changes the upright lines' period the most
    // from its left half to its right (as the square of the scale), one
    // down the sheet the level lines' from top to bottom.
    auto differ = [&](const TPlane& one, const TPlane& other, bool across, double period) {
        const double a = PeriodNear(LineProfile(one, degrees, across), period, HalvesReach);
        const double b = PeriodNear(LineProfile(other, degrees, across), period, HalvesReach);
        return a > 0 && b > 0 && std::abs(a / b - 1) > HalvesAgreement;
    };
    return differ(Crop(printed, 0, 0, w, printed.Height), Crop(printed, w, 0, w, printed.Height), true,
                  periodAcross) ||
           differ(Crop(printed, 0, 0, printed.Width, h), Crop(printed, 0, h, printed.Width, h), false, periodDown);
}

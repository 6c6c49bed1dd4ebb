#include "UAxis.h"

#include "UQrsDetect.h"
#include "USignal.h"
#include "UStrings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>

namespace {

constexpr size_t LeadCount = 6;
constexpr size_t LeadI = 0, LeadII = 1, LeadAVF = 5;

// Below a quarter of the strongest lead's QRS-band level, lead II is taken
// for flat (a lead that was not recorded, or one at right angles to the
// heart vector) and the beats are looked for in the strongest lead.
constexpr double FlatShare = 0.25;

constexpr double WanderCutoffHz = 0.5;   // below the QRS, above breathing
constexpr double SlopeCutoffHz = 40.0;   // the QRS's highest components
constexpr double SmoothSeconds = 0.020;  // bridges the still point at an R apex
constexpr double PeakSearchSeconds = 0.080; // the complex's fastest part lies this near the detected centre
constexpr double WalkSeconds = 0.150;       // and its ends no farther than this
constexpr double EdgeShare = 0.05;          // of the peak slope energy: a fifth of the peak slope
constexpr double BridgeSeconds = 0.012;     // a dip this short lies within the complex
constexpr double MarginSeconds = 0.010;  // the complex's slow first and last bits
constexpr double PrGapSeconds = 0.010;   // between the PR window and the onset
constexpr double PrSeconds = 0.040;      // the PR window
constexpr double MaxKnotGapSeconds = 2.5; // a baseline line spans no longer pause

// The median beat's slope energy over the background, and the length of
// the mean of the beats' unit vectors, below which the "beats" are noise.
constexpr double MinProminence = 10.0;
constexpr double MinAgreement = 0.5;

const double AugmentedScale = 2 / std::numbers::sqrt3;

// How far aVF stands from II - I/2 before a table counts as drawn on the
// other convention: the two differ by 15 %.
constexpr double ConventionTolerance = 0.06;

double Mean(const std::vector<double>& x, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i <= to; ++i)
        sum += x[i];
    return sum / double(to - from + 1);
}

double Wrap(double degrees)
{
    double w = std::fmod(degrees, 360.0);
    if (w <= -180)
        w += 360;
    else if (w > 180)
        w -= 360;
    return w;
}

double DegreesOf(double x, double y) { return std::atan2(y, x) * 180 / std::numbers::pi; }

double RootMeanSquare(const std::vector<double>& x)
{
    double sum = 0;
    for (double v : x)
        sum += v * v;
    return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

// The leads as columns; false when a value is not finite.
bool Columns(const TArrData& table, std::array<std::vector<double>, LeadCount>& leads)
{
    for (std::vector<double>& lead : leads)
        lead.assign(table.size(), 0.0);
    for (size_t row = 0; row < table.size(); ++row)
        for (size_t col = 0; col < std::min(LeadCount, table[row].size()); ++col) {
            if (!std::isfinite(table[row][col]))
                return false;
            leads[col][row] = table[row][col];
        }
    return true;
}

size_t DetectionLead(const std::array<std::vector<double>, LeadCount>& leads, double rateHz)
{
    std::array<double, LeadCount> level{};
    for (size_t col = 0; col < LeadCount; ++col) {
        const auto [lo, hi] = std::minmax_element(leads[col].begin(), leads[col].end());
        level[col] = *hi > *lo ? RootMeanSquare(QrsBand(leads[col], rateHz)) : 0.0;
    }
    const size_t strongest = size_t(std::max_element(level.begin(), level.end()) - level.begin());
    return level[LeadII] >= FlatShare * level[strongest] && level[LeadII] > 0 ? LeadII : strongest;
}

// One beat's complex and the isoelectric level before it.
struct TComplex {
    size_t Onset, Offset;
    double KnotAt;         // the middle of the PR window
    double KnotI, KnotAVF; // the PR level of each lead
    double Prominence;     // the detector's
};

// The two leads that make the frontal vector, wander removed, aVF scaled to
// the length of lead I.
struct TFrontal {
    std::vector<double> I, AVF;
    std::vector<double> Energy; // squared slope of the vector, smoothed
    double Background;          // its median: what the leads hold between complexes
};

// The length aVF sees the heart vector at, against lead I. An
// electrocardiograph derives aVF = II - I/2, which sees it shortened by
// sqrt(3)/2; a table whose aVF is the plain projection onto +90 degrees
// (as textbook tables and some programs draw them) sees it whole. Which of
// the two a table is, its own leads tell: aVF against II - I/2.
double AugmentedScaleOf(const std::vector<double>& leadI, const std::vector<double>& leadII,
                        const std::vector<double>& leadAVF)
{
    double cross = 0, square = 0;
    for (size_t i = 0; i < leadI.size(); ++i) {
        const double derived = leadII[i] - leadI[i] / 2;
        cross += leadAVF[i] * derived;
        square += derived * derived;
    }
    if (!(square > 0) || !std::isfinite(cross))
        return AugmentedScale;
    const double ratio = cross / square;
    return std::fabs(ratio / AugmentedScale - 1) < ConventionTolerance ? 1.0 : AugmentedScale;
}

TFrontal Frontal(const std::vector<double>& leadI, const std::vector<double>& leadAVF, double augmentedScale,
                 double rateHz)
{
    TFrontal f;
    f.I = ZeroPhaseHighPass(leadI, rateHz, WanderCutoffHz);
    f.AVF = ZeroPhaseHighPass(leadAVF, rateHz, WanderCutoffHz);
    for (double& v : f.AVF)
        v *= augmentedScale;
    const double cutoff = std::min(SlopeCutoffHz, 0.4 * rateHz);
    const std::vector<double> dx = Slope(ZeroPhaseLowPass(f.I, rateHz, cutoff), rateHz);
    const std::vector<double> dy = Slope(ZeroPhaseLowPass(f.AVF, rateHz, cutoff), rateHz);
    std::vector<double> energy(dx.size());
    for (size_t i = 0; i < dx.size(); ++i)
        energy[i] = dx[i] * dx[i] + dy[i] * dy[i];
    f.Energy = CentredMovingAverage(energy, SamplesIn(SmoothSeconds, rateHz) | 1);
    f.Background = Median(f.Energy);
    return f;
}

// The complex around a detected centre: from the highest slope energy of
// the frontal vector near the centre outwards, as long as the energy stays
// above a share of that peak; a dip shorter than a bridge (the still point
// at an R apex, a notch) does not end it, an isoelectric PR or ST segment
// does. Widened by a margin for the complex's slow first and last bits.
// The walk stops halfway to the neighbouring beats. False when the complex
// or its PR window leaves the table, or the vector does not move.
bool FindComplex(const TFrontal& f, size_t centre, size_t from, size_t to, double rateHz, TComplex& c)
{
    const size_t n = f.Energy.size();
    const size_t peakSearch = SamplesIn(PeakSearchSeconds, rateHz), walk = SamplesIn(WalkSeconds, rateHz);
    const size_t first = std::max(from, centre > walk ? centre - walk : 0);
    const size_t last = std::min({to, centre + walk, n - 1});
    const size_t peakFirst = std::max(first, centre > peakSearch ? centre - peakSearch : 0);
    const size_t peakLast = std::min(last, centre + peakSearch);
    size_t peak = peakFirst;
    for (size_t i = peakFirst; i <= peakLast; ++i)
        if (f.Energy[i] > f.Energy[peak])
            peak = i;
    const double threshold = f.Background + EdgeShare * (f.Energy[peak] - f.Background);
    if (!(f.Energy[peak] > f.Background))
        return false;

    const size_t bridge = SamplesIn(BridgeSeconds, rateHz);
    size_t onset = peak, offset = peak;
    for (size_t i = peak, below = 0; i > first && below <= bridge;) {
        --i;
        if (f.Energy[i] > threshold) {
            onset = i;
            below = 0;
        } else
            ++below;
    }
    for (size_t i = peak, below = 0; i < last && below <= bridge;) {
        ++i;
        if (f.Energy[i] > threshold) {
            offset = i;
            below = 0;
        } else
            ++below;
    }
    const size_t margin = SamplesIn(MarginSeconds, rateHz);
    const size_t before = SamplesIn(PrGapSeconds + PrSeconds, rateHz) + margin;
    if (onset < before || offset + margin >= n)
        return false;
    c.Onset = onset - margin;
    c.Offset = offset + margin;

    const size_t prFrom = c.Onset - SamplesIn(PrGapSeconds + PrSeconds, rateHz);
    const size_t prTo = c.Onset - SamplesIn(PrGapSeconds, rateHz);
    c.KnotAt = (double(prFrom) + double(prTo)) / 2;
    c.KnotI = Mean(f.I, prFrom, prTo);
    c.KnotAVF = Mean(f.AVF, prFrom, prTo);
    return true;
}

bool Deflects(const std::vector<double>& lead, size_t from, size_t to)
{
    const auto [lo, hi] = std::minmax_element(lead.begin() + std::ptrdiff_t(from), lead.begin() + std::ptrdiff_t(to) + 1);
    return *hi > *lo;
}

// The sum of the angles' unit vectors.
void Resultant(const std::vector<double>& degrees, double& x, double& y)
{
    x = y = 0;
    for (double d : degrees) {
        x += std::cos(d * std::numbers::pi / 180);
        y += std::sin(d * std::numbers::pi / 180);
    }
}

// Whether the beats are QRS complexes and not bursts of noise: they stand
// well above the background, and (from three on) their angles agree, as
// the complexes of one heart do, where noise points anywhere.
bool Convincing(const std::vector<double>& angles, const std::vector<double>& prominences)
{
    if (!(Median(prominences) >= MinProminence))
        return false;
    if (angles.size() < 3)
        return true;
    double x, y;
    Resultant(angles, x, y);
    return std::hypot(x, y) / double(angles.size()) >= MinAgreement;
}

// The isoelectric line under a complex: the curve through the PR levels of
// this beat and its neighbours (the parabola through three, the straight
// line through two, this beat's level alone), so that baseline wander,
// which bends slowly over a few beats, falls out of the net area.
class TBaseline {
public:
    void Add(double at, double level)
    {
        FAt.push_back(at);
        FLevel.push_back(level);
    }
    double At(double t) const
    {
        double sum = 0;
        for (size_t i = 0; i < FAt.size(); ++i) {
            double weight = 1;
            for (size_t j = 0; j < FAt.size(); ++j)
                if (j != i)
                    weight *= (t - FAt[j]) / (FAt[i] - FAt[j]);
            sum += weight * FLevel[i];
        }
        return sum;
    }

private:
    std::vector<double> FAt, FLevel;
};

// The net areas (sums of samples) of complex k in I and in scaled aVF
// against the baseline through the PR levels of the beats around it that
// lie no farther than a pause.
void NetAreas(const TFrontal& f, const std::vector<TComplex>& complexes, size_t k, double maxGap, double& areaI, double& areaF)
{
    const TComplex& c = complexes[k];
    TBaseline baseI, baseF;
    for (size_t j = k > 0 ? k - 1 : 0; j < std::min(complexes.size(), k + 2); ++j)
        if (std::fabs(complexes[j].KnotAt - c.KnotAt) <= maxGap) {
            baseI.Add(complexes[j].KnotAt, complexes[j].KnotI);
            baseF.Add(complexes[j].KnotAt, complexes[j].KnotAVF);
        }
    areaI = areaF = 0;
    for (size_t t = c.Onset; t <= c.Offset; ++t) {
        areaI += f.I[t] - baseI.At(double(t));
        areaF += f.AVF[t] - baseF.At(double(t));
    }
}

} // namespace

TAxis ElectricalAxis(const TArrData& table, double rateHz)
{
    TAxis axis;
    std::array<std::vector<double>, LeadCount> leads;
    if (!(rateHz >= MinQrsRateHz) || table.size() < 3 || !Columns(table, leads))
        return axis;
    axis.DetectionLead = DetectionLead(leads, rateHz);
    const std::vector<TQrs> centres = DetectQrs(leads[axis.DetectionLead], rateHz);
    if (centres.empty())
        return axis;
    const double augmentedScale = AugmentedScaleOf(ZeroPhaseHighPass(leads[LeadI], rateHz, WanderCutoffHz),
                                                   ZeroPhaseHighPass(leads[LeadII], rateHz, WanderCutoffHz),
                                                   ZeroPhaseHighPass(leads[LeadAVF], rateHz, WanderCutoffHz));
    const TFrontal frontal = Frontal(leads[LeadI], leads[LeadAVF], augmentedScale, rateHz);

    std::vector<TComplex> complexes;
    for (size_t k = 0; k < centres.size(); ++k) {
        const size_t at = centres[k].At;
        const size_t from = k > 0 ? (centres[k - 1].At + at) / 2 : 0;
        const size_t to = k + 1 < centres.size() ? (at + centres[k + 1].At) / 2 : table.size() - 1;
        TComplex c;
        c.Prominence = centres[k].Prominence;
        if (FindComplex(frontal, at, from, to, rateHz, c)
            && (Deflects(leads[LeadI], c.Onset, c.Offset) || Deflects(leads[LeadAVF], c.Onset, c.Offset)))
            complexes.push_back(c);
    }

    const double maxKnotGap = MaxKnotGapSeconds * rateHz;
    std::vector<double> angles, prominences;
    for (size_t k = 0; k < complexes.size(); ++k) {
        const TComplex& c = complexes[k];
        double areaI, areaF;
        NetAreas(frontal, complexes, k, maxKnotGap, areaI, areaF);
        // Values near the ends of double overflow the sums: no direction.
        if (!std::isfinite(areaI) || !std::isfinite(areaF) || (areaI == 0 && areaF == 0))
            continue;
        TAxisBeat beat;
        beat.Onset = c.Onset;
        beat.Offset = c.Offset;
        beat.AreaI = areaI / rateHz;
        beat.AreaAVF = areaF / rateHz / augmentedScale;
        beat.Degrees = Wrap(DegreesOf(areaI, areaF));
        angles.push_back(beat.Degrees);
        prominences.push_back(c.Prominence);
        axis.Beats.push_back(beat);
    }
    if (axis.Beats.empty() || !Convincing(angles, prominences)) {
        axis.Beats.clear();
        return axis;
    }
    axis.Degrees = CircularMedianDegrees(angles);
    axis.Category = AxisCategoryOf(*axis.Degrees);
    return axis;
}

double CircularMedianDegrees(const std::vector<double>& degrees)
{
    if (degrees.empty())
        return 0;
    double x, y;
    Resultant(degrees, x, y);
    // Beats that cancel out have no mean; the first then stands for it.
    const double centre = std::hypot(x, y) > 1e-9 * double(degrees.size()) ? DegreesOf(x, y) : degrees.front();
    std::vector<double> deviations;
    deviations.reserve(degrees.size());
    for (double d : degrees)
        deviations.push_back(Wrap(d - centre));
    std::sort(deviations.begin(), deviations.end());
    const size_t n = deviations.size();
    const double middle = n % 2 ? deviations[n / 2] : (deviations[n / 2 - 1] + deviations[n / 2]) / 2;
    return Wrap(centre + middle);
}

TAxisCategory AxisCategoryOf(double degrees)
{
    if (!std::isfinite(degrees))
        return TAxisCategory::Undetermined;
    double whole = std::round(Wrap(degrees));
    if (whole == -180)
        whole = 180;
    if (whole >= -30 && whole <= 90)
        return TAxisCategory::Normal;
    if (whole >= -90 && whole < -30)
        return TAxisCategory::Left;
    if (whole > 90)
        return TAxisCategory::Right;
    return TAxisCategory::Extreme;
}

const char* AxisCategoryText(TAxisCategory category)
{
    switch (category) {
    case TAxisCategory::Normal:
        return Msg::AxisNormal;
    case TAxisCategory::Left:
        return Msg::AxisLeft;
    case TAxisCategory::Right:
        return Msg::AxisRight;
    case TAxisCategory::Extreme:
        return Msg::AxisExtreme;
    case TAxisCategory::Undetermined:
        break;
    }
    return Msg::AxisUndetermined;
}

std::string AxisDegreesText(const TAxis& axis)
{
    if (!axis.Degrees)
        return {};
    long whole = std::lround(Wrap(*axis.Degrees));
    if (whole == -180)
        whole = 180;
    char text[8];
    std::snprintf(text, sizeof text, whole > 0 ? "%+ld" : "%ld", whole);
    return text;
}

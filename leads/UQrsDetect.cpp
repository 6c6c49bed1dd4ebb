#include "UQrsDetect.h"

#include "USignal.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>
#include <set>

namespace {

constexpr double IntegrationSeconds = 0.150; // about one QRS complex
constexpr double RefractorySeconds = 0.200;  // no two beats closer than this
constexpr double TWaveSeconds = 0.360;       // a weak event this soon after a beat is its T wave
constexpr double TWaveEnergyShare = 0.25;    // half the slope of the beat before, squared
constexpr double LearningSeconds = 2.0;      // the stretch that sets the first threshold
constexpr double SearchBackRR = 1.66;        // a gap this many RR intervals long hides a missed beat
constexpr size_t RRHistory = 8;
// Below this share of the strong beats' slope energy a "beat" between them
// is a noise burst the threshold let through: an ordinary QRS complex
// varies by less than half its amplitude from beat to beat.
constexpr double WeakShare = 0.2;
// The background: the slope energy that the lead exceeds nine tenths of
// the time. Even at 180 beats a minute more than a tenth of the lead lies
// between complexes, so this stays the level of P and T waves and noise.
constexpr double BackgroundQuantile = 0.1;

struct TPeak {
    size_t At;
    double Height;
};

// Squared slope of the QRS band, integrated over about one complex.
std::vector<double> SlopeEnergy(std::span<const double> lead, double rateHz)
{
    std::vector<double> energy = Slope(QrsBand(lead, rateHz), rateHz);
    for (double& e : energy)
        e *= e;
    return CentredMovingAverage(energy, SamplesIn(IntegrationSeconds, rateHz) | 1);
}

// The local maxima of the energy, each the highest within the refractory
// period on both sides; in time order.
std::vector<TPeak> Candidates(const std::vector<double>& energy, size_t refractory)
{
    std::vector<TPeak> maxima;
    for (size_t i = 1; i + 1 < energy.size(); ++i)
        if (energy[i] > energy[i - 1] && energy[i] >= energy[i + 1])
            maxima.push_back({i, energy[i]});
    std::vector<TPeak>& byHeight = maxima;
    std::stable_sort(byHeight.begin(), byHeight.end(), [](const TPeak& a, const TPeak& b) { return a.Height > b.Height; });
    std::set<size_t> kept;
    std::vector<TPeak> result;
    for (const TPeak& p : byHeight) {
        const auto next = kept.lower_bound(p.At);
        if (next != kept.end() && *next - p.At < refractory)
            continue;
        if (next != kept.begin() && p.At - *std::prev(next) < refractory)
            continue;
        kept.insert(p.At);
        result.push_back(p);
    }
    std::sort(result.begin(), result.end(), [](const TPeak& a, const TPeak& b) { return a.At < b.At; });
    return result;
}

// The running levels of beats and of noise peaks, and the threshold between.
class TThreshold {
public:
    TThreshold(double signalLevel, double noiseLevel) : FSignal(signalLevel), FNoise(noiseLevel) {}
    double Primary() const { return FNoise + 0.25 * (FSignal - FNoise); }
    void Beat(double height) { FSignal = 0.125 * height + 0.875 * FSignal; }
    void FoundBack(double height) { FSignal = 0.25 * height + 0.75 * FSignal; }
    void Noise(double height) { FNoise = 0.125 * height + 0.875 * FNoise; }

private:
    double FSignal, FNoise;
};

class TBeatList {
public:
    explicit TBeatList(double rateHz) : FRate(rateHz) {}

    void Add(const TPeak& p)
    {
        if (!FBeats.empty()) {
            FIntervals.push_back(p.At - FBeats.back().At);
            if (FIntervals.size() > RRHistory)
                FIntervals.erase(FIntervals.begin());
        }
        FBeats.push_back(p);
    }
    bool Empty() const { return FBeats.empty(); }
    const TPeak& Last() const { return FBeats.back(); }
    // The gap after which a beat must have been missed; none before two beats.
    bool GapTooLong(size_t at) const
    {
        if (FIntervals.empty())
            return false;
        const double mean = std::accumulate(FIntervals.begin(), FIntervals.end(), 0.0) / double(FIntervals.size());
        return double(at - Last().At) > SearchBackRR * mean;
    }
    bool IsTWave(const TPeak& p) const
    {
        return !Empty() && double(p.At - Last().At) < TWaveSeconds * FRate && p.Height < TWaveEnergyShare * Last().Height;
    }
    const std::vector<TPeak>& Beats() const { return FBeats; }

private:
    double FRate;
    std::vector<TPeak> FBeats;
    std::vector<size_t> FIntervals;
};

std::vector<TPeak> AdaptiveBeats(const std::vector<double>& energy, const std::vector<TPeak>& candidates, double rateHz)
{
    const size_t learn = std::min(energy.size(), SamplesIn(LearningSeconds, rateHz));
    const double learnMax = *std::max_element(energy.begin(), energy.begin() + std::ptrdiff_t(learn));
    const double learnMean = std::accumulate(energy.begin(), energy.begin() + std::ptrdiff_t(learn), 0.0) / double(learn);
    TThreshold threshold(0.25 * learnMax, 0.5 * learnMean);
    TBeatList beats(rateHz);
    std::vector<TPeak> skipped; // noise peaks since the last beat

    // The highest skipped peak above half the threshold (and no T wave),
    // taken as the beat the threshold missed.
    auto searchBack = [&] {
        auto best = skipped.end();
        for (auto it = skipped.begin(); it != skipped.end(); ++it)
            if (it->Height >= threshold.Primary() / 2 && !beats.IsTWave(*it)
                && (best == skipped.end() || it->Height > best->Height))
                best = it;
        if (best == skipped.end())
            return;
        threshold.FoundBack(best->Height);
        beats.Add(*best);
        skipped.erase(skipped.begin(), best + 1);
    };

    for (const TPeak& c : candidates) {
        if (beats.GapTooLong(c.At))
            searchBack();
        if (c.Height >= threshold.Primary() && !beats.IsTWave(c)) {
            threshold.Beat(c.Height);
            beats.Add(c);
            skipped.clear();
        } else {
            threshold.Noise(c.Height);
            skipped.push_back(c);
        }
    }
    if (!beats.Empty() && beats.GapTooLong(energy.size()))
        searchBack();
    return beats.Beats();
}

// The beats without the weak ones among them.
std::vector<TPeak> WithoutWeak(const std::vector<TPeak>& beats)
{
    if (beats.empty())
        return beats;
    std::vector<double> heights;
    for (const TPeak& b : beats)
        heights.push_back(b.Height);
    const double strong = Quantile(heights, 0.75);
    std::vector<TPeak> kept;
    for (const TPeak& b : beats)
        if (b.Height >= WeakShare * strong)
            kept.push_back(b);
    return kept;
}

} // namespace

std::vector<double> QrsBand(std::span<const double> lead, double rateHz)
{
    return ZeroPhaseLowPass(ZeroPhaseHighPass(lead, rateHz, QrsBandLowHz), rateHz, QrsBandHighHz);
}

std::vector<TQrs> DetectQrs(std::span<const double> lead, double rateHz)
{
    if (!(rateHz >= MinQrsRateHz) || lead.size() < 3)
        return {};
    const std::vector<double> energy = SlopeEnergy(lead, rateHz);
    const std::vector<TPeak> candidates = Candidates(energy, SamplesIn(RefractorySeconds, rateHz));
    if (candidates.empty())
        return {};
    const double background = Quantile(energy, BackgroundQuantile);
    std::vector<TQrs> result;
    for (const TPeak& b : WithoutWeak(AdaptiveBeats(energy, candidates, rateHz)))
        result.push_back({b.At, background > 0 ? b.Height / background : std::numeric_limits<double>::infinity()});
    return result;
}

#include "UPanelTiming.h"

#include "ULeadSignals.h"
#include "UQrsDetect.h"
#include "USignal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The beats are compared as the QRS band's slope over time, sampled at this
// rate (5 ms: finer than a QRS complex's spread between leads).
constexpr double EnvelopeHz = 200;
// ... smoothed over about half a QRS complex, so that the leads' different
// shapes of one complex make one bump.
constexpr double EnvelopeSmoothS = 0.06;
// Left out at either end of a trace.
constexpr double EdgeS = 0.1;
// A reading off by less than this is set right near itself. No further: a
// regular rhythm lines up again one RR interval on (and a stretch of the
// strip traced better may line up better there), so only readings, never
// a search over the whole strip, say which beat is which.
constexpr double NearReachS = 0.2;
// Within this of its reading a panel stays where the layout put it: the
// leads' QRS slopes peak this far apart within one complex, the sheet's
// columns do not lie.
constexpr double KeepS = 0.05;
// Fits (normalised correlations, at most 1) this close do not tell two
// readings or two peaks apart: the usual reading, the nearer peak stands.
// A panel's beats off by a QRS width fit far worse; stretches of the strip
// traced well or badly differ by about this much.
constexpr double CloseFit = 0.1;
// Below this the beats do not line up anywhere: noise, a flat lead.
constexpr double MinFit = 0.45;
// A placement must lay this share of the shorter trace over the other.
constexpr double MinOverlap = 0.8;

struct TEnvelope {
    double StartS = 0;
    std::vector<double> V;
};

TEnvelope EnvelopeOf(const TPanel& panel)
{
    TEnvelope e;
    e.StartS = panel.StartS;
    const double span = panel.EndS - panel.StartS;
    if (panel.Signal.empty() || !(span > 0))
        return e;
    std::vector<double> samples(size_t(span * EnvelopeHz));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = SignalAt(panel.Signal, panel.StartS + double(i) / EnvelopeHz);
    // The filter rings where the trace begins and ends (a pulse's fall, a held value).
    const size_t edge = SamplesIn(EdgeS, EnvelopeHz);
    if (samples.size() < 2 * edge + 3)
        return e;
    std::vector<double> slope = Slope(QrsBand(samples, EnvelopeHz), EnvelopeHz);
    for (double& s : slope)
        s *= s;
    e.V = CentredMovingAverage(slope, SamplesIn(EnvelopeSmoothS, EnvelopeHz));
    // The slope's size rather than its energy, so that one tall beat does
    // not outweigh the others.
    for (double& v : e.V)
        v = std::sqrt(v);
    e.V.erase(e.V.end() - long(edge), e.V.end());
    e.V.erase(e.V.begin(), e.V.begin() + long(edge));
    e.StartS += double(edge) / EnvelopeHz;
    return e;
}

// Normalised correlation of the panel's envelope laid over the strip's
// from strip sample `lag` on; none when they overlap too little.
class TFitter {
public:
    TFitter(const TEnvelope& strip, const TEnvelope& panel) : FStrip(strip.V), FPanel(panel.V)
    {
        FSum.assign(FStrip.size() + 1, 0);
        FSquares.assign(FStrip.size() + 1, 0);
        for (size_t k = 0; k < FStrip.size(); ++k) {
            FSum[k + 1] = FSum[k] + FStrip[k];
            FSquares[k + 1] = FSquares[k] + FStrip[k] * FStrip[k];
        }
        FPanelSum.assign(FPanel.size() + 1, 0);
        FPanelSquares.assign(FPanel.size() + 1, 0);
        for (size_t i = 0; i < FPanel.size(); ++i) {
            FPanelSum[i + 1] = FPanelSum[i] + FPanel[i];
            FPanelSquares[i + 1] = FPanelSquares[i] + FPanel[i] * FPanel[i];
        }
        FMinOverlap = MinOverlap * double(std::min(FStrip.size(), FPanel.size()));
    }

    std::optional<double> Fit(long lag) const
    {
        const long n = long(FPanel.size()), m = long(FStrip.size());
        const long from = std::max(0L, -lag), to = std::min(n, m - lag);
        const long count = to - from;
        if (count < 3 || double(count) < FMinOverlap)
            return std::nullopt;
        double cross = 0;
        for (long i = from; i < to; ++i)
            cross += FPanel[size_t(i)] * FStrip[size_t(i + lag)];
        const double c = double(count);
        const double ps = FPanelSum[size_t(to)] - FPanelSum[size_t(from)];
        const double pq = FPanelSquares[size_t(to)] - FPanelSquares[size_t(from)];
        const double ss = FSum[size_t(to + lag)] - FSum[size_t(from + lag)];
        const double sq = FSquares[size_t(to + lag)] - FSquares[size_t(from + lag)];
        const double pv = pq - ps * ps / c, sv = sq - ss * ss / c;
        if (!(pv > 0) || !(sv > 0))
            return std::nullopt;
        return (cross - ps * ss / c) / std::sqrt(pv * sv);
    }

private:
    const std::vector<double>& FStrip;
    const std::vector<double>& FPanel;
    std::vector<double> FSum, FSquares, FPanelSum, FPanelSquares;
    double FMinOverlap = 0;
};

struct TPlace {
    long Lag = 0;
    double Fit = -std::numeric_limits<double>::infinity();
};

// The fits over a range of lags, for looking up peaks.
struct TFitCurve {
    long First = 0;
    std::vector<double> Fits; // -inf where the overlap is too small

    TFitCurve(const TFitter& fitter, long first, long last) : First(first)
    {
        for (long l = first; l <= last; ++l)
            Fits.push_back(fitter.Fit(l).value_or(-std::numeric_limits<double>::infinity()));
    }
    double At(long lag) const
    {
        const long i = lag - First;
        return i >= 0 && i < long(Fits.size()) ? Fits[size_t(i)] : -std::numeric_limits<double>::infinity();
    }
    bool Peak(long lag) const { return At(lag) > At(lag - 1) && At(lag) >= At(lag + 1); }
};

// The place near `lag` where the beats line up: of the peaks within reach
// fitting about as well as the best of them, the nearest.
TPlace NearPlace(const TFitter& fitter, long lag, long reach)
{
    const TFitCurve curve(fitter, lag - reach - 1, lag + reach + 1);
    double best = -std::numeric_limits<double>::infinity();
    for (long l = lag - reach; l <= lag + reach; ++l)
        if (curve.Peak(l))
            best = std::max(best, curve.At(l));
    for (long d = 0; d <= reach; ++d)
        for (const long l : {lag - d, lag + d})
            if (curve.Peak(l) && curve.At(l) >= best - CloseFit)
                return {l, curve.At(l)};
    return {};
}

// `panelStartS`: the record time the panel's own reading gives its start.
double PlaceOne(const TEnvelope& strip, const TEnvelope& panel, double panelStartS, const std::vector<double>& starts)
{
    // Where a reading puts the panel's envelope, which begins after its start.
    const double lead = panel.StartS - panelStartS;
    const TFitter fitter(strip, panel);
    const auto lagOf = [&](double s) { return std::lround((s + lead - strip.StartS) * EnvelopeHz); };
    const auto timeOf = [&](long lag) { return strip.StartS + double(lag) / EnvelopeHz - lead; };
    const long reach = std::lround(NearReachS * EnvelopeHz);
    std::vector<TPlace> places;
    double bestFit = -std::numeric_limits<double>::infinity();
    for (const double s : starts) {
        places.push_back(NearPlace(fitter, lagOf(s), reach));
        bestFit = std::max(bestFit, places.back().Fit);
    }
    if (bestFit < MinFit)
        return starts.front();
    // Of the readings fitting about as well as the best, the first that
    // lines up as read: the sheet's columns are exact far more often than
    // a panel is printed out of step. Else the first, moved into line.
    std::optional<size_t> asRead, moved;
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i].Fit < bestFit - CloseFit)
            continue;
        if (!asRead && std::abs(timeOf(places[i].Lag) - starts[i]) <= KeepS)
            asRead = i;
        if (!moved)
            moved = i;
    }
    return asRead ? starts[*asRead] : timeOf(places[*moved].Lag);
}

} // namespace

std::vector<double> PanelStarts(const std::vector<TPanel>& panels, const std::vector<std::vector<double>>& starts)
{
    std::vector<double> out;
    for (size_t i = 0; i < panels.size(); ++i)
        out.push_back(starts[i].empty() ? panels[i].StartS : starts[i].front());
    // The longest strip is the reference: it holds the most beats.
    const TPanel* strip = nullptr;
    for (const TPanel& p : panels)
        if (p.Rhythm && !p.Signal.empty() && (!strip || p.EndS - p.StartS > strip->EndS - strip->StartS))
            strip = &p;
    if (!strip)
        return out;
    const TEnvelope reference = EnvelopeOf(*strip);
    if (reference.V.empty())
        return out;
    for (size_t i = 0; i < panels.size(); ++i) {
        if (panels[i].Rhythm || starts[i].empty())
            continue;
        const TEnvelope panel = EnvelopeOf(panels[i]);
        if (!panel.V.empty())
            out[i] = PlaceOne(reference, panel, panels[i].StartS, starts[i]);
    }
    return out;
}

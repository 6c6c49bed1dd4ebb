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
// A panel is moved off its reading only on a fit this good: a lead of
// small beats lines up with noise near its place too.
constexpr double MoveFit = 0.7;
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

// The sums of an envelope's values and of their squares over any stretch
// [from, to), from running totals.
struct TRunningSums {
    std::vector<double> Sum, Squares; // of the first k values at k

    explicit TRunningSums(const std::vector<double>& v) : Sum(v.size() + 1, 0), Squares(v.size() + 1, 0)
    {
        for (size_t k = 0; k < v.size(); ++k) {
            Sum[k + 1] = Sum[k] + v[k];
            Squares[k + 1] = Squares[k] + v[k] * v[k];
        }
    }
    double SumOver(long from, long to) const { return Sum[size_t(to)] - Sum[size_t(from)]; }
    double SquaresOver(long from, long to) const { return Squares[size_t(to)] - Squares[size_t(from)]; }
};

// Normalised correlation of the panel's envelope laid over the strip's
// from strip sample `lag` on; none when they overlap too little.
class TFitter {
public:
    TFitter(const TEnvelope& strip, const TEnvelope& panel)
        : FStrip(strip.V), FPanel(panel.V), FStripSums(FStrip), FPanelSums(FPanel)
    {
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
        const double ps = FPanelSums.SumOver(from, to), pq = FPanelSums.SquaresOver(from, to);
        const double ss = FStripSums.SumOver(from + lag, to + lag), sq = FStripSums.SquaresOver(from + lag, to + lag);
        const double pv = pq - ps * ps / c, sv = sq - ss * ss / c;
        if (!(pv > 0) || !(sv > 0))
            return std::nullopt;
        return (cross - ps * ss / c) / std::sqrt(pv * sv);
    }

private:
    const std::vector<double>& FStrip;
    const std::vector<double>& FPanel;
    TRunningSums FStripSums, FPanelSums;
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
// fitting about as well as the best of them, the nearest. Where such peaks
// lie both before and after the reading and none at it, the beats line up
// half a period either way (a lead whose slow waves outweigh its small
// QRS): they do not say which way, and the reading stands as it fits.
TPlace NearPlace(const TFitter& fitter, long lag, long reach)
{
    const TFitCurve curve(fitter, lag - reach - 1, lag + reach + 1);
    double best = -std::numeric_limits<double>::infinity();
    for (long l = lag - reach; l <= lag + reach; ++l)
        if (curve.Peak(l))
            best = std::max(best, curve.At(l));
    bool before = false, after = false;
    for (long l = lag - reach; l <= lag + reach; ++l)
        if (curve.Peak(l) && curve.At(l) >= best - CloseFit) {
            before = before || l < lag;
            after = after || l > lag;
        }
    if (before && after && !(curve.Peak(lag) && curve.At(lag) >= best - CloseFit))
        return {lag, curve.At(lag)};
    for (long d = 0; d <= reach; ++d)
        for (const long l : {lag - d, lag + d})
            if (curve.Peak(l) && curve.At(l) >= best - CloseFit)
                return {l, curve.At(l)};
    return {};
}

// Where each reading of a panel lines up with the strip: the time and the fit.
struct TLined {
    double S = std::numeric_limits<double>::quiet_NaN();
    double Fit = -1; // none near the reading: as bad as a fit gets
};

std::vector<TLined> LineUp(const TEnvelope& strip, const TPanel& panel, const std::vector<double>& starts)
{
    const TEnvelope envelope = EnvelopeOf(panel);
    std::vector<TLined> lined(starts.size());
    if (envelope.V.empty())
        return lined;
    // Where a reading puts the panel's envelope, which begins after its start.
    const double lead = envelope.StartS - panel.StartS;
    const TFitter fitter(strip, envelope);
    const long reach = std::lround(NearReachS * EnvelopeHz);
    for (size_t r = 0; r < starts.size(); ++r) {
        const TPlace place = NearPlace(fitter, std::lround((starts[r] + lead - strip.StartS) * EnvelopeHz), reach);
        if (place.Fit > -1)
            lined[r] = {strip.StartS + double(place.Lag) / EnvelopeHz - lead, place.Fit};
    }
    return lined;
}

// The reading a group of panels takes: of those fitting about as well on
// average as the best, the first that most panels line up with as read
// (the sheet's columns are exact far more often than a panel is printed
// out of step), else the first; none when the beats line up nowhere.
std::optional<size_t> GroupReading(const std::vector<std::vector<TLined>>& lined,
                                   const std::vector<std::vector<double>>& starts, const std::vector<size_t>& members)
{
    // A panel whose beats line up nowhere (a flat lead) has no say, and
    // goes where the others do.
    std::vector<size_t> voters;
    for (const size_t i : members)
        if (std::any_of(lined[i].begin(), lined[i].end(), [](const TLined& l) { return l.Fit > -1; }))
            voters.push_back(i);
    if (voters.empty())
        return std::nullopt;
    const size_t readings = starts[members.front()].size();
    std::vector<double> fit(readings, 0);
    std::vector<size_t> asRead(readings, 0);
    for (const size_t i : voters)
        for (size_t r = 0; r < readings; ++r) {
            fit[r] += lined[i][r].Fit / double(voters.size());
            asRead[r] += std::abs(lined[i][r].S - starts[i][r]) <= KeepS;
        }
    const double best = *std::max_element(fit.begin(), fit.end());
    if (best < MinFit)
        return std::nullopt;
    std::optional<size_t> first;
    for (size_t r = 0; r < readings; ++r) {
        if (fit[r] < best - CloseFit)
            continue;
        if (2 * asRead[r] >= voters.size())
            return r;
        if (!first)
            first = r;
    }
    return first;
}

} // namespace

std::vector<double> PanelStarts(const std::vector<TPanel>& panels, const std::vector<std::vector<double>>& starts,
                                const std::vector<int>& groups)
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
    std::vector<std::vector<TLined>> lined(panels.size());
    for (size_t i = 0; i < panels.size(); ++i)
        if (!panels[i].Rhythm && !starts[i].empty())
            lined[i] = LineUp(reference, panels[i], starts[i]);
    std::vector<bool> done(panels.size(), false);
    for (size_t i = 0; i < panels.size(); ++i) {
        if (done[i] || lined[i].empty())
            continue;
        std::vector<size_t> members;
        for (size_t j = i; j < panels.size(); ++j)
            if (!done[j] && !lined[j].empty() && groups[j] == groups[i] && starts[j].size() == starts[i].size()) {
                members.push_back(j);
                done[j] = true;
            }
        const std::optional<size_t> reading = GroupReading(lined, starts, members);
        if (!reading)
            continue;
        for (const size_t j : members) {
            const TLined& l = lined[j][*reading];
            const double as = starts[j][*reading];
            out[j] = l.Fit >= MoveFit && std::abs(l.S - as) > KeepS ? l.S : as;
        }
    }
    return out;
}

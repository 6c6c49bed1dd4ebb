/*
 * Joins the panels' samples into one signal per lead, then measures on such signals how far I +
 * III departs from II. The residual reads all three leads at shared times through SignalAt, whose
 * binary search needs samples in rising time order; samples within a panel are not sorted here.
 */
#include "ULeadSignals.h"

#include <algorithm>
#include <cmath>

namespace {

// The residual is read on a 500 Hz grid, the rate of the records charts print.
constexpr double ResidualStepS = 0.002;

} // namespace

double SignalAt(const std::vector<TSamplePoint>& signal, double t)
{
    auto after = std::lower_bound(signal.begin(), signal.end(), t,
                                  [](const TSamplePoint& p, double v) { return p.T < v; });
    // At or before the first sample its value is held, as the last one's is past the end; the
    // signal must not be empty.
    if (after == signal.begin())
        return signal.front().Mv;
    if (after == signal.end())
        return signal.back().Mv;
    const TSamplePoint& b = *after;
    const TSamplePoint& a = *(after - 1);
    if (b.T <= a.T)
        return b.Mv;
    // From 0.2 mV at 0.10 s to 0.6 mV at 0.12 s, t = 0.115 gives 0.2 + 0.4 * 0.75 = 0.5 mV.
    return a.Mv + (b.Mv - a.Mv) * (t - a.T) / (b.T - a.T);
}

std::array<std::vector<TSamplePoint>, LeadCount> LeadSignals(const std::vector<TPanel>& panels)
{
    std::array<std::vector<TSamplePoint>, LeadCount> leads;
    std::array<bool, LeadCount> fromRhythm{};
    // The first named strip with samples takes the lead; an empty one leaves it to the panels.
    for (const TPanel& p : panels)
        if (p.Rhythm && !p.Unnamed && !fromRhythm[size_t(LeadIndex(p.Lead))] && !p.Signal.empty()) {
            leads[size_t(LeadIndex(p.Lead))] = p.Signal;
            fromRhythm[size_t(LeadIndex(p.Lead))] = true;
        }
    // Panels of a lead with no strip, in time order; a later panel's stretch
    // that overlaps what is there already is left out.
    std::vector<const TPanel*> ordered;
    for (const TPanel& p : panels)
        if (!p.Rhythm && !p.Unnamed && !fromRhythm[size_t(LeadIndex(p.Lead))] && !p.Signal.empty())
            ordered.push_back(&p);
    // Stable, so of panels starting together the one listed first keeps the overlap.
    std::stable_sort(ordered.begin(), ordered.end(), [](const TPanel* a, const TPanel* b) { return a->StartS < b->StartS; });
    for (const TPanel* p : ordered) {
        std::vector<TSamplePoint>& lead = leads[size_t(LeadIndex(p->Lead))];
        // Fixed before the panel is added: after a lead ending at 2.5 s, a panel from 2.4 s gives
        // only its samples later than 2.5 s.
        const double after = lead.empty() ? -1e300 : lead.back().T;
        for (const TSamplePoint& s : p->Signal)
            if (s.T > after)
                lead.push_back(s);
    }
    return leads;
}

std::optional<double> EinthovenResidual(const std::array<std::vector<TSamplePoint>, LeadCount>& leads)
{
    const auto& i = leads[size_t(LeadIndex(TLead::I))];
    const auto& ii = leads[size_t(LeadIndex(TLead::II))];
    const auto& iii = leads[size_t(LeadIndex(TLead::III))];
    if (i.empty() || ii.empty() || iii.empty())
        return std::nullopt;
    const double from = std::max({i.front().T, ii.front().T, iii.front().T});
    const double to = std::min({i.back().T, ii.back().T, iii.back().T});
    if (to - from < ResidualStepS)
        return std::nullopt;
    // The first point counts too: a span of 0.005 s holds 3 points, at 0, 2 and 4 ms.
    const size_t n = size_t((to - from) / ResidualStepS) + 1;
    std::vector<double> a(n), b(n), c(n);
    double ma = 0, mb = 0, mc = 0;
    for (size_t k = 0; k < n; ++k) {
        const double t = from + double(k) * ResidualStepS;
        a[k] = SignalAt(i, t);
        b[k] = SignalAt(ii, t);
        c[k] = SignalAt(iii, t);
        ma += a[k];
        mb += b[k];
        mc += c[k];
    }
    ma /= double(n);
    mb /= double(n);
    mc /= double(n);
    double sum = 0;
    for (size_t k = 0; k < n; ++k) {
        // Without the means, a constant offset of one lead's baseline adds nothing to the
        // residual.
        const double r = (a[k] - ma) + (c[k] - mc) - (b[k] - mb);
        sum += r * r;
    }
    return std::sqrt(sum / double(n));
}

#include "USignalTable.h"

#include "UErrors.h"
#include "UStrings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Sample times are i / rate and points come from pixel columns: a time that
// meets a point to within this is that point's.
constexpr double SameTime = 1e-9;

constexpr double NotPrinted = std::numeric_limits<double>::quiet_NaN();

std::vector<TSamplePoint> UsablePoints(const std::vector<TSamplePoint>& points)
{
    std::vector<TSamplePoint> usable;
    usable.reserve(points.size());
    for (const TSamplePoint& p : points)
        if (std::isfinite(p.T) && std::isfinite(p.Mv))
            usable.push_back(p);
    // Pen order already runs forward in time; a stable sort keeps the order
    // of the points of one column (the extremes of a steep stroke).
    std::stable_sort(usable.begin(), usable.end(), [](const TSamplePoint& a, const TSamplePoint& b) { return a.T < b.T; });
    return usable;
}

} // namespace

TSignalTable::TSignalTable(
    const std::array<std::vector<TSamplePoint>, LeadCount>& leads, double rateHz, double maxJoinS)
    : FRate(rateHz), FMaxJoin(maxJoinS)
{
    double last = -1;
    for (int i = 0; i < LeadCount; ++i) {
        FLeads[i].Points = UsablePoints(leads[i]);
        if (!FLeads[i].Points.empty())
            last = std::max(last, FLeads[i].Points.back().T);
    }
    if (last < 0)
        return;
    const double rows = std::floor(last * FRate + SameTime * FRate) + 1;
    if (!(rows <= double(MaxSignalRows)))
        RaiseError(FormatText(Msg::RecordTooLong, {std::to_string(MaxSignalRows)}));
    FRows = size_t(rows);
}

TSignalTable::TSignalTable(const TExtraction& extraction, double rateHz)
    : TSignalTable(extraction.Leads, rateHz, 1.0 / (extraction.SpeedMmPerS > 0 ? extraction.SpeedMmPerS : 25.0))
{
}

bool TSignalTable::Printed(TLead lead) const { return !FLeads[LeadIndex(lead)].Points.empty(); }

double TSignalTable::Value(TLead lead, size_t row)
{
    TLeadCursor& c = FLeads[LeadIndex(lead)];
    const std::vector<TSamplePoint>& p = c.Points;
    if (p.empty())
        return NotPrinted;
    const double t = Time(row);
    // Next: the first point later than t (beyond SameTime); rows read in
    // order only step it on, a row read earlier looks it up again.
    const auto notLater = [t](const TSamplePoint& q) { return q.T <= t + SameTime; };
    if (c.Next > 0 && !notLater(p[c.Next - 1]))
        c.Next = size_t(std::partition_point(p.begin(), p.end(), notLater) - p.begin());
    while (c.Next < p.size() && notLater(p[c.Next]))
        ++c.Next;
    if (c.Next == 0)
        return NotPrinted; // before the lead's first point
    const TSamplePoint& a = p[c.Next - 1];
    if (std::abs(a.T - t) <= SameTime)
        return a.Mv;
    if (c.Next == p.size())
        return NotPrinted; // after its last
    const TSamplePoint& b = p[c.Next];
    if (b.T - a.T > FMaxJoin)
        return NotPrinted;
    return a.Mv + (b.Mv - a.Mv) * (t - a.T) / (b.T - a.T);
}

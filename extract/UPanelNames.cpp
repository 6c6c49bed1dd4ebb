#include "UPanelNames.h"

#include "ULeadLabels.h"

#include <algorithm>
#include <array>

namespace {

// Fewer clear departures than this are taken for misreadings: a printer's
// own order moves at least two leads.
constexpr int OrderDepartures = 2;

bool Clear(const TPanelName& p)
{
    return p.Read && p.Confidence >= (p.Lead == p.Standard ? ConfirmingConfidence : OverrulingConfidence);
}

bool Departs(const TPanelName& p) { return p.Read && p.Lead != p.Standard; }

// The leads of panels all placed by the order.
std::vector<TPanelLead> OrderLeads(const std::vector<TPanelName>& panels)
{
    const size_t n = panels.size();
    std::vector<TPanelLead> out(n);
    for (size_t i = 0; i < n; ++i) {
        out[i].Lead = panels[i].Standard;
        out[i].NameRead = Clear(panels[i]) && !Departs(panels[i]);
    }
    // A rhythm strip's name is weighed on its own, strips repeating panels'
    // leads; a lone bar, which any stray stroke may be, does not rename one.
    int departures = 0;
    std::array<int, LeadCount> read{};
    for (size_t i = 0; i < n; ++i) {
        const TPanelName& p = panels[i];
        if (p.Rhythm) {
            if (Clear(p) && Departs(p) && p.Lead != TLead::I)
                out[i] = {p.Lead, true};
            continue;
        }
        if (p.Read && p.Confidence >= ConfirmingConfidence)
            ++read[size_t(LeadIndex(p.Lead))];
        departures += Clear(p) && Departs(p);
    }
    if (departures < OrderDepartures)
        return out;
    for (const int count : read)
        if (count > 1)
            return out;

    // The printer's order: every name read (the faint ones too, now that no
    // two name one lead), and the standard lead where none was read unless
    // a name took it elsewhere; the panels so left share out the leads no
    // name went to, in the standard order.
    std::array<bool, LeadCount> shown{};
    for (size_t i = 0; i < n; ++i) {
        const TPanelName& p = panels[i];
        if (!p.Rhythm && p.Read && p.Confidence >= ConfirmingConfidence) {
            out[i] = {p.Lead, true};
            shown[size_t(LeadIndex(p.Lead))] = true;
        }
    }
    std::vector<size_t> displaced;
    for (size_t i = 0; i < n; ++i)
        if (!panels[i].Rhythm && !out[i].NameRead && shown[size_t(LeadIndex(panels[i].Standard))])
            displaced.push_back(i);
    std::vector<TLead> unshown;
    for (size_t i = 0; i < n; ++i)
        if (!panels[i].Rhythm && !shown[size_t(LeadIndex(panels[i].Standard))])
            unshown.push_back(panels[i].Standard);
    // The unread panels that keep their standard lead.
    std::erase_if(unshown, [&](TLead lead) {
        for (size_t i = 0; i < n; ++i)
            if (!panels[i].Rhythm && !out[i].NameRead && panels[i].Standard == lead)
                return true;
        return false;
    });
    if (displaced.size() == unshown.size())
        for (size_t k = 0; k < displaced.size(); ++k)
            out[displaced[k]].Lead = unshown[k];
    return out;
}

// The panels the order gives no lead take the names read beside them, the
// clearest first, each a lead no other panel shows. Names of bars only are
// what stray strokes read as too: II and III are taken only when read
// clearly, a lone bar never, as a II or III with a bar lost reads as one.
void NameUnplaced(const std::vector<TPanelName>& panels, std::vector<TPanelLead>& out)
{
    std::array<bool, LeadCount> shown{};
    std::vector<size_t> unplaced;
    for (size_t i = 0; i < panels.size(); ++i) {
        if (panels[i].Placed)
            shown[size_t(LeadIndex(out[i].Lead))] = true;
        else
            unplaced.push_back(i);
    }
    std::stable_sort(unplaced.begin(), unplaced.end(),
                     [&](size_t a, size_t b) { return panels[a].Confidence > panels[b].Confidence; });
    for (const size_t i : unplaced) {
        const TPanelName& p = panels[i];
        const size_t lead = size_t(LeadIndex(p.Lead));
        const bool bars = p.Lead == TLead::II || p.Lead == TLead::III;
        const double clear = bars ? OverrulingConfidence : ConfirmingConfidence;
        if (p.Read && p.Lead != TLead::I && p.Confidence >= clear && (!shown[lead] || p.Rhythm)) {
            out[i] = {p.Lead, true, false};
            shown[lead] = true;
        } else {
            out[i] = {p.Standard, false, true};
        }
    }
}

} // namespace

std::vector<TPanelLead> PanelLeads(const std::vector<TPanelName>& panels)
{
    // The placed panels as if alone: the unplaced ones neither confirm nor
    // depart from an order they are not in.
    std::vector<TPanelName> placed;
    std::vector<size_t> at;
    for (size_t i = 0; i < panels.size(); ++i)
        if (panels[i].Placed) {
            placed.push_back(panels[i]);
            at.push_back(i);
        }
    const std::vector<TPanelLead> leads = OrderLeads(placed);
    std::vector<TPanelLead> out(panels.size());
    for (size_t k = 0; k < at.size(); ++k)
        out[at[k]] = leads[k];
    NameUnplaced(panels, out);
    return out;
}

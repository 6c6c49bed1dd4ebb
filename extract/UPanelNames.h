#pragma once
// The lead of each panel of a layout, from the names read beside the panels
// and the layout's standard order. A clear reading of the standard lead
// confirms it. Names that depart from the standard order are taken as a
// printer's own order only when at least two depart clearly and the names
// read give no lead twice: a misread name instead repeats a lead shown
// elsewhere, or stands alone, and then the standard order stays.
//
// A panel where the layout has no standard lead (a piece of a sheet, a
// column beyond the twelve leads' four) takes the name read beside it, as
// faint a reading as confirms one (bars only clearly, a lone bar never),
// unless another panel shows that lead already; without such a name it
// shows no lead of the twelve.

#include "ULeadNames.h"

#include <vector>

struct TPanelName {
    TLead Standard = TLead::I; // what the layout's order puts there
    bool Rhythm = false;       // a rhythm strip: its lead may repeat a panel's
    bool Read = false;         // a name was read beside the panel
    TLead Lead = TLead::I;     // the name read
    double Confidence = 0;     // the reading's, 0 .. 1
    bool Placed = true;        // the layout's order gives the panel a lead (Standard)
};

struct TPanelLead {
    TLead Lead = TLead::I;
    bool NameRead = false; // the lead is the name read there
    bool Unnamed = false;  // neither the order nor a name gives it a lead: Lead means nothing
};

// One per panel, in the same order.
std::vector<TPanelLead> PanelLeads(const std::vector<TPanelName>& panels);

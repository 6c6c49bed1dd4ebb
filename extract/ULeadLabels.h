#pragma once
// The lead names printed on a chart ("I", "aVR", "V5" …), read from the
// shapes of their ink: where they can be read, they say which lead a panel
// shows better than any layout's standard order.

#include "ULeadNames.h"
#include "UPaper.h"
#include "UPlane.h"

#include <array>
#include <vector>

struct TLabelRead {
    // The name's ink on the straightened sheet, in pixels; Right and Bottom exclusive.
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    TLead Lead = TLead::I;    // the best reading
    double Confidence = 0;   // 0 .. 1: how clearly the best reading beats the others
    std::array<double, LeadCount> Scores{}; // 0 .. 1 per lead name, for callers that weigh alternatives
};

// How clear a reading must be to be taken beside a layout: one naming the
// lead the layout's standard order puts there only confirms it; one naming
// another overrules that order, and a name wrongly read is worse than none.
inline constexpr double ConfirmingConfidence = 0.1;
inline constexpr double OverrulingConfidence = 0.5;

// Every group of ink on the sheet that reads as a lead name, top to bottom
// and left to right. `pxPerMm` (0 when the sheet has no grid) sizes what a
// printed name can be.
std::vector<TLabelRead> FindLeadLabels(const TPlane& ink, double pxPerMm);

// The readings whose ink stays clear of the edge of the picture taken
// (`width` x `height`, the sheet on it turned by `turn`): a name running off
// the edge may have lost letters there ("II" read as "I").
std::vector<TLabelRead> WholeLabels(std::vector<TLabelRead> labels, const TSheetTurn& turn, int width, int height);

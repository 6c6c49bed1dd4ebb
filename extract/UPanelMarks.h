#pragma once
// Marks a row's trace shows at its panels' boundaries: the separator bars
// printed across the trace where one lead gives way to the next (left out
// of the signal), and breaks where the pen lifted between two leads.

#include "UInkRuns.h"
#include "UTracePoints.h"

#include <vector>

struct TPanelMarks {
    std::vector<double> Bars;   // centres of separator bars, sheet columns
    std::vector<double> Breaks; // centres of breaks in the trace
};

// Finds the marks and takes the bars' columns out of the trace.
TPanelMarks TakeOutPanelMarks(TTakenTrace& trace, const TInkRuns& runs, double penWidth, double pxPerMmX,
                              double pxPerMmY);

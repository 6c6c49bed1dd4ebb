#pragma once
// The layout of a chart: which rows hold panels side by side and which one
// long rhythm strip, where each panel begins and ends, and which lead each
// shows (the printed names where they were read, else the layout's
// standard order; where the rows fit no standard layout, only the names
// read).
//
// A printout draws all its rows on one time axis: the rows start at one
// column and their panels change at the same columns. So the record's start
// and end and the column boundaries are taken from all rows together, and a
// row whose own start is off (its pulse missed, a shadow at the sheet's
// edge) is read on the common axis. A record cut off by the picture's edge
// keeps the usual length and its columns their usual spans (cut at the
// left, it ends where the rows end); what lies beyond the picture is in no
// panel.

#include "ULeadLabels.h"
#include "ULeadNames.h"

#include <limits>
#include <string>
#include <vector>

struct TLayoutRow {
    double Y = 0;      // baseline
    double StartX = 0; // record time 0 of the row: after its pulse, where its trace begins
    bool StartFromPulse = false; // StartX is the end of a pulse found, not just where ink begins
    double EndX = 0;   // where its trace ends
    // Where the picture begins and ends along the row: a trace running up to
    // an edge is the record cut off there, and goes on beyond it.
    double PictureLeft = -std::numeric_limits<double>::infinity();
    double PictureRight = std::numeric_limits<double>::infinity();
    // Columns where the row shows a panel boundary: a separator mark, a break.
    std::vector<double> Marks;
};

struct TLayoutPanel {
    int Row = 0;
    int Column = 0; // left to right in its row; a strip's is 0
    double Left = 0; // sheet columns of the panel, Right exclusive
    double Right = 0;
    // The column at record time 0 for this panel: time = (x - ZeroX) / px per second.
    double ZeroX = 0;
    // The panel's right edge meets its row's next panel: the pen's jump from
    // one lead to the next lies on it. (The left edge is always trimmed, as
    // a row's first panel starts at the pulse's fall.)
    bool MeetsRight = false;
    TLead Lead = TLead::I;
    bool NameRead = false;
    // Neither a standard order nor a name read gives the panel a lead of
    // the twelve (a piece of a sheet, a lead beyond them): Lead means nothing.
    bool Unnamed = false;
    bool Rhythm = false;
};

struct TLayout {
    std::string Name; // "3x4+1"
    int PanelRows = 0;
    int Columns = 0;
    int RhythmRows = 0;
    std::vector<TLayoutPanel> Panels;
};

// A layout name as --layout takes it: panel rows, columns, rhythm strips.
struct TLayoutShape {
    int PanelRows = 0;
    int Columns = 0;
    int RhythmRows = 0;
};

const std::vector<std::string>& LayoutShapeNames();
bool ParseLayoutName(const std::string& name, TLayoutShape& shape);

// `rows` top down; `forced` "" or one of LayoutShapeNames(). Raises
// Msg::NoLayoutFound saying what was missing.
TLayout FindLayout(const std::vector<TLayoutRow>& rows, const std::vector<TLabelRead>& labels,
                   const std::string& forced, double pxPerMmX, double pxPerSecond);

#pragma once
// The paper of a chart: its millimetre grid (colour, pitch, the turn of the
// sheet) and the ink on it with the grid taken out, on a straightened sheet.
// First step of the extraction: chart → paper → panels → traces → signals.

#include "UBitmap.h"
#include "UColor.h"
#include "UPlane.h"

#include <array>

// How the straightened sheet lies in the chart picture: a turn about the
// picture's centre, on a canvas grown so that no corner of the chart is lost;
// for a sheet photographed at a slant, also the perspective that makes its
// converging lines parallel again: a chart point (dx, dy) from the centre
// lies at (dx, dy) / (1 + P dx + Q dy) on the flat sheet, before the turn.
// Seen off its axis, a sheet's squares also lean: its upright lines turn by
// Shear more than its level ones, and the turn straightens each family
// by its own angle (with P and Q, any view of a flat sheet).
struct TSheetTurn {
    double Degrees = 0; // the turn of the sheet's level lines as seen in the chart, anticlockwise positive
    double CentreX = 0; // the turn's centre in the chart
    double CentreY = 0;
    double OutCentreX = 0; // the same point on the straightened sheet
    double OutCentreY = 0;
    double P = 0; // per chart pixel; 0 for a scan
    double Q = 0;
    double Shear = 0; // degrees; 0 for a scan

    TPointD ToChart(TPointD straight) const;
    TPointD ToStraight(TPointD chart) const;
    // ToChart as one projective map, for walking every pixel of a sheet:
    // a straight point (x, y) lies in the chart at
    // ((H[0] x + H[1] y + H[2]) / w, (H[3] x + H[4] y + H[5]) / w),
    // w = H[6] x + H[7] y + H[8].
    std::array<double, 9> ToChartMap() const;
};

struct TPaper {
    // Trace and text ink on the straightened sheet: 0 paper or grid, 255 the
    // full darkness of the pen. Grid lines, however dark their colour, are 0.
    TPlane Ink;
    // Where the lead names are read when not on Ink: a sheet whose grid's
    // lines were kept in Ink and taken out by their pattern, though its
    // text is darker than the grid, shows its names whole above the grid's
    // floor, with no line taken out across them. Empty otherwise.
    TPlane NameInk;
    TSheetTurn Turn;
    bool GridFound = false;
    // Pixels per millimetre along the sheet's x and y, from the grid's small
    // squares (five of them make a large square). 0 without a grid.
    double PxPerMmX = 0;
    double PxPerMmY = 0;
    // The colour of the grid's lines (the large squares' where they differ);
    // white without a grid.
    TColor GridColour = clWhite;
};

// Any picture the readers give. Raises nothing for a picture without a grid
// (GridFound false); the caller decides what the chart lacks.
TPaper FindPaper(const TBitmap& chart);

#pragma once
// The millimetre grid of a chart: the turn of the sheet and the pitch of its
// squares, read from the map of everything printed (UChartMaps).

#include "UPlane.h"

#include <vector>

// 0 paper .. 255 fully printed, on the reduced map.
TPlane PrintedMap(const TPlane& minChannel, const class TPaperLight& lightMin, int scale);

// The sheet's turn in degrees, anticlockwise positive as seen, within ±45°.
// Grid lines, trace baselines and text lines all run along the sheet's axes.
double FindTurn(const TPlane& printed);

// The turn of the sheet's level lines alone, within ±12°: seen off its
// axis, a sheet's upright lines turn apart from them, and the sheet's edge
// against a dark ground may outweigh both families.
double FindLevelTurn(const TPlane& printed);

// How the lines of a sheet photographed at a slant converge: a map point
// (x, y) from the map's centre lies at (x, y) / (1 + P x + Q y) on the flat
// sheet (before its turn). Zero for a scan, whose lines stay parallel.
struct TPerspective {
    double P = 0; // per map pixel
    double Q = 0;
    bool Flat() const { return P == 0 && Q == 0; }
};

// A profile of the printed map across one family of lines of the
// straightened sheet, in bins of 1/BinsPerPixel map pixels.
struct TProfile {
    int BinsPerPixel = 4;
    double Origin = 0; // where bin 0 lies, in map pixels from the map's centre
    std::vector<double> Values;
};

// Horizontal lines (Across = false: the profile runs down the sheet) or
// vertical lines (Across = true: it runs along the sheet).
TProfile LineProfile(const TPlane& printed, double degrees, bool across, const TPerspective& perspective = {});

struct TGridPitch {
    bool Found = false;
    double SmallPitch = 0; // map pixels per millimetre
    bool FiveFold = false; // every fifth line stands out (large squares seen)
    double LinePeriod = 0; // map pixels between the lines the profile shows best
};

// `sheetSpan` is the sheet's extent along the profile in map pixels; it
// settles whether lines seen alone are a millimetre or five apart.
TGridPitch FindPitch(const TProfile& profile, double sheetSpan);

// The period, in map pixels, within `reach` (a share) of `period` that the
// profile's lines keep best.
double PeriodNear(const TProfile& profile, double period, double reach);

// Where lines `period` map pixels apart lie along the profile, in map pixels
// from the map's centre: every one of them across the profile's span.
std::vector<double> LinePositions(const TProfile& profile, double period);

// The slant under which the sheet was photographed: the perspective that
// lays the lines `periodAcross` and `periodDown` map pixels apart (near the
// map's centre) most regularly over the whole sheet. Flat when no slant does
// clearly better than none. `near`: a first guess (UGridTiles), about
// which the search starts finer. `degrees`, the turn of the sheet's level
// lines, is sought again with the slant (lines lean under it) and refined
// where one is found; `shear` becomes how much further its upright ones
// turn (TSheetTurn), 0 where none is found.
TPerspective FindPerspective(const TPlane& printed, double& degrees, double& shear, double periodAcross,
                             double periodDown, const TPerspective& near = {});

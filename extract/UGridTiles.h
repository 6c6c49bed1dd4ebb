#pragma once
// The grid measured tile by tile. A photo taken at a slant shows the sheet's
// squares larger on its near side than on its far side, by a tenth or more
// across the picture; over the whole picture (or even its middle half) the
// lines' period then smears until no pitch is found. Within a tile it holds
// still, and how it changes from tile to tile gives the slant.

#include "UGridFind.h"
#include "UPlane.h"

struct TSlantGuess {
    bool Found = false;
    // Map pixels between the lines the tiles show best, at the map's centre.
    double PeriodAcross = 0; // the vertical lines, along the sheet's x
    double PeriodDown = 0;   // the horizontal lines, along its y
    TPerspective Perspective; // what the tiles' periods say of the slant
    // The sheet's turn at the map's centre. Under a slant the lines lean
    // more the further out they lie, and the turn that lines up all of
    // them best (FindTurn) may be off by degrees. That of the level lines:
    // seen off its axis, a sheet's upright ones turn apart from them.
    double Degrees = 0;
};

// `degrees`: the sheet's turn (FindTurn).
TSlantGuess GuessSlant(const TPlane& printed, double degrees);

// Whether the lines `periodAcross` and `periodDown` map pixels apart over
// the whole picture keep their period between its left and right halves
// and its top and bottom ones, as on a scan; a slant as slight as to leave
// both families agreeing on a millimetre still changes it from half to half.
bool PitchVaries(const TPlane& printed, double degrees, double periodAcross, double periodDown);

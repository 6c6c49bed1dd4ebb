#pragma once
// The grid's lines that the ink map kept (a grey or dark grid, as dark as a
// faint pen, that colour and darkness cannot tell from it) taken out by their
// pattern: the lines repeat at the grid's pitch, so within a patch of the
// sheet their places are known, and ink that lies on a line's place with
// nothing of it beside the line is the line. The pen crosses lines (its ink
// beside the line bridges the line's width) or runs along one, wider or
// darker than the line, holding more ink across it than the line's own.

#include "UPlane.h"

// `ink` on the straightened sheet, whose grid has the given pitch (pixels per
// millimetre along x and y).
void EraseGridLines(TPlane& ink, double pxPerMmX, double pxPerMmY);

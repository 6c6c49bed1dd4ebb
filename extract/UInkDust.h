#pragma once
// Single pixels of noise in the ink: a scanner's dust or a sensor's lost
// pixels leave dots of ink with no ink beside them and holes of paper
// inside a stroke. No pen draws either, and both break what is read from
// the pen's strokes (a pulse's upright cut in two, a row of dots taken
// for a trace), so they are taken out before anything is read.

#include "UPlane.h"

// Each pixel whose eight neighbours hold less than an eighth of its ink
// drops to theirs (a thin stroke at a low resolution still spreads more of
// its ink beside each pixel); each pixel with less than a quarter of the ink of both
// its neighbours above and below, each at least half dark, rises to the
// lesser of them, as do two such pixels one above the other. Paper between ink left and right only may be the pen's
// gap between a spike's strokes and stays. Both read the plane as it was
// given.
void RemoveDust(TPlane& ink);

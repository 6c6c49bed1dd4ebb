#pragma once
// Where each panel lies in record time. All leads of a chart are recorded
// at once, so a panel's beats fall at the same moments as the rhythm
// strip's: the panel is placed where its QRS complexes line up with the
// strip's. That tells apart layouts that print the same columns at
// different times (a second column showing 0-5 s or 5-10 s), and catches a
// wrong column pitch or a panel printed with a delay.

#include "UExtract.h"

#include <vector>

// The record time at which each panel starts. `starts[i]` holds what the
// layout reads for panel i (its first entry the usual reading, the others
// alternatives). Panels of one group (`groups[i]`, one column of the sheet)
// take the same reading: the one whose beats line up with the strip's. A
// panel whose reading is off by more than a QRS complex's spread between
// leads is moved to where its beats line up (a fifth of a second at most:
// a regular rhythm lines up again an RR interval on). Without a rhythm
// strip, or where the beats do not tell, the usual reading. Rhythm strips
// keep theirs.
std::vector<double> PanelStarts(const std::vector<TPanel>& panels, const std::vector<std::vector<double>>& starts,
                                const std::vector<int>& groups);

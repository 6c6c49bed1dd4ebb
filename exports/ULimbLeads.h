#pragma once
// The six limb leads of an extraction as a lead table: the rows of the
// longest run in which leads I and II are both printed, I and II as read and
// the other four from them, as the limb leads are bound to: III = II − I,
// aVR = −(I + II)/2, aVL = I − II/2, aVF = II − I/2. What the lead text
// writes and what the electrical axis is taken from.

#include "UAxis.h"
#include "UData.h"
#include "USignalTable.h"

// Empty when no row has both I and II.
TArrData LimbLeadRows(TSignalTable& table);

// The axis of the chart's limb leads, sampled at DefaultLeadRateHz whatever
// rate the signal files take, so that it does not depend on --rate;
// undetermined when I and II are never printed together.
TAxis ExtractionAxis(const TExtraction& extraction);

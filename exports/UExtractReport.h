#pragma once
// The report of an extraction as JSON, for a person checking a chart or a
// program sorting many: what was found on the paper (grid, pitch, turn,
// layout), the scale used and where it came from, each panel (lead, whether
// its name was read, box, time span, rhythm strip or not, share of columns
// with ink), each lead as the signal files give it, the Einthoven residual,
// the electrical axis of the limb leads and the time each step took.

#include "UAxis.h"
#include "UExtract.h"

#include <string>
#include <string_view>

// `chart`: the chart's file name as given.
std::string ExtractReportJson(const TExtraction& extraction, const TAxis& axis, std::string_view chart);

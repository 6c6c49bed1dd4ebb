#pragma once
// Where a scale of an extraction came from, by name: "pulse", "default",
// "option", as the report and the overlay give it.

#include "UExtract.h"

const char* ScaleSourceName(TScaleSource source);

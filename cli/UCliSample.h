#pragma once
// tavellin-cli sample: a synthetic chart to try the road on.

#include "UCliCommon.h"

extern const TCliCommand SampleCommand;

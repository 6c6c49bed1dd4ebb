#pragma once
// tavellin-cli extract: the 12 leads printed on chart pictures, in
// millivolts over seconds, as CSV, WFDB records or lead text.

#include "UCliCommon.h"

extern const TCliCommand ExtractCommand;

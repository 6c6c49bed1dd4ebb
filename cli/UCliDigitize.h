#pragma once
// tavellin-cli digitize: the window's chart road over chart files.

#include "UCliCommon.h"

extern const TCliCommand DigitizeCommand;

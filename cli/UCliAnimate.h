#pragma once
// tavellin-cli animate: the window's hexaxial animation as an animated GIF.

#include "UCliCommon.h"

extern const TCliCommand AnimateCommand;

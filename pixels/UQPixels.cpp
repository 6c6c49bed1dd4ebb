#include "UQPixels.h"

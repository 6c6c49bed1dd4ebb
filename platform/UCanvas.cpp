#include "UCanvas.h"

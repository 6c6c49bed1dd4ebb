#include "UGrid.h"

#include "UData.h"

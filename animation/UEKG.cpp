#include "UEKG.h"

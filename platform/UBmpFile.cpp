#include "UBmpFile.h"

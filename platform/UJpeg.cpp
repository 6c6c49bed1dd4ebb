#include "UJpeg.h"

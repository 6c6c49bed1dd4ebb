#include "UFileIO.h"

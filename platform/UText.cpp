#include "UText.h"

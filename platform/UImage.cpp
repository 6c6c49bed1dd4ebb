#include "UImage.h"

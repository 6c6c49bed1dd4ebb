#include "UNumText.h"

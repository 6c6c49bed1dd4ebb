#include "UMemo.h"

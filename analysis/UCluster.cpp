#include "UCluster.h"

#pragma once
// Module start-up and shutdown of the shared objects, in their fixed order:
// Clusters, Data, EKG up; EKG, Data, Clusters down.

#include "UTimer.h"

#include <memory>

void StartModules(std::unique_ptr<ITimer> animationTimer);
void StopModules();

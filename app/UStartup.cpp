/*
 * Starts the modules, handing ownership of the timer to the last one, and stops them in reverse
 * order.
 */
#include "UStartup.h"

#include "UCluster.h"
#include "UData.h"
#include "UEKG.h"

void StartModules(std::unique_ptr<ITimer> animationTimer)
{
    UCluster_Initialize();
    UData_Initialize();
    UEKG_Initialize(std::move(animationTimer));
}

void StopModules()
{
    UEKG_Finalize();
    UData_Finalize();
    UCluster_Finalize();
}

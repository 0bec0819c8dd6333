// The fleet-health singleton for the documents; it starts the process's
// monitor when the documents first use it.
#include "bridge.h"
#include "fleet/fleetmonitor.h"

namespace backend {

void registerFleetTypes(const char *module)
{
    registerShared<fleet::FleetMonitor>(module, "FleetVitals", [] {
        fleet::FleetMonitor *monitor = fleetMonitor();
        monitor->start();
        return monitor;
    });
}

} // namespace backend

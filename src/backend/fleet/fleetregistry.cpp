// Registers the fleet-health types with the documents' module and starts the
// process-wide monitor (one call from the registry in bridge.cpp).
#include "fleet/fleetmonitor.h"

#include "bridge.h"

#include <QQmlEngine>

namespace backend {

void registerFleetTypes(const char *module)
{
    qmlRegisterSingletonType<fleet::FleetMonitor>(module, 1, 0, "FleetVitals",
                                                  [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                      fleet::FleetMonitor *monitor = fleet::FleetMonitor::instance();
                                                      monitor->start();
                                                      return sharedWithEngine(monitor);
                                                  });
}

} // namespace backend

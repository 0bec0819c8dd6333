// Finding phones for the documents: the adb bridge, other machines' adb
// servers, the LAN scan, and what this machine's set-up lacks.
#include "bridge.h"
#include "discovery/adbbridge.h"
#include "discovery/adbserversbridge.h"
#include "discovery/scanwifibridge.h"
#include "discovery/setupcheck.h"

namespace backend {

void registerDiscoveryTypes(const char *module)
{
    registerShared<AdbBridge>(module, "AdbBridge", [] {
        static AdbBridge *bridge = new AdbBridge(deviceManager());
        return bridge;
    });
    registerShared<AdbServersBridge>(module, "AdbServers", [] {
        static AdbServersBridge *servers = new AdbServersBridge(deviceManager(), sharedModel());
        return servers;
    });
    registerShared<ScanWifiBridge>(module, "ScanWifiViewModel", [] {
        static ScanWifiBridge *scan = new ScanWifiBridge();
        return scan;
    });
    registerShared<SetupCheck>(module, "SetupCheck", setupCheck);
}

} // namespace backend

// The application manager: lists over the sessions, operations through the backend command service.
#include "apps/appmanagerbridge.h"
#include "bridge.h"
#include "session/idevicemanage.h"

namespace backend {

void registerAppTypes(const char *module)
{
    registerShared<AppManagerBridge>(module, "AppManager", [] {
        static AppManagerBridge *manager =
            new AppManagerBridge(mirrorManager(), &qsc::IDeviceManage::getInstance(), adbCommandBridge());
        return manager;
    });
}

} // namespace backend

// The device list, its groups and the devices in it, for the documents.
#include "bridge.h"
#include "devicelist/devicelistgroupfiltermodelbridge.h"
#include "devicelist/devicelistviewmodelbridge.h"
#include "devicelist/groupfilterproxymodelbridge.h"
#include "devicelist/groupviewmodelbridge.h"
#include "devicelist/qmldevice.h"

namespace backend {

// Registers under `module` 1.0: DeviceViewModel as a type QML can refer to but not create; the
// view model, device filter and group model through registerShared, each with the object given
// beside it; and GroupFilterProxyModel as a type each document can create.
void registerDeviceListTypes(const char *module)
{
    qmlRegisterUncreatableType<QmlDevice>(module, 1, 0, "DeviceViewModel",
                                          QStringLiteral("DeviceViewModel is created by DeviceListViewModel"));
    registerShared<DeviceListViewModelBridge>(module, "DeviceListViewModel", deviceListViewModel);
    registerShared<DeviceListGroupFilterModelBridge>(module, "DeviceListGroupFilterModel", filterProxy);
    registerShared<GroupViewModelBridge>(module, "GroupViewModel", groupViewModel);
    qmlRegisterType<GroupFilterProxyModelBridge>(module, 1, 0, "GroupFilterProxyModel");
}

} // namespace backend

#include "bridge.h"

#include "adbbridge.h"
#include "devicelistmodel.h"
#include "devicemanager.h"
#include "mirrormanager.h"
#include "qmldevice.h"

#include <QQmlEngine>

namespace backend {

namespace {
constexpr char kModule[] = "VarelGroupControl";
} // namespace

// Called on the user-interface thread only.
DeviceListModel *sharedModel()
{
    static DeviceListModel *model = nullptr;
    if (!model)
        model = new DeviceListModel();
    return model;
}

DeviceManager *deviceManager()
{
    static DeviceManager *manager = nullptr;
    if (!manager)
        manager = new DeviceManager(sharedModel());
    return manager;
}

MirrorManager *mirrorManager()
{
    static MirrorManager *manager = nullptr;
    if (!manager) {
        DeviceListModel *model = sharedModel();
        manager = new MirrorManager(model);
        manager->setObjectName(QStringLiteral("MirrorManager"));
    }
    return manager;
}

QObject *createAdbBridge(QQmlEngine *, QJSEngine *)
{
    static AdbBridge *bridge = new AdbBridge(deviceManager());
    return bridge;
}

void registerTypes()
{
    qmlRegisterUncreatableType<QmlDevice>(kModule, 1, 0, "DeviceViewModel",
                                          QStringLiteral("DeviceViewModel is created by DeviceListViewModel"));
    qmlRegisterSingletonType<AdbBridge>(kModule, 1, 0, "AdbBridge", createAdbBridge);
}

} // namespace backend

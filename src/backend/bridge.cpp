#include "bridge.h"

#include "adbbridge.h"
#include "adbcommandbridge.h"
#include "devicelistmodel.h"
#include "devicemanager.h"
#include "languagemanagebridge.h"
#include "mirrormanager.h"
#include "nativedialogbridge.h"
#include "qmldevice.h"
#include "qmldevicecontroller.h"

#include <QQmlEngine>

namespace backend {

constexpr char kModule[] = "VarelGroupControl";

// Singletons handed to the engine belong to it from then on; keep the engine
// from deleting objects the backend still uses.
QObject *sharedWithEngine(QObject *object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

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

AdbCommandBridge *adbCommandBridge()
{
    static AdbCommandBridge *bridge = nullptr;
    if (!bridge)
        bridge = new AdbCommandBridge(deviceManager());
    return bridge;
}

LanguageManageBridge *languageManage()
{
    return LanguageManageBridge::instance();
}

QObject *createAdbBridge(QQmlEngine *, QJSEngine *)
{
    static AdbBridge *bridge = new AdbBridge(deviceManager());
    return sharedWithEngine(bridge);
}

QObject *createAdbCommandBridge(QQmlEngine *, QJSEngine *)
{
    // A second instance: QML documents and backend callers never hear each other's results.
    static AdbCommandBridge *bridge = new AdbCommandBridge(deviceManager());
    return sharedWithEngine(bridge);
}

QObject *createNativeDialog(QQmlEngine *, QJSEngine *)
{
    return sharedWithEngine(NativeDialogBridge::instance());
}

void registerTypes()
{
    qmlRegisterUncreatableType<QmlDevice>(kModule, 1, 0, "DeviceViewModel",
                                          QStringLiteral("DeviceViewModel is created by DeviceListViewModel"));
    qmlRegisterUncreatableType<QmlDeviceController>(kModule, 1, 0, "DeviceControllerViewModel",
                                                    QStringLiteral("DeviceControllerViewModel is created by DeviceViewModel"));
    qmlRegisterSingletonType<AdbBridge>(kModule, 1, 0, "AdbBridge", createAdbBridge);
    qmlRegisterSingletonType<AdbCommandBridge>(kModule, 1, 0, "AdbCommandBridge", createAdbCommandBridge);
    qmlRegisterSingletonType<LanguageManageBridge>(kModule, 1, 0, "LanguageManage", createLanguageManage);
    qmlRegisterSingletonType<NativeDialogBridge>(kModule, 1, 0, "NativeDialog", createNativeDialog);
}

} // namespace backend

QObject *createLanguageManage(QQmlEngine *, QJSEngine *)
{
    return backend::sharedWithEngine(LanguageManageBridge::instance());
}

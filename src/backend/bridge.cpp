#include "bridge.h"

#include "apps/appmanagerbridge.h"
#include "devicelist/devicelistgroupfiltermodelbridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/devicelistviewmodelbridge.h"
#include "devicelist/groupfilterproxymodelbridge.h"
#include "devicelist/groupviewmodelbridge.h"
#include "devicelist/qmldevice.h"
#include "discovery/adbbridge.h"
#include "discovery/adbserversbridge.h"
#include "discovery/devicemanager.h"
#include "discovery/scanwifibridge.h"
#include "discovery/setupcheck.h"
#include "mirror/mirrormanager.h"
#include "mirror/qmldevicecontroller.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "operator/shellviewmodel.h"
#include "operator/textdistributeviewmodel.h"
#include "operator/timedtaskviewmodel.h"
#include "operator/varelchatviewmodel.h"
#include "render/videoframeitem.h"
#include "services/adbcommandbridge.h"
#include "services/configtablebridge.h"
#include "services/languagemanagebridge.h"
#include "services/nativedialogbridge.h"
#include "windows/passwordgeometry.h"
#include "windows/windowlayout.h"

#include <QPointer>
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

namespace {
QPointer<MirrorManager> g_mirrorManager;
bool g_mirrorManagerHandedIn = false;
} // namespace

MirrorManager *mirrorManager()
{
    if (!g_mirrorManager && !g_mirrorManagerHandedIn) {
        DeviceListModel *model = sharedModel();
        g_mirrorManager = new MirrorManager(model);
        g_mirrorManager->setObjectName(QStringLiteral("MirrorManager"));
    }
    return g_mirrorManager;
}

void useMirrorManager(MirrorManager *manager)
{
    g_mirrorManager = manager;
    g_mirrorManagerHandedIn = true;
}

operations::Operations *operations()
{
    static operations::Operations *core = nullptr;
    if (!core)
        core = new operations::Operations(sharedModel());
    return core;
}

AdbCommandBridge *adbCommandBridge()
{
    static AdbCommandBridge *bridge = nullptr;
    if (!bridge)
        bridge = new AdbCommandBridge(deviceManager(), nullptr, operations(), QStringLiteral("backend"));
    return bridge;
}

LanguageManageBridge *languageManage()
{
    return LanguageManageBridge::instance();
}

DeviceListGroupFilterModelBridge *filterProxy()
{
    static DeviceListGroupFilterModelBridge *proxy = nullptr;
    if (!proxy)
        proxy = new DeviceListGroupFilterModelBridge(sharedModel());
    return proxy;
}

QObject *createDeviceListViewModel(QQmlEngine *, QJSEngine *)
{
    static DeviceListViewModelBridge *viewModel = nullptr;
    if (!viewModel)
        viewModel = new DeviceListViewModelBridge(sharedModel());
    return sharedWithEngine(viewModel);
}

QObject *createGroupFilterModel(QQmlEngine *, QJSEngine *)
{
    return sharedWithEngine(filterProxy());
}

QObject *createGroupViewModel(QQmlEngine *, QJSEngine *)
{
    static GroupViewModelBridge *viewModel = nullptr;
    if (!viewModel)
        viewModel = new GroupViewModelBridge(sharedModel());
    return sharedWithEngine(viewModel);
}

QObject *createAdbBridge(QQmlEngine *, QJSEngine *)
{
    static AdbBridge *bridge = new AdbBridge(deviceManager());
    return sharedWithEngine(bridge);
}

QObject *createAdbCommandBridge(QQmlEngine *, QJSEngine *)
{
    // A second instance: QML documents and backend callers never hear each
    // other's results, and each has a serial lane of its own.
    static AdbCommandBridge *bridge =
        new AdbCommandBridge(deviceManager(), nullptr, operations(), QStringLiteral("documents"));
    return sharedWithEngine(bridge);
}

QObject *createScanWifi(QQmlEngine *, QJSEngine *)
{
    static ScanWifiBridge *scan = new ScanWifiBridge();
    return sharedWithEngine(scan);
}

QObject *createNativeDialog(QQmlEngine *, QJSEngine *)
{
    return sharedWithEngine(NativeDialogBridge::instance());
}

// The operator windows: the documents' command service for the shell table
// and the timed tasks, and one timed-task list for the process, which drops
// the tasks of the phones the device list names.
AdbCommandBridge *documentAdbCommandBridge()
{
    return static_cast<AdbCommandBridge *>(createAdbCommandBridge(nullptr, nullptr));
}

QObject *createTimedTaskViewModel(QQmlEngine *, QJSEngine *)
{
    static TimedTaskViewModel *viewModel = nullptr;
    if (!viewModel) {
        viewModel = new TimedTaskViewModel();
        auto *devices = static_cast<DeviceListViewModelBridge *>(createDeviceListViewModel(nullptr, nullptr));
        QObject::connect(devices, &DeviceListViewModelBridge::signalRemoveTasksForDevices, viewModel,
                         &TimedTaskViewModel::removeTasksForDevices);
    }
    return sharedWithEngine(viewModel);
}

void registerTypes()
{
    qmlRegisterType<VideoFrameItem>(kModule, 1, 0, "VideoFrameItem");
    qmlRegisterUncreatableType<QmlDevice>(kModule, 1, 0, "DeviceViewModel",
                                          QStringLiteral("DeviceViewModel is created by DeviceListViewModel"));
    qmlRegisterUncreatableType<operations::Job>(kModule, 1, 0, "Job",
                                                QStringLiteral("Jobs are made by the operations core"));
    qmlRegisterUncreatableType<QmlDeviceController>(kModule, 1, 0, "DeviceControllerViewModel",
                                                    QStringLiteral("DeviceControllerViewModel is created by DeviceViewModel"));
    qmlRegisterSingletonType<DeviceListViewModelBridge>(kModule, 1, 0, "DeviceListViewModel", createDeviceListViewModel);
    qmlRegisterSingletonType<DeviceListGroupFilterModelBridge>(kModule, 1, 0, "DeviceListGroupFilterModel",
                                                               createGroupFilterModel);
    qmlRegisterSingletonType<GroupViewModelBridge>(kModule, 1, 0, "GroupViewModel", createGroupViewModel);
    qmlRegisterType<GroupFilterProxyModelBridge>(kModule, 1, 0, "GroupFilterProxyModel");
    qmlRegisterSingletonType<AdbBridge>(kModule, 1, 0, "AdbBridge", createAdbBridge);
    qmlRegisterSingletonType<AdbCommandBridge>(kModule, 1, 0, "AdbCommandBridge", createAdbCommandBridge);
    // The adb servers of other machines whose phones this console lists.
    qmlRegisterSingletonType<AdbServersBridge>(kModule, 1, 0, "AdbServers", [](QQmlEngine *, QJSEngine *) -> QObject * {
        static AdbServersBridge *servers = new AdbServersBridge(deviceManager(), sharedModel());
        return sharedWithEngine(servers);
    });
    qmlRegisterSingletonType<ScanWifiBridge>(kModule, 1, 0, "ScanWifiViewModel", createScanWifi);
    qmlRegisterSingletonType<LanguageManageBridge>(kModule, 1, 0, "LanguageManage", createLanguageManage);
    qmlRegisterSingletonType<NativeDialogBridge>(kModule, 1, 0, "NativeDialog", createNativeDialog);
    // Every "VarelConfig" key's default, for ConfigViewModel.
    qmlRegisterSingletonType<ConfigTableBridge>(
        kModule, 1, 0, "ConfigTable", [](QQmlEngine *, QJSEngine *) -> QObject * { return new ConfigTableBridge(); });
    // The batch windows' view models (batch/batchregistry.cpp); declared here
    // so that they take one place in this registry.
    void registerBatchTypes(const char *module);
    registerBatchTypes(kModule);
    // The quick actions, the rubber band and automatic mirroring (actions/actionsregistry.cpp).
    void registerActionTypes(const char *module);
    registerActionTypes(kModule);
    qmlRegisterType<ShellViewModel>(kModule, 1, 0, "ShellViewModel");
    qmlRegisterSingletonType<TimedTaskViewModel>(kModule, 1, 0, "TimedTaskViewModel", createTimedTaskViewModel);
    qmlRegisterType<TextDistributeViewModel>(kModule, 1, 0, "TextDistributeViewModel");
    qmlRegisterType<VarelChatViewModel>(kModule, 1, 0, "VarelChatViewModel");
    // The application manager: lists over the sessions, operations through the backend command service.
    qmlRegisterSingletonType<AppManagerBridge>(kModule, 1, 0, "AppManager", [](QQmlEngine *, QJSEngine *) -> QObject * {
        static AppManagerBridge *manager = new AppManagerBridge();
        return sharedWithEngine(manager);
    });
    // Device windows: their geometry and tiling, and the unlock pattern editor's geometry.
    qmlRegisterSingletonType<WindowLayout>(kModule, 1, 0, "WindowLayout", [](QQmlEngine *, QJSEngine *) -> QObject * {
        return new WindowLayout();
    });
    qmlRegisterSingletonType<PasswordGeometry>(kModule, 1, 0, "PasswordGeometry",
                                               [](QQmlEngine *, QJSEngine *) -> QObject * { return new PasswordGeometry(); });
    // What this machine's set-up lacks (adb, server file), and which files are in use.
    qmlRegisterSingletonType<SetupCheck>(kModule, 1, 0, "SetupCheck", [](QQmlEngine *, QJSEngine *) -> QObject * {
        return sharedWithEngine(SetupCheck::instance());
    });
    // Thumbnails of phones out of view, and each phone's stream health.
    qmlRegisterSingletonType<MirrorManager>(kModule, 1, 0, "MirrorStreams", [](QQmlEngine *, QJSEngine *) -> QObject * {
        return sharedWithEngine(mirrorManager());
    });
    // The update checker and the link configuration (online/onlineregistry.cpp).
    void registerOnlineTypes(const char *module);
    registerOnlineTypes(kModule);
    void registerRecordingTypes(const char *module);
    registerRecordingTypes(kModule);
}

} // namespace backend

QObject *createLanguageManage(QQmlEngine *, QJSEngine *)
{
    return backend::sharedWithEngine(LanguageManageBridge::instance());
}

// The registry: every process-wide service made once, with the services it
// needs handed in, and the feature folders' registrations with the engine.
#include "bridge.h"

#include "automation/automationcontrol.h"
#include "devicelist/automirror.h"
#include "devicelist/devicelistgroupfiltermodelbridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/devicelistviewmodelbridge.h"
#include "devicelist/groupviewmodelbridge.h"
#include "discovery/devicemanager.h"
#include "discovery/setupcheck.h"
#include "fleet/fleetmonitor.h"
#include "mirror/mirrormanager.h"
#include "operations/operations.h"
#include "operator/timedtaskviewmodel.h"
#include "recording/recordingmanager.h"
#include "services/adbcommandbridge.h"
#include "services/languagemanagebridge.h"
#include "services/nativedialogbridge.h"

#include <QCoreApplication>
#include <QPointer>

namespace backend {

QObject *sharedWithEngine(QObject *object)
{
    // C++ ownership keeps the engine from deleting the object when it collects or tears down; the
    // same pointer is returned for use inline in a singleton factory.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

void buildServices()
{
    // Each accessor is called once so these services exist before any document loads. Every
    // accessor builds its own dependencies through their accessors, so the order here is not
    // load-bearing. The fleet monitor and the recording manager are not made here; they appear on
    // first use.
    languageManage();
    nativeDialog();
    sharedModel();
    deviceManager();
    operations();
    adbCommandBridge();
    documentAdbCommandBridge();
    mirrorManager();
    filterProxy();
    deviceListViewModel();
    groupViewModel();
    timedTasks();
    setupCheck();
    autoMirror();
    automationControl();
}

DeviceListModel *sharedModel()
{
    // A function-local static, made on the first call with no parent and never deleted.
    static DeviceListModel *model = new DeviceListModel();
    return model;
}

DeviceManager *deviceManager()
{
    static DeviceManager *manager = new DeviceManager(sharedModel());
    return manager;
}

namespace {
// A QPointer reads back as null once the manager is deleted. The flag records that a manager was
// handed in.
QPointer<MirrorManager> g_mirrorManager;
bool g_mirrorManagerHandedIn = false;
} // namespace

MirrorManager *mirrorManager()
{
    // After useMirrorManager, no own manager is ever made, even if the handed-in one is null or
    // gone; the accessor then returns null.
    if (!g_mirrorManager && !g_mirrorManagerHandedIn) {
        g_mirrorManager = new MirrorManager(sharedModel());
        g_mirrorManager->setObjectName(QStringLiteral("MirrorManager"));
    }
    return g_mirrorManager;
}

void useMirrorManager(MirrorManager *manager)
{
    // Services already built with an earlier manager, such as the auto mirror or fleet monitor,
    // keep the one they were given.
    g_mirrorManager = manager;
    g_mirrorManagerHandedIn = true;
}

operations::Operations *operations()
{
    static operations::Operations *core = new operations::Operations(sharedModel());
    return core;
}

AdbCommandBridge *adbCommandBridge()
{
    // The two bridges share the device manager and the operations core and differ only in their
    // name. The "documents" one is what the view models' default constructors use.
    static AdbCommandBridge *bridge =
        new AdbCommandBridge(deviceManager(), nullptr, operations(), QStringLiteral("backend"));
    return bridge;
}

AdbCommandBridge *documentAdbCommandBridge()
{
    static AdbCommandBridge *bridge =
        new AdbCommandBridge(deviceManager(), nullptr, operations(), QStringLiteral("documents"));
    return bridge;
}

DeviceListGroupFilterModelBridge *filterProxy()
{
    static DeviceListGroupFilterModelBridge *proxy = new DeviceListGroupFilterModelBridge(sharedModel());
    return proxy;
}

DeviceListViewModelBridge *deviceListViewModel()
{
    static DeviceListViewModelBridge *viewModel = new DeviceListViewModelBridge(sharedModel());
    return viewModel;
}

GroupViewModelBridge *groupViewModel()
{
    static GroupViewModelBridge *groups = new GroupViewModelBridge(sharedModel());
    return groups;
}

TimedTaskViewModel *timedTasks()
{
    // The lambda runs only with the static's initialisation, so the task-removal connection is
    // made exactly once.
    static TimedTaskViewModel *tasks = [] {
        auto *made = new TimedTaskViewModel(sharedModel(), documentAdbCommandBridge());
        QObject::connect(deviceListViewModel(), &DeviceListViewModelBridge::signalRemoveTasksForDevices, made,
                         &TimedTaskViewModel::removeTasksForDevices);
        return made;
    }();
    return tasks;
}

LanguageManageBridge *languageManage()
{
    static LanguageManageBridge *language = new LanguageManageBridge();
    return language;
}

NativeDialogBridge *nativeDialog()
{
    static NativeDialogBridge *dialogs = new NativeDialogBridge();
    return dialogs;
}

SetupCheck *setupCheck()
{
    // Unlike the other services, this one is parented to the application object.
    static SetupCheck *check = new SetupCheck(sharedModel(), QCoreApplication::instance());
    return check;
}

AutoMirror *autoMirror()
{
    // Takes mirrorManager() as it is at this moment; a null manager makes startUsablePhones do
    // nothing.
    static AutoMirror *automatic = new AutoMirror(sharedModel(), deviceManager(), mirrorManager());
    return automatic;
}

automation::AutomationControl *automationControl()
{
    static automation::AutomationControl *control = new automation::AutomationControl();
    return control;
}

namespace {
QPointer<fleet::FleetMonitor> g_fleetMonitor;
} // namespace

fleet::FleetMonitor *fleetMonitor()
{
    // Unlike the function statics, the monitor is made again if it was deleted, because the
    // QPointer has become null.
    if (!g_fleetMonitor) {
        g_fleetMonitor = new fleet::FleetMonitor(sharedModel(), operations());
        g_fleetMonitor->setMirrorManager(mirrorManager());
    }
    return g_fleetMonitor;
}

fleet::FleetMonitor *existingFleetMonitor()
{
    // Never creates a monitor; returns null until fleetMonitor() has run, or after the monitor is
    // deleted.
    return g_fleetMonitor;
}

recording::RecordingManager *recordings()
{
    static QPointer<recording::RecordingManager> manager;
    // The same pattern: made again whenever the previous manager was deleted.
    if (!manager)
        manager = new recording::RecordingManager(operations(), mirrorManager());
    return manager;
}

void registerTypes()
{
    // Each feature folder registers its own types and singletons under kModule.
    registerActionTypes(kModule);
    registerAppTypes(kModule);
    registerAutomationTypes(kModule);
    registerBatchTypes(kModule);
    registerDeviceListTypes(kModule);
    registerDiscoveryTypes(kModule);
    registerFilesTypes(kModule);
    registerFleetTypes(kModule);
    registerLogTypes(kModule);
    registerMirrorTypes(kModule);
    registerOnlineTypes(kModule);
    registerOperationTypes(kModule);
    registerOperatorTypes(kModule);
    registerRecordingTypes(kModule);
    registerRenderTypes(kModule);
    registerServiceTypes(kModule);
    registerWindowTypes(kModule);
}

} // namespace backend

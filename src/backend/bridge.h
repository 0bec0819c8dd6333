// The process-wide backend objects, created on first use, and their
// registration with the Qt Quick engine as module "VarelGroupControl" 1.0.
// User-interface thread only.
#pragma once

#include <QString>

class QJSEngine;
class QObject;
class QQmlEngine;
class AdbCommandBridge;
class DeviceListGroupFilterModelBridge;
class DeviceListModel;
class DeviceManager;
class LanguageManageBridge;
class MirrorManager;
namespace operations {
class Operations;
}

namespace backend {

DeviceListModel *sharedModel();
DeviceManager *deviceManager();
// Creates the shared model first, then the mirror manager (and with it the session manager),
// unless one was handed in.
MirrorManager *mirrorManager();
// The mirror manager mirrorManager() returns from now on (a test's own, over its own device
// list); none once it is destroyed.
void useMirrorManager(MirrorManager *manager);
// The operations core: every batch job runs through it.
operations::Operations *operations();
// The command service of backend callers; QML documents get a separate instance.
AdbCommandBridge *adbCommandBridge();
LanguageManageBridge *languageManage();
// The sorted and filtered view of sharedModel() that the grid and the device list view model share.
DeviceListGroupFilterModelBridge *filterProxy();

QObject *createDeviceListViewModel(QQmlEngine *, QJSEngine *);
QObject *createGroupFilterModel(QQmlEngine *, QJSEngine *);
QObject *createGroupViewModel(QQmlEngine *, QJSEngine *);

QObject *createAdbBridge(QQmlEngine *, QJSEngine *);
QObject *createAdbCommandBridge(QQmlEngine *, QJSEngine *);
QObject *createScanWifi(QQmlEngine *, QJSEngine *);
QObject *createNativeDialog(QQmlEngine *, QJSEngine *);

// The operator windows: the documents' command service (the "AdbCommandBridge"
// singleton) and the process-wide timed tasks.
AdbCommandBridge *documentAdbCommandBridge();
QObject *createTimedTaskViewModel(QQmlEngine *, QJSEngine *);

void registerTypes();
QObject *sharedWithEngine(QObject *object);

} // namespace backend

QObject *createLanguageManage(QQmlEngine *, QJSEngine *);

// The process's services: each is made once, by the registry (bridge.cpp),
// with the services it needs handed to its constructor, and reached through
// these functions: the backend's one singleton style. main() builds them all
// at start-up (buildServices); a test world gets each on first use.
// User-interface thread only.
#pragma once

class AdbCommandBridge;
class AutoMirror;
class DeviceListGroupFilterModelBridge;
class DeviceListModel;
class DeviceListViewModelBridge;
class DeviceManager;
class LanguageManageBridge;
class MirrorManager;
class NativeDialogBridge;
class SetupCheck;
class TimedTaskViewModel;
class GroupViewModelBridge;
namespace automation {
class AutomationControl;
}
namespace fleet {
class FleetMonitor;
}
namespace recording {
class RecordingManager;
}
namespace operations {
class Operations;
}

namespace backend {

// Every service below, in the order they depend on each other.
void buildServices();

DeviceListModel *sharedModel();
DeviceManager *deviceManager();
// Made over the shared model (and with it the session manager), unless one was handed in.
MirrorManager *mirrorManager();
// The mirror manager mirrorManager() returns from now on (a test's own, over its own device
// list); none once it is destroyed.
void useMirrorManager(MirrorManager *manager);
// The operations core: every batch job runs through it.
operations::Operations *operations();
// The command service of backend callers, on the "backend" lanes.
AdbCommandBridge *adbCommandBridge();
// The documents' command service (the "AdbCommandBridge" singleton), on lanes of its own, so
// documents and backend callers never hear each other's tagged results.
AdbCommandBridge *documentAdbCommandBridge();
// The sorted and filtered view of sharedModel() that the grid and the device list view model share.
DeviceListGroupFilterModelBridge *filterProxy();
DeviceListViewModelBridge *deviceListViewModel();
GroupViewModelBridge *groupViewModel();
// One timed-task list for the process; it drops the tasks of phones the device list removes.
TimedTaskViewModel *timedTasks();
LanguageManageBridge *languageManage();
NativeDialogBridge *nativeDialog();
SetupCheck *setupCheck();
AutoMirror *autoMirror();
// The automation interface (settings, token, server); it listens only once started.
automation::AutomationControl *automationControl();
// The fleet monitor over the shared device list, made (not started) on first use: the documents
// start it when they first show fleet figures, so buildServices() leaves it out.
fleet::FleetMonitor *fleetMonitor();
// That monitor if it was made, else null (a window's table does not make one).
fleet::FleetMonitor *existingFleetMonitor();
// The screen recordings, over the operations core and the mirror manager of the moment.
recording::RecordingManager *recordings();

} // namespace backend

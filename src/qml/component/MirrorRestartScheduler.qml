import QtQuick 2.15
import VarelGroupControl 1.0

// Restarts mirroring once after the picture-quality settings stop changing:
// each change of the six keys below restarts a single-shot timer. Bit rate
// changes take effect at the next start of a stream and restart nothing.
QtObject {
    id: scheduler

    property var configViewModel: null
    property bool enabled: true
    property int interval: 700
    // Replaced in tests; by default the device list restarts every mirror.
    property var restartAction: function () {
        if (typeof DeviceListViewModel !== "undefined" && DeviceListViewModel
                && typeof DeviceListViewModel.restartMirroringWithNewConfig === "function")
            DeviceListViewModel.restartMirroringWithNewConfig()
    }

    function schedule() {
        timer.restart()
    }

    readonly property Timer timer: Timer {
        interval: scheduler.interval
        repeat: false
        onTriggered: scheduler.restartAction()
    }

    readonly property Connections watcher: Connections {
        target: scheduler.configViewModel
        enabled: scheduler.enabled
        function onSingleWindowResolutionRatioChanged() { scheduler.schedule() }
        function onSingleWindowFpsChanged() { scheduler.schedule() }
        function onGroupWindowResolutionRatioChanged() { scheduler.schedule() }
        function onGroupWindowFpsChanged() { scheduler.schedule() }
        function onCloseReverseChanged() { scheduler.schedule() }
        function onAutoScreenOffChanged() { scheduler.schedule() }
    }
}

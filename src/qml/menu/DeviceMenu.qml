import QtQuick 2.15
import QtQuick.Controls 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The device context menu: entries act on the selected phones unless they
// name the device the menu was opened on (curDeviceViewModel). Batch outcomes
// come back as toasts that count the phones that succeeded and failed.
// The root is `root`, never `menu`: inside an entry `menu` is the entry's own
// (sub)menu, which would shadow an id of that name.
FluentMenu {
    id: root
    objectName: "deviceMenu"

    property var mainWindow: null
    property var curDeviceViewModel: null
    readonly property real menuScale: LanguageManage.getMenuScale()
    readonly property string currentSerial: curDeviceViewModel ? curDeviceViewModel.serial : ""

    // At least the configured width; wider when a translation needs it, so no entry is cut.
    width: Math.max(160 * menuScale, implicitWidth)

    // The opener selects the device first (keeping the other selections).
    function openFor(device) {
        curDeviceViewModel = device
        if (device)
            device.select = true
        popup()
    }

    function hasSelection() {
        if (DeviceListViewModel.selectedDevicesCount > 0)
            return true
        if (mainWindow)
            mainWindow.showSelectDeviceTips()
        return false
    }
    function selectedSerials() { return DeviceListViewModel.getSelectedDevicesSerials() }
    function info(text) { if (mainWindow) mainWindow.showToastInfo(text) }
    function error(text) { if (mainWindow) mainWindow.showToastError(text) }
    function clearSelection() { DeviceListViewModel.setAllSelected(DeviceListViewModel.model, false) }

    function outcomeText(name, succeeded, skipped, failed) {
        var text = qsTr("%1: %2 succeeded, %3 failed").arg(name).arg(succeeded).arg(failed)
        if (skipped > 0)
            text += qsTr(", %1 not reached").arg(skipped)
        return text
    }
    function reportOutcome(name, succeeded, skipped, failed) {
        var text = outcomeText(name, succeeded, skipped, failed)
        if (failed > 0 || skipped > 0)
            error(text)
        else
            info(text)
    }

    FluentMenuItem {
        objectName: "menuStartMirror"
        text: qsTr("Start mirror")
        onTriggered: if (root.hasSelection()) DeviceListViewModel.startMirrorSelectDevice()
    }
    FluentMenuItem {
        objectName: "menuStopMirror"
        text: qsTr("Stop mirror")
        onTriggered: if (root.hasSelection()) DeviceListViewModel.stopMirrorSelectDevice()
    }
    FluentMenuItem {
        objectName: "menuOpenSingleWindow"
        text: qsTr("Open single window")
        onTriggered: if (root.hasSelection()) DeviceListViewModel.openSingleWindowSelectDevice()
    }
    FluentMenuItem {
        objectName: "menuCloseSingleWindow"
        text: qsTr("Close single window")
        onTriggered: if (root.hasSelection()) DeviceListViewModel.closeSingleWindowSelectDevice()
    }
    FluentMenuItem {
        objectName: "menuVarelChat"
        text: qsTr("Varel chat")
        onTriggered: if (root.mainWindow) root.mainWindow.deviceWindowManager.showVarelChatForDevice(root.curDeviceViewModel)
    }

    VarelActionsMenu { id: actionsMenu; mainWindow: root.mainWindow }

    AppManageMenu {
        id: appMenu
        mainWindow: root.mainWindow
        serial: root.currentSerial
        deviceMenu: root
    }

    FluentMenu {
        id: tagGroupMenu
        objectName: "tagGroupMenu"
        title: qsTr("Tag group")
        width: Math.max(160 * root.menuScale, implicitWidth)
        // The user groups only; the model is live, so a group added since the last opening is there.
        enabled: groupItems.count > 0
        Instantiator {
            id: groupItems
            model: GroupViewModel.liteGroupListModel()
            delegate: FluentMenuItem {
                objectName: "tagGroup_" + model.groupId
                text: model.groupName
                onTriggered: root.tagGroup(model.groupId, model.rawName)
            }
            // An entry added to a menu that was empty lands outside its zero-height list
            // (drawn nowhere, not clickable) until the list lays itself out again.
            onObjectAdded: function (index, object) {
                tagGroupMenu.insertItem(index, object)
                tagGroupMenu.contentItem.forceLayout()
            }
            onObjectRemoved: function (index, object) {
                tagGroupMenu.removeItem(object)
                tagGroupMenu.contentItem.forceLayout()
            }
        }
    }
    function tagGroup(groupId, groupName) {
        var count = DeviceListViewModel.selectedDevicesCount
        if (count === 0) {
            hasSelection()
            return
        }
        DeviceListViewModel.addGroupSelectDevice(groupId)
        // The tagged phones leave the "Ungrouped" view.
        if (DeviceListViewModel.currentGroup === -1)
            clearSelection()
        info(qsTr("%1 device(s) tagged into %2").arg(count).arg(groupName))
    }

    FluentMenuItem {
        objectName: "menuClearGroupTag"
        text: qsTr("Clear current group tag")
        onTriggered: {
            var count = DeviceListViewModel.selectedDevicesCount
            DeviceListViewModel.removeCurrentGroupSelectDevice()
            var g = DeviceListViewModel.currentGroup
            if (g !== 0 && g !== -1)
                root.clearSelection()
            root.info(qsTr("Group tag cleared on %1 device(s)").arg(count))
        }
    }
    FluentMenuItem {
        objectName: "menuRemoveTasks"
        text: qsTr("Remove timed tasks")
        onTriggered: {
            var count = DeviceListViewModel.selectedDevicesCount
            DeviceListViewModel.removeAllTasksSelectDevice()
            root.reportOutcome(text, count, 0, 0)
        }
    }
    FluentMenuItem {
        objectName: "menuRemoveHistory"
        text: qsTr("Remove history device")
        onTriggered: if (root.hasSelection()) DeviceListViewModel.removeHistoryDeviceSelectDevice()
    }
    FluentMenuItem {
        objectName: "menuModifyNumber"
        text: qsTr("Modify number")
        onTriggered: if (root.mainWindow) root.mainWindow.popups.showNumberInput(root.curDeviceViewModel)
    }
    FluentMenuItem {
        objectName: "menuModifyName"
        text: qsTr("Modify name")
        onTriggered: if (root.mainWindow) root.mainWindow.popups.showNameInput(root.curDeviceViewModel)
    }
    FluentMenuItem {
        objectName: "menuPhoneParameters"
        text: qsTr("Phone parameters")
        onTriggered: if (root.hasSelection() && root.mainWindow) root.mainWindow.popups.showResolutionPopup()
    }

    FluentMenu {
        id: orientationMenu
        objectName: "orientationMenu"
        title: qsTr("Mirror orientation")
        width: Math.max(105 * root.menuScale, implicitWidth)
        Instantiator {
            model: [
                { text: QT_TR_NOOP("Unlock"), lock: 0, angle: 0 },
                { text: QT_TR_NOOP("Lock 0"), lock: 1, angle: 0 },
                { text: QT_TR_NOOP("Lock 90"), lock: 1, angle: 90 },
                { text: QT_TR_NOOP("Lock 180"), lock: 1, angle: 180 },
                { text: QT_TR_NOOP("Lock 270"), lock: 1, angle: 270 }
            ]
            FluentMenuItem {
                objectName: "orientation_" + modelData.lock + "_" + modelData.angle
                text: qsTr(modelData.text)
                onTriggered: {
                    if (!root.hasSelection())
                        return
                    var count = DeviceListViewModel.selectedDevicesCount
                    DeviceListViewModel.setCaptureOrientationSelectDevice(modelData.lock, modelData.angle)
                    root.reportOutcome(qsTr("Mirror orientation"), count, 0, 0)
                }
            }
            onObjectAdded: function (index, object) { orientationMenu.insertItem(index, object) }
            onObjectRemoved: function (index, object) { orientationMenu.removeItem(object) }
        }
    }

    FluentMenu {
        id: infoMenu
        objectName: "deviceInfoMenu"
        title: qsTr("Device info")
        width: 200 * root.menuScale
        DeviceInfoRow {
            label: "SerialNo"
            value: root.curDeviceViewModel ? root.curDeviceViewModel.adbSerial : ""
            width: infoMenu.width - infoMenu.leftPadding - infoMenu.rightPadding
        }
        DeviceInfoRow {
            // The adb server the phone is reached through.
            label: "Host"
            value: !root.curDeviceViewModel ? ""
                   : root.curDeviceViewModel.adbServer.length > 0 ? root.curDeviceViewModel.adbServer
                   : qsTr("This PC")
            width: infoMenu.width - infoMenu.leftPadding - infoMenu.rightPadding
        }
        DeviceInfoRow {
            label: "Ip"
            value: root.curDeviceViewModel ? root.curDeviceViewModel.ipAddress : ""
            width: infoMenu.width - infoMenu.leftPadding - infoMenu.rightPadding
        }
        DeviceVitalsInfo {
            serial: root.curDeviceViewModel ? root.curDeviceViewModel.serial : ""
            device: root.curDeviceViewModel
            width: infoMenu.width - infoMenu.leftPadding - infoMenu.rightPadding
        }
    }

    // A read-only row whose value can be selected and copied.
    component DeviceInfoRow: Item {
        property string label: ""
        property string value: ""
        height: 30
        FluentText {
            id: labelText
            x: 10
            width: 60
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
        }
        TextInput {
            objectName: "deviceInfo_" + parent.label
            anchors.left: labelText.right
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            readOnly: true
            selectByMouse: true
            clip: true
            text: parent.value
            color: FluentTheme.text
            selectionColor: FluentTheme.controlAccent
            font.family: FluentTheme.fontFamily
            font.pointSize: FluentTheme.textSize
        }
    }

    FluentMenu {
        id: imeMenu
        objectName: "imeMenu"
        title: qsTr("Varel input method")
        width: 200 * root.menuScale
        FluentMenuItem {
            text: qsTr("Install")
            onTriggered: if (root.hasSelection()) DeviceListViewModel.installVarelImeSelectDevice()
        }
        FluentMenuItem {
            text: qsTr("Enable")
            onTriggered: if (root.hasSelection()) DeviceListViewModel.enableVarelImeSelectDevice(true)
        }
        FluentMenuItem {
            text: qsTr("Set as default")
            onTriggered: if (root.hasSelection()) DeviceListViewModel.switchVarelImeSelectDevice()
        }
        FluentMenuItem {
            text: qsTr("Disable")
            onTriggered: if (root.hasSelection()) DeviceListViewModel.enableVarelImeSelectDevice(false)
        }
    }

    FluentMenuItem {
        objectName: "menuLiveLog"
        text: qsTr("Live log")
        enabled: root.currentSerial.length > 0
        onTriggered: if (root.mainWindow) root.mainWindow.toolWindows.openLog(root.currentSerial,
                                                                              root.curDeviceViewModel.name)
    }
    FluentMenuItem {
        objectName: "menuCollectLogs"
        text: qsTr("Collect logs")
        onTriggered: if (root.hasSelection() && root.mainWindow) root.mainWindow.toolWindows.collectLogs(root.selectedSerials())
    }
    FluentMenuItem {
        objectName: "menuWallpaper"
        text: qsTr("Set wallpaper number")
        onTriggered: {
            if (!root.hasSelection())
                return
            DeviceListViewModel.setWallpaperNumberSelectDevice(root.curDeviceViewModel ? root.curDeviceViewModel.number : 0)
        }
    }
    FluentMenuItem {
        objectName: "menuFileManager"
        text: qsTr("Files")
        enabled: root.curDeviceViewModel !== null
        onTriggered: if (root.mainWindow) root.mainWindow.toolWindows.window("fileManager").openFor(root.curDeviceViewModel)
    }
    FluentMenuItem {
        objectName: "menuStopScript"
        text: qsTr("Stop script")
        onTriggered: {
            if (!root.hasSelection())
                return
            DeviceListViewModel.stopAllScriptSelectDevice()
        }
    }

    // Batches the bridge runs on the selected phones, by their tag; their outcome follows the immediate notice.
    function batchLabel(operation) {
        var labels = { "wallpaper": qsTr("Set wallpaper number"), "stop-script": qsTr("Stop script"),
                       "varel-ime-enable": qsTr("Enable Varel input method"),
                       "varel-ime-disable": qsTr("Disable Varel input method"),
                       "varel-ime-set": qsTr("Set Varel input method as default"),
                       "ime-enable": qsTr("Enable ADB keyboard"), "ime-disable": qsTr("Disable ADB keyboard"),
                       "ime-select": qsTr("Set ADB keyboard as default") }
        return labels[operation] || ""
    }
    Connections {
        target: DeviceListViewModel
        function onBatchFinished(operation, succeeded, failed) {
            var label = root.batchLabel(operation)
            if (label.length > 0)
                root.reportOutcome(label, succeeded, 0, failed)
        }
    }

    // Quick actions and app operations report how many phones each reached.
    Connections {
        target: VarelActions
        function onActionFinished(name, succeeded, skipped, failed) { root.reportOutcome(name, succeeded, skipped, failed) }
        function onScreenshotRequested(serials) {
            for (var i = 0; i < serials.length; ++i) {
                var d = DeviceListViewModel.getDeviceViewModelBySerial(serials[i])
                if (d && d.deviceControllerViewModel)
                    d.deviceControllerViewModel.screenshot()
            }
        }
    }

    // Screen recordings: this phone, or the selected phones.
    FluentMenu {
        id: recordMenu
        objectName: "recordMenu"
        title: qsTr("Screen recording")
        width: Math.max(160 * root.menuScale, implicitWidth)
        readonly property bool thisRecording: Recording.revision >= 0 && root.currentSerial.length > 0
                                              && Recording.isRecording(root.currentSerial)
        FluentMenuItem {
            objectName: "menuRecordThisPhone"
            text: recordMenu.thisRecording ? qsTr("Stop recording this phone") : qsTr("Record this phone")
            enabled: root.currentSerial.length > 0
            onTriggered: Recording.toggle(root.currentSerial)
        }
        FluentMenuItem {
            objectName: "menuRecordSelected"
            text: qsTr("Record selected phones")
            onTriggered: if (root.hasSelection()) Recording.startRecording(root.selectedSerials())
        }
        FluentMenuItem {
            objectName: "menuStopRecordingSelected"
            text: qsTr("Stop recording selected phones")
            onTriggered: if (root.hasSelection()) Recording.stopRecording(root.selectedSerials())
        }
    }
    // Every start or stop, whoever asked (menu, tool bar, device window), reports here.
    Connections {
        target: Recording
        function onOutcome(action, succeeded, failed, failures) {
            if (failed > 0)
                root.error(root.outcomeText(action, succeeded, 0, failed) + "\n" + failures)
            else
                root.info(root.outcomeText(action, succeeded, 0, failed))
        }
        function onRecordingEnded(serial, byUser, reason) {
            if (!byUser)
                root.error(qsTr("Recording of %1 stopped: %2").arg(serial).arg(reason))
        }
    }
}

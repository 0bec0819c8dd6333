import QtQuick 2.15
import VarelGroupControl 1.0

// The main window's small input and confirm popups: a group's name, deleting
// a group, a phone's number and name, and the resolution of the selected
// phones. The number and name act on the phone the device menu was opened for.
Item {
    id: popups

    property var mainWindow: null
    // The phone the device menu was last opened for.
    property var menuDevice: null
    property int pendingGroupId: 0
    property int editGroupId: 0
    property var pendingDeleteCallback: null

    function showGroupNameInput(editMode, groupId, currentName) {
        editGroupId = editMode ? groupId : 0
        groupNamePopup.title = editMode ? qsTr("Edit group name") : qsTr("Add group")
        groupNamePopup.openWith(currentName ? currentName : "")
    }
    function applyGroupName(text) {
        if (editGroupId > 0)
            GroupViewModel.setGroupName(editGroupId, text)
        else
            GroupViewModel.addGroup(text)
        editGroupId = 0
    }

    // `callback(id)` instead of removing the group, when given.
    function showGroupDeleteConfirm(groupId, groupName, callback) {
        pendingGroupId = groupId
        pendingDeleteCallback = callback ? callback : null
        groupDeletePopup.message = qsTr("Delete group \"%1\"? This cannot be undone.").arg(groupName)
        groupDeletePopup.open()
    }
    function confirmGroupDelete() {
        var id = pendingGroupId
        var callback = pendingDeleteCallback
        resetGroupDelete()
        if (id <= 0)
            return
        if (callback)
            callback(id)
        else
            GroupViewModel.removeGroup(id)
    }
    function resetGroupDelete() {
        pendingGroupId = 0
        pendingDeleteCallback = null
    }

    function showNumberInput(device) {
        if (device)
            menuDevice = device
        numberPopup.openWith(menuDevice ? menuDevice.number : "")
    }
    function applyNumber(text) {
        var d = menuDevice
        var n = parseInt(text, 10)
        if (!d || isNaN(n) || n === d.number)
            return
        DeviceListViewModel.setNumber(d.serial, n)
        mainWindow.showOperationCompletedTips()
    }

    function showNameInput(device) {
        if (device)
            menuDevice = device
        namePopup.openWith(menuDevice ? menuDevice.name : "")
    }
    function applyName(text) {
        var d = menuDevice
        if (!d || text.length === 0)
            return
        DeviceListViewModel.setName(d.serial, text)
        mainWindow.showToastInfo(qsTr("Name changed to: %1").arg(text))
    }

    function showResolutionPopup() {
        resolutionPopup.selectedCount = DeviceListViewModel.selectedDevicesCount
        resolutionPopup.open()
    }
    function applyResolution(width, height, originalResolution, dpi) {
        if (DeviceListViewModel.selectedSerials.length === 0) {
            mainWindow.showSelectDeviceTips()
            return
        }
        // A density alone, or a size without its height, asks nothing of the phones.
        if (DeviceListViewModel.setResolutionSelectDevice(width, height, originalResolution, dpi))
            mainWindow.showOperationCompletedTips()
        else
            mainWindow.showToastError(qsTr("Enter a width and a height, or restore the phone defaults"))
    }

    InputPopup {
        id: groupNamePopup
        objectName: "groupNamePopup"
        title: qsTr("Add group")
        onAccepted: function (text) { popups.applyGroupName(text) }
        onClosed: text = ""
    }

    ConfirmPopup {
        id: groupDeletePopup
        objectName: "groupDeletePopup"
        title: qsTr("Confirm delete")
        okText: qsTr("Delete")
        onConfirmed: popups.confirmGroupDelete()
        onCancelled: popups.resetGroupDelete()
    }

    InputPopup {
        id: numberPopup
        objectName: "numberPopup"
        title: qsTr("Modify number")
        validator: IntValidator { bottom: 0; top: 999999 }
        onAccepted: function (text) { popups.applyNumber(text) }
    }

    InputPopup {
        id: namePopup
        objectName: "namePopup"
        title: qsTr("Modify name")
        onAccepted: function (text) { popups.applyName(text) }
    }

    SetResolutionPopup {
        id: resolutionPopup
        objectName: "resolutionPopup"
        onResolutionChosen: function (width, height, originalResolution, dpi) {
            popups.applyResolution(width, height, originalResolution, dpi)
        }
    }
}

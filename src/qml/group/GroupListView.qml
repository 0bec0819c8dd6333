import QtQuick 2.15
import QtQuick.Controls 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The single-group form of the group panel: a combo box picks the group the
// grid shows, buttons add, rename and delete groups, and the list below is the
// grid's own filtered view, selectable with the grid's click rules.
Column {
    id: view
    objectName: "groupListView"

    property var mainWindow: null
    property var config: mainWindow ? mainWindow.config : null
    property bool searchExpanded: true
    property bool silentSync: false
    property int lastClickedRow: -1
    readonly property var groupModel: GroupViewModel.groupListModel()
    readonly property alias combo: combo
    readonly property alias deviceList: deviceList

    spacing: 6

    function groupIdAt(row) {
        var m = groupModel
        return row >= 0 && row < m.rowCount() ? m.data(m.index(row, 0), Qt.UserRole + 1) : 0
    }
    function rowOfGroup(id) {
        var m = groupModel
        for (var i = 0; i < m.rowCount(); ++i) {
            if (m.data(m.index(i, 0), Qt.UserRole + 1) === id)
                return i
        }
        return 0
    }
    // Shows the group without side effects (no filter change, no clearing).
    function syncToGroup(id) {
        silentSync = true
        combo.currentIndex = rowOfGroup(id)
        silentSync = false
    }
    function chooseRow(row) {
        if (silentSync)
            return
        if (config && config.switchGroupClearSelect)
            DeviceListViewModel.setAllSelected(DeviceListViewModel.model, false)
        DeviceListViewModel.setFilterGroup(groupIdAt(row))
        if (typeof toolBar !== "undefined")
            toolBar.refreshSelectBoxes()
    }
    function rowClicked(device, row, button, modifiers) {
        if (!device)
            return
        if (button === Qt.RightButton) {
            device.select = true
            if (mainWindow)
                mainWindow.openDeviceMenu(device)
            return
        }
        var single = config ? config.singleSelectMode : true
        var ctrl = (modifiers & Qt.ControlModifier) !== 0
        if ((modifiers & Qt.ShiftModifier) && lastClickedRow >= 0) {
            DeviceListViewModel.selectDeviceRange(DeviceListGroupFilterModel, Math.min(lastClickedRow, row),
                                                  Math.max(lastClickedRow, row))
        } else if (!single || ctrl || device.select) {
            device.select = !device.select
        } else if (mainWindow) {
            mainWindow.selectOne(device.serial)
        }
        if (device.select)
            lastClickedRow = row
    }

    Row {
        spacing: 6
        height: 30
        width: view.width
        FluentComboBox {
            id: combo
            objectName: "groupCombo"
            width: 120
            height: 30
            model: view.groupModel
            textRole: "groupName"
            onActivated: function (index) { view.chooseRow(index) }
        }
        FluentIconButton {
            objectName: "groupAddButton"
            anchors.verticalCenter: parent.verticalCenter
            iconCode: "\ue00d"
            onClicked: view.prefillAdd()
            FluentToolTip { visible: parent.hovered; text: qsTr("Add Group") }
        }
        FluentIconButton {
            objectName: "groupRemoveButton"
            anchors.verticalCenter: parent.verticalCenter
            iconCode: "\ue66d"
            enabled: combo.currentIndex > 1
            onClicked: {
                var id = view.groupIdAt(combo.currentIndex)
                view.mainWindow.popups.showGroupDeleteConfirm(id, GroupViewModel.getGroupName(id), function (groupId) {
                    GroupViewModel.removeGroup(groupId)
                    combo.currentIndex = 0
                    view.chooseRow(0)
                })
            }
            FluentToolTip { visible: parent.hovered; text: qsTr("Remove Group") }
        }
        FluentIconButton {
            objectName: "groupEditButton"
            anchors.verticalCenter: parent.verticalCenter
            iconCode: "\ue837"
            enabled: combo.currentIndex > 1
            onClicked: {
                var id = view.groupIdAt(combo.currentIndex)
                view.mainWindow.popups.showGroupNameInput(true, id, GroupViewModel.getGroupName(id))
            }
            FluentToolTip { visible: parent.hovered; text: qsTr("Edit Group") }
        }
        Item { width: Math.max(0, view.width - combo.width - 4 * 30 - 4 * 6); height: 1 }
        FluentIconButton {
            objectName: "groupSearchToggle"
            anchors.verticalCenter: parent.verticalCenter
            iconCode: view.searchExpanded ? "\ue490" : "\ue488"
            onClicked: view.searchExpanded = !view.searchExpanded
            FluentToolTip { visible: parent.hovered; text: view.searchExpanded ? qsTr("Retract") : qsTr("Expand") }
        }
    }

    function prefillAdd() {
        if (mainWindow)
            mainWindow.popups.showGroupNameInput(false, 0, qsTr("Group") + (groupModel.rowCount() - 1))
    }

    GroupSearchBar {
        id: search
        width: view.width
        expanded: view.searchExpanded
        onDeviceChosen: function (device) {
            if (!device || !view.mainWindow)
                return
            var row = view.mainWindow.indexOfDeviceViewModel(device)
            if (row < 0)
                return
            deviceList.positionViewAtIndex(row, ListView.Center)
            view.mainWindow.deviceGridViewPositionView(row)
        }
    }

    Rectangle { width: view.width; height: 1; color: FluentTheme.divider }

    ListView {
        id: deviceList
        objectName: "groupDeviceList"
        width: view.width
        height: Math.max(60, view.height - y)
        clip: true
        model: DeviceListGroupFilterModel
        ScrollBar.vertical: FluentScrollBar {}
        delegate: Rectangle {
            id: row
            objectName: "groupDeviceRow"
            readonly property var device: model.deviceViewModel
            width: deviceList.width
            height: 30
            color: rowHover.containsMouse ? FluentTheme.listViewHovered : "transparent"
            Row {
                anchors.fill: parent
                spacing: 6
                FluentCheckBox {
                    anchors.verticalCenter: parent.verticalCenter
                    indicatorSize: 16
                    checked: row.device ? row.device.select : false
                    onClicked: if (row.device) row.device.select = checked
                }
                DeviceNumberBadge {
                    anchors.verticalCenter: parent.verticalCenter
                    number: row.device ? row.device.number : 0
                    isRemote: row.device ? row.device.isRemote : false
                }
                FluentText {
                    id: nameText
                    width: 140
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: row.device ? row.device.name : ""
                }
                Item { width: Math.max(0, row.width - 16 - 30 - 140 - stateText.width - 14 - 10 - 6 * 6); height: 1 }
                FluentText {
                    id: stateText
                    anchors.verticalCenter: parent.verticalCenter
                    color: FluentTheme.textDisabled
                    text: {
                        var s = row.device ? row.device.deviceState : 0
                        return s === DeviceViewModel.Offline ? qsTr("Offline")
                             : s === DeviceViewModel.Unauthorized ? qsTr("Unauthorized")
                             : s === DeviceViewModel.Connected ? qsTr("Connected")
                             : s === DeviceViewModel.Starting ? qsTr("Starting")
                             : s === DeviceViewModel.Mirroring ? qsTr("Mirroring") : qsTr("Unknown")
                    }
                }
                FluentIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    iconSize: 14
                    iconCode: row.device && row.device.connectType === DeviceViewModel.USB ? "\uf4c5" : "\uf5a7"
                }
            }
            MouseArea {
                id: rowHover
                anchors.fill: parent
                anchors.leftMargin: 22
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: function (mouse) { view.rowClicked(row.device, index, mouse.button, mouse.modifiers) }
                onDoubleClicked: function (mouse) {
                    if (!row.device)
                        return
                    row.device.select = true
                    if (view.mainWindow)
                        view.mainWindow.deviceWindowManager.showWindow(row.device)
                }
            }
            FluentToolTip { visible: rowHover.containsMouse && nameText.truncated; delay: 500; text: nameText.text }
        }
    }
}

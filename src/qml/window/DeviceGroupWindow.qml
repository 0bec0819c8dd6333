import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../popup"

// Puts devices into a user group in bulk: every device on the left, the
// chosen group's members on the right, each list with its own check marks
// (not the main window's selection), and the tag and untag buttons between.
// Both lists are snapshots, rebuilt when the window is shown and after each
// change it makes. Closing only hides it.
FluentFramelessWindow {
    id: window

    property var mainWindow: null
    readonly property real windowScale: typeof LanguageManage !== "undefined" ? LanguageManage.getWindowScale() : 1
    readonly property bool singleSelectMode: mainWindow && mainWindow.config ? mainWindow.config.singleSelectMode : true
    readonly property var groups: GroupViewModel.liteGroupListModel()
    property int currentGroupId: 0
    property int lastDeviceRow: -1
    property int lastMemberRow: -1
    property bool deviceTicked: false
    property bool memberTicked: false

    readonly property int fixedWidth: Math.round(800 * windowScale)
    width: fixedWidth
    height: 500
    visible: false
    enableResize: false
    resizeFixedWidth: fixedWidth
    resizeFixedHeight: 500
    titleBarHeight: 40
    title: qsTr("Device group")
    color: FluentTheme.checkBoxBackground
    closeEventFilter: function () {
        window.hide()
        return true
    }

    onVisibleChanged: {
        if (visible)
            rebuild()
    }

    ListModel { id: deviceList }
    ListModel { id: memberList }

    // Every device (not the grid's filtered view), in number order.
    function allDevices() {
        var out = []
        var n = DeviceListViewModel.rowCount()
        for (var i = 0; i < n; ++i) {
            var d = DeviceListViewModel.data(DeviceListViewModel.index(i, 0), DeviceListViewModel.DeviceViewModelRole)
            if (d)
                out.push({ name: d.name, number: d.number, serial: d.serial, uuid: d.uuid,
                           connectType: d.connectType, deviceState: d.deviceState, select: false, row: i })
        }
        out.sort(function (a, b) { return a.number !== b.number ? a.number - b.number : a.row - b.row })
        return out
    }

    function rebuild() {
        deviceList.clear()
        var devices = allDevices()
        for (var i = 0; i < devices.length; ++i)
            deviceList.append(devices[i])
        lastDeviceRow = -1
        if (groupCombo.currentIndex < 0 && groups && groups.rowCount() > 0)
            groupCombo.currentIndex = 0
        currentGroupId = groupIdAt(groupCombo.currentIndex)
        rebuildMembers()
    }

    function groupIdAt(index) {
        if (!groups || index < 0 || index >= groups.rowCount())
            return 0
        return groups.data(groups.index(index, 0), Qt.UserRole + 1)
    }

    function rebuildMembers() {
        memberList.clear()
        lastMemberRow = -1
        if (currentGroupId > 0) {
            var members = DeviceListViewModel.allDeviceUuidInGroup(currentGroupId)
            for (var i = 0; i < deviceList.count; ++i) {
                var d = deviceList.get(i)
                if (members.indexOf(d.uuid) >= 0)
                    memberList.append({ name: d.name, number: d.number, serial: d.serial, uuid: d.uuid,
                                        connectType: d.connectType, deviceState: d.deviceState, select: false })
            }
        }
        refresh()
    }

    function tickedSerials(list) {
        var out = []
        for (var i = 0; i < list.count; ++i) {
            if (list.get(i).select)
                out.push(list.get(i).serial)
        }
        return out
    }

    function allTicked(list) {
        if (list.count === 0)
            return false
        for (var i = 0; i < list.count; ++i) {
            if (!list.get(i).select)
                return false
        }
        return true
    }

    function refresh() {
        deviceTicked = tickedSerials(deviceList).length > 0
        memberTicked = tickedSerials(memberList).length > 0
        deviceHeaderBox.checked = allTicked(deviceList)
        memberHeaderBox.checked = allTicked(memberList)
    }

    function setAll(list, on) {
        for (var i = 0; i < list.count; ++i)
            list.setProperty(i, "select", on)
        refresh()
    }

    // Returns the list's new last clicked row.
    function clickRow(list, lastRow, row, button, modifiers) {
        var ticked = list.get(row).select
        if (button === Qt.RightButton) {
            list.setProperty(row, "select", true)
        } else if (!singleSelectMode || (modifiers & Qt.ControlModifier) || ticked) {
            list.setProperty(row, "select", !ticked)
        } else {
            for (var i = 0; i < list.count; ++i)
                list.setProperty(i, "select", i === row)
        }
        if (list.get(row).select) {
            if ((modifiers & Qt.ShiftModifier) && lastRow >= 0) {
                for (var r = Math.min(lastRow, row); r <= Math.max(lastRow, row); ++r)
                    list.setProperty(r, "select", true)
            }
            lastRow = row
        }
        refresh()
        return lastRow
    }

    function tagTicked() {
        if (currentGroupId <= 0 || deviceList.count === 0)
            return
        DeviceListViewModel.addGroup(tickedSerials(deviceList), currentGroupId)
        rebuildMembers()
    }

    function untagTicked() {
        if (currentGroupId <= 0)
            return
        DeviceListViewModel.removeGroup(tickedSerials(memberList), currentGroupId)
        rebuildMembers()
    }

    function stateText(state) {
        switch (state) {
        case 1: return qsTr("Offline")
        case 2: return qsTr("Connected")
        case 3: return qsTr("Unauthorized")
        case 4: return qsTr("Starting")
        case 5: return qsTr("Mirroring")
        default: return qsTr("Unknown")
        }
    }

    InputPopup {
        id: addGroupPopup
        objectName: "addGroupPopup"
        title: qsTr("Add group")
        onAccepted: function (text) {
            GroupViewModel.addGroup(text)
            groupCombo.currentIndex = window.groups.rowCount() - 1
        }
    }

    FluentTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: window.titleBarHeight
        title: window.title
        dragWindow: window
        onCloseClicked: window.hide()
    }

    component DeviceRow: Rectangle {
        id: row
        property int rowIndex
        property bool ticked
        property string serial
        property int number
        property string name
        property int deviceState
        property int connectType
        signal rowClicked(int button, int modifiers)
        signal tickChanged(bool on)

        objectName: "deviceRow"
        height: 30
        color: rowMouse.containsMouse ? FluentTheme.listViewHovered : "transparent"

        MouseArea {
            id: rowMouse
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: function (mouse) { row.rowClicked(mouse.button, mouse.modifiers) }
        }
        Row {
            anchors.fill: parent
            anchors.leftMargin: 6
            spacing: 4
            FluentCheckBox {
                objectName: "rowCheckBox"
                width: 80
                anchors.verticalCenter: parent.verticalCenter
                text: row.number
                checked: row.ticked
                onToggled: {
                    row.tickChanged(checked)
                    checked = Qt.binding(function () { return row.ticked })
                }
            }
            FluentText {
                width: 140
                height: row.height
                elide: Text.ElideRight
                text: row.name
            }
            FluentText {
                width: row.width - 80 - 140 - 12 - 6 - 4 * 3 - 8
                height: row.height
                elide: Text.ElideRight
                text: window.stateText(row.deviceState)
            }
            FluentIcon {
                anchors.verticalCenter: parent.verticalCenter
                iconSize: 12
                iconCode: row.connectType === 0 ? FluentIconGlyph.usbGlyph : FluentIconGlyph.wifiGlyph
            }
        }
    }

    Row {
        id: content
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 0
        readonly property int middleWidth: Math.round(100 * window.windowScale)
        readonly property int listWidth: (width - middleWidth) / 2

        Column {
            width: content.listWidth
            height: parent.height
            spacing: 6
            Item {
                width: parent.width
                height: 30
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    FluentText { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Devices list: ") }
                    FluentCheckBox {
                        id: deviceHeaderBox
                        objectName: "deviceHeaderBox"
                        anchors.verticalCenter: parent.verticalCenter
                        text: checked ? qsTr("Unselect all") : qsTr("Select all")
                        onToggled: window.setAll(deviceList, checked)
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: parent.height - 36
                color: "transparent"
                border.width: 1
                border.color: FluentTheme.divider
                ListView {
                    id: deviceListView
                    objectName: "deviceListView"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    model: deviceList
                    delegate: DeviceRow {
                        width: deviceListView.width
                        rowIndex: index
                        serial: model.serial
                        ticked: model.select
                        number: model.number
                        name: model.name
                        deviceState: model.deviceState
                        connectType: model.connectType
                        onRowClicked: function (button, modifiers) {
                            window.lastDeviceRow = window.clickRow(deviceList, window.lastDeviceRow, index, button, modifiers)
                        }
                        onTickChanged: function (on) {
                            deviceList.setProperty(index, "select", on)
                            window.refresh()
                        }
                    }
                }
            }
        }

        Item {
            width: content.middleWidth
            height: parent.height
            Column {
                anchors.centerIn: parent
                width: parent.width - 12
                spacing: 16
                FluentFilledButton {
                    objectName: "tagButton"
                    width: parent.width
                    height: 30
                    accent: true
                    bold: false
                    leftPadding: 4
                    rightPadding: 4
                    shrinkToFit: true
                    enabled: window.deviceTicked && window.currentGroupId > 0
                    text: qsTr("Tag group") + " ->"
                    onClicked: window.tagTicked()
                }
                FluentFilledButton {
                    objectName: "untagButton"
                    width: parent.width
                    height: 30
                    accent: true
                    bold: false
                    leftPadding: 4
                    rightPadding: 4
                    shrinkToFit: true
                    enabled: window.memberTicked && window.currentGroupId > 0
                    text: "<- " + qsTr("Cancel tag")
                    onClicked: window.untagTicked()
                }
            }
        }

        Column {
            width: content.listWidth
            height: parent.height
            spacing: 6
            Item {
                width: parent.width
                height: 30
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    FluentText { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Group list: ") }
                    FluentComboBox {
                        id: groupCombo
                        objectName: "groupCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 120
                        model: window.groups
                        textRole: "groupName"
                        onCurrentIndexChanged: {
                            window.currentGroupId = window.groupIdAt(currentIndex)
                            window.rebuildMembers()
                        }
                    }
                    FluentIconButton {
                        objectName: "addGroupButton"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        iconCode: FluentIconGlyph.addGlyph
                        onClicked: addGroupPopup.openWith("")
                        MouseArea {
                            id: addHover
                            anchors.fill: parent
                            hoverEnabled: true
                            acceptedButtons: Qt.NoButton
                        }
                        FluentToolTip { visible: addHover.containsMouse; text: qsTr("Add group") }
                    }
                    FluentCheckBox {
                        id: memberHeaderBox
                        objectName: "memberHeaderBox"
                        anchors.verticalCenter: parent.verticalCenter
                        text: checked ? qsTr("Unselect all") : qsTr("Select all")
                        onToggled: window.setAll(memberList, checked)
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: parent.height - 36
                color: "transparent"
                border.width: 1
                border.color: FluentTheme.divider
                ListView {
                    id: memberListView
                    objectName: "memberListView"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    model: memberList
                    delegate: DeviceRow {
                        width: memberListView.width
                        rowIndex: index
                        serial: model.serial
                        ticked: model.select
                        number: model.number
                        name: model.name
                        deviceState: model.deviceState
                        connectType: model.connectType
                        onRowClicked: function (button, modifiers) {
                            window.lastMemberRow = window.clickRow(memberList, window.lastMemberRow, index, button, modifiers)
                        }
                        onTickChanged: function (on) {
                            memberList.setProperty(index, "select", on)
                            window.refresh()
                        }
                    }
                }
            }
        }
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../menu"

// The main window's tool bar: the sidebar switch, the menu buttons, the
// frameless switch of the device windows, and the boxes that select or
// deselect every phone shown. It owns the two script menus; the window places them.
// A window too narrow for one row wraps the rest into a second (every slot is
// one row high), so no entry is ever cut off.
Flow {
    id: toolBar
    width: parent ? parent.width : implicitWidth

    // The switch's slot is as wide as the sidebar below it while that is shown.
    property bool sidebarShown: false
    property int sidebarWidth: 0
    // Asked at each click of a select box: whether every phone shown is
    // selected (true) or deselected (false) already.
    property var isSelectedAll: function (select) { return false }
    readonly property alias selectAllChecked: selectAllBox.checked
    // The device windows' frameless state, and the box's changes of it.
    property bool framelessState: false
    signal framelessToggled(bool frameless)

    readonly property alias adbScriptMenu: adbScriptMenu
    readonly property alias autoJsScriptMenu: autoJsScriptMenu

    signal sidebarToggled(bool shown)
    // One of the menu buttons ("mirrorSetting", "adbCmd", "adb", "adbScript", "autoJsScript") was
    // clicked; its menu opens under it.
    signal menuRequested(string id, Item button)
    signal selectAllRequested(bool select)
    // An entry that acts at once ("collectLogs": the selected phones' logs). Unless a
    // handler is connected, the main window's tool windows take it.
    signal actionRequested(string id)
    onActionRequested: function (id) {
        var w = Window.window
        if (id === "collectLogs" && w && w.toolWindows)
            w.toolWindows.collectLogs([])
    }
    // A script menu was used with no phone selected.
    signal selectTipRequested()

    // The selected phones' recordings: stopped when every one records, else started.
    function toggleRecording() {
        var serials = DeviceListViewModel.selectedSerials
        if (serials.length === 0) {
            selectTipRequested()
            return
        }
        var all = true
        for (var i = 0; i < serials.length; ++i)
            all = all && Recording.isRecording(serials[i])
        if (all)
            Recording.stopRecording(serials)
        else
            Recording.startRecording(serials)
    }

    function refreshSelectBoxes() {
        selectAllBox.checked = isSelectedAll(true)
        deselectAllBox.checked = isSelectedAll(false)
    }

    // A click keeps a box that is right already; else it (de)selects every phone shown.
    function selectBoxReleased(box, select) {
        box.checked = isSelectedAll(select)
        if (!box.checked)
            selectAllRequested(select)
    }

    readonly property int rowHeight: 32
    spacing: 8

    Item {
        width: toolBar.sidebarShown ? toolBar.sidebarWidth + 6 : sidebarSwitch.width + 6
        height: toolBar.rowHeight
        FluentSwitch {
            id: sidebarSwitch
            objectName: "sidebarSwitch"
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            height: 20
            indicatorOnLeft: true
            text: qsTr("Sidebar")
            checked: toolBar.sidebarShown
            onToggled: toolBar.sidebarToggled(checked)
        }
    }
    // Texts are translated in the buttons, so a change of language keeps the buttons.
    Repeater {
        model: [
            { id: "mirrorSetting", text: QT_TR_NOOP("Mirror setting") },
            { id: "varelActions", text: QT_TR_NOOP("Varel actions") },
            { id: "adbCmd", text: QT_TR_NOOP("Adb cmd") },
            { id: "adb", text: QT_TR_NOOP("Adb") },
            { id: "adbScript", text: QT_TR_NOOP("Adb script"), width: 84 },
            { id: "autoJsScript", text: QT_TR_NOOP("Auto.js script"), width: 96 },
            { id: "healthOverlay", text: QT_TR_NOOP("Stream health"), width: 96, toggles: true },
            { id: "collectLogs", text: QT_TR_NOOP("Collect logs"), width: 84, acts: true },
            { id: "record", text: QT_TR_NOOP("Record"), width: 72, records: true }
        ]
        Item {
            width: button.width
            height: toolBar.rowHeight
            ToolBarButton {
                id: button
                objectName: modelData.id + "Button"
                width: modelData.width || implicitWidth
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr(modelData.text)
                // An entry that toggles instead of opening a menu: the tiles' health figures.
                onClicked: modelData.records ? toolBar.toggleRecording()
                           : modelData.toggles ? MirrorStreams.healthOverlay = !MirrorStreams.healthOverlay
                           : modelData.acts ? toolBar.actionRequested(modelData.id)
                                             : toolBar.menuRequested(modelData.id, button)
            }
        }
    }
    Item {
        width: selectAllBox.width
        height: toolBar.rowHeight
        FluentCheckBox {
            id: selectAllBox
            objectName: "selectAllBox"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Select all")
            onReleased: toolBar.selectBoxReleased(selectAllBox, true)
        }
    }
    Item {
        width: deselectAllBox.width
        height: toolBar.rowHeight
        FluentCheckBox {
            id: deselectAllBox
            objectName: "deselectAllBox"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Deselect all")
            onReleased: toolBar.selectBoxReleased(deselectAllBox, false)
        }
    }
    Item {
        width: framelessBox.width
        height: toolBar.rowHeight
        FluentCheckBox {
            id: framelessBox
            objectName: "singleWindowFramelessBox"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Single window frameless")
            checked: toolBar.framelessState
            onClicked: toolBar.framelessToggled(checked)
        }
    }

    // Placed in window coordinates, like the window's own menus.
    ScriptMenu {
        id: adbScriptMenu
        objectName: "adbScriptMenu"
        parent: Overlay.overlay
        onSelectTipRequested: toolBar.selectTipRequested()
    }
    ScriptMenu {
        id: autoJsScriptMenu
        objectName: "autoJsScriptMenu"
        parent: Overlay.overlay
        autoJs: true
        onSelectTipRequested: toolBar.selectTipRequested()
    }
}

import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../component"
import "../group"

// The sidebar: the batch tool buttons, the group panel and the picture adverts.
Column {
    id: sidebar

    property var mainWindow: null
    signal settingRequested()

    spacing: 6

    Rectangle {
        id: batchPanel
        objectName: "batchPanel"
        width: sidebar.width
        height: Math.max(165, buttonGrid.height + 2 * margin)
        radius: 4
        color: FluentTheme.windowBackground
        readonly property int margin: 6
        // One height for every button, the tallest label's: the grid stays even
        // when a translation wraps.
        readonly property real buttonHeight: {
            var h = 32
            for (var i = 0; i < buttons.count; ++i) {
                var b = buttons.itemAt(i)
                if (b)
                    h = Math.max(h, b.neededHeight)
            }
            return h
        }

        Grid {
            id: buttonGrid
            x: batchPanel.margin
            y: batchPanel.margin
            width: batchPanel.width - 2 * batchPanel.margin
            columns: 3
            spacing: 5

            Repeater {
                id: buttons
                model: [
                    { id: "sendFile", text: qsTr("Send file") },
                    { id: "installApk", text: qsTr("Install apk") },
                    { id: "adbCmd", text: qsTr("Adb cmd") },
                    { id: "scanWifi", text: qsTr("Scan wifi") },
                    { id: "faultDetect", text: qsTr("Fault detect") },
                    { id: "textDistribute", text: qsTr("Text distribute") },
                    { id: "deviceGroup", text: qsTr("Device group") },
                    { id: "timedTask", text: qsTr("Timed task") },
                    { id: "scriptManage", text: qsTr("Script manage") },
                    { id: "setting", text: qsTr("Setting") }
                ]
                SidebarButton {
                    objectName: "sidebar_" + modelData.id
                    width: (batchPanel.width - 2 * batchPanel.margin - 2 * 5) / 3
                    height: batchPanel.buttonHeight
                    text: modelData.text
                    onClicked: sidebar.trigger(modelData.id)
                }
            }
        }
    }

    FluentText {
        height: 34
        verticalAlignment: Text.AlignVCenter
        font.bold: true
        text: qsTr("Manage Group")
    }

    // The group panel in the form the settings choose, switched while the program runs.
    Rectangle {
        id: groupPanel
        objectName: "groupPanel"
        width: sidebar.width
        height: Math.max(160, sidebar.height - y - (imageAdPanel.visible ? imageAdPanel.height + sidebar.spacing : 0))
        radius: 4
        color: FluentTheme.windowBackground
        readonly property bool multiGroup: sidebar.mainWindow && sidebar.mainWindow.config
                                           ? sidebar.mainWindow.config.multiGroupListEnabled : false
        // group id → expanded, kept for the run so that switching forms keeps it
        property var boardExpansion: ({})

        Loader {
            id: groupForm
            objectName: "groupForm"
            anchors.fill: parent
            anchors.margins: 6
            sourceComponent: groupPanel.multiGroup ? boardForm : listForm
            onLoaded: {
                if (item.syncToGroup)
                    item.syncToGroup(DeviceListViewModel.currentGroup)
                else if (item.syncExpansionTo)
                    item.syncExpansionTo(DeviceListViewModel.currentGroup)
            }
        }
        Component {
            id: listForm
            GroupListView { mainWindow: sidebar.mainWindow }
        }
        Component {
            id: boardForm
            GroupBoardView { mainWindow: sidebar.mainWindow; expansion: groupPanel.boardExpansion }
        }
    }
    readonly property alias groupForm: groupForm

    Rectangle {
        id: imageAdPanel
        objectName: "imageAdPanel"
        width: sidebar.width
        height: 100
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: FluentTheme.divider
        visible: false
        ImageCarousel {
            id: carousel
            objectName: "imageCarousel"
            anchors.fill: parent
            anchors.margins: 8
        }
    }

    function addImageAd(item) { carousel.addItem(item) }
    function clearImageAd() { carousel.clear() }
    function setImageAdVisible(b) { imageAdPanel.visible = b }
    function setImageAdInterval(ms) { carousel.setInterval(ms) }

    function trigger(id) {
        if (id === "scriptManage")
            NativeDialog.openPath(NativeDialog.scriptsPath())
        else if (id === "setting")
            settingRequested()
        else if (mainWindow)
            mainWindow.toolWindows.toggle(id)
    }

    function addGroup(text) { GroupViewModel.addGroup(text) }
    function setGroupName(id, text) { GroupViewModel.setGroupName(id, text) }
}

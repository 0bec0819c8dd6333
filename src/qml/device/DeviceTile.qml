import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "GridLogic.js" as GridLogic
import "../component"

// One tile of the device grid: the surface and the strip with the number,
// the name, the host-control button and the window button.
Item {
    id: tile

    property var device: null
    property int row: -1
    property var grid: null
    property real videoWidth: 100
    property real videoHeight: 100
    property real stripHeight: 20
    property bool renderingEnabled: true
    // The tile meets the grid's viewport; the mirror manager is told, for
    // "Lower the quality of phones out of view".
    property bool inView: false
    property string reportedSerial: ""
    property bool verticalScreen: true

    readonly property var config: typeof settingWindow !== "undefined" && settingWindow
                                  ? settingWindow.configViewModel : null
    readonly property bool directControl: config ? config.clientDirectControl : true
    readonly property bool selected: device ? device.select : false
    readonly property bool mirroring: device !== null && device.deviceState === DeviceViewModel.Mirroring
    readonly property bool isHost: device ? device.hostControl : false
    readonly property alias surface: deviceView
    readonly property alias hostButton: hostButton
    readonly property alias windowButton: windowButton
    readonly property alias stateHint: stateHint
    readonly property bool hovered: hoverWatch.containsMouse
    // A pointing hand only over a mirrored screen that takes the mouse.
    readonly property bool handCursor: hoverWatch.containsMouse && hoverWatch.overScreen && mirroring && directControl

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 4
        color: "transparent"
        border.width: tile.selected ? (tile.hovered ? 5 : 4) : (tile.hovered ? 2 : 1)
        border.color: tile.selected ? (tile.hovered ? FluentTheme.controlAccentHovered : FluentTheme.controlAccent)
                                    : (tile.hovered ? FluentTheme.switchBorderHovered : FluentTheme.switchBorder)
    }

    MouseArea {
        id: hoverWatch
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        property bool overScreen: false
        onPositionChanged: function (mouse) {
            var p = deviceView.mapFromItem(hoverWatch, mouse.x, mouse.y)
            overScreen = deviceView.visible && p.x >= 0 && p.y >= 0 && p.x < deviceView.width && p.y < deviceView.height
        }
        onContainsMouseChanged: if (!containsMouse) overScreen = false
        cursorShape: tile.handCursor ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    Column {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 2

        DeviceView {
            id: deviceView
            objectName: "tileSurface"
            width: tile.videoWidth
            height: tile.videoHeight
            deviceViewModel: tile.device
            primaryHost: true
            gridPreview: true
            renderingEnabled: tile.renderingEnabled
            targetOrientation: tile.verticalScreen ? 1 : 2

            onClicked: function (mouse) {
                if (mouse.modifiers & (Qt.ControlModifier | Qt.ShiftModifier))
                    tile.runClickRules(mouse.button, mouse.modifiers)
            }
            onDoubleClicked: function (mouse) {
                if (mouse.modifiers & Qt.ControlModifier)
                    tile.openWindow(true)
            }

            // Selection on top of the picture when it is not driven directly.
            MouseArea {
                id: selectionLayer
                objectName: "selectionLayer"
                anchors.fill: parent
                z: 10
                visible: !tile.mirroring || !tile.directControl
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: function (mouse) { tile.runClickRules(mouse.button, mouse.modifiers) }
                onDoubleClicked: function (mouse) {
                    if (mouse.button === Qt.LeftButton)
                        tile.openWindow(true)
                }
                onWheel: function (wheel) { wheel.accepted = tile.directControl }
            }

            TileStateHint {
                id: stateHint
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 4
                device: tile.device
                hovered: tile.hovered
                z: 20
            }

            RecordingMark {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 4
                maxWidth: parent.width - 8
                z: 20
                serial: tile.device ? tile.device.serial : ""
            }

            // The PC of a phone on another adb server, readable at a glance:
            // the strip's name elides long before the host would show.
            Rectangle {
                objectName: "tileHostMark"
                visible: tile.device !== null && tile.device.adbHost.length > 0
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 4
                width: Math.min(hostLabel.implicitWidth + 8, parent.width - 8)
                height: hostLabel.implicitHeight + 4
                radius: 3
                color: "#cc000000"
                z: 20
                Text {
                    id: hostLabel
                    anchors.centerIn: parent
                    width: parent.width - 8
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideMiddle
                    color: "white"
                    font.pixelSize: 10
                    text: tile.device ? "@" + tile.device.adbHost : ""
                }
            }
            TileFleetMarks { device: tile.device; z: 20 }
        }

        Item {
            id: strip
            objectName: "tileStrip"
            width: tile.videoWidth
            height: tile.stripHeight

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: function (mouse) { tile.runClickRules(mouse.button, mouse.modifiers) }
                onDoubleClicked: function (mouse) {
                    if (mouse.button === Qt.LeftButton)
                        tile.openWindow(true)
                }
            }

            DeviceNumberBadge {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                number: tile.device ? tile.device.number : 0
                isRemote: tile.device ? tile.device.isRemote : false
            }

            FluentText {
                id: nameText
                objectName: "tileName"
                anchors.left: badge.right
                anchors.leftMargin: 5
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, strip.width - badge.width - 5 - 2 * (strip.height + 5))
                elide: Text.ElideRight
                // A phone of another PC's adb server shows that host after its name.
                text: !tile.device ? ""
                      : tile.device.adbHost.length > 0 ? tile.device.name + " @" + tile.device.adbHost
                      : tile.device.name

                MouseArea {
                    id: nameHover
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                }
                FluentToolTip {
                    visible: nameHover.containsMouse && nameText.truncated
                    delay: 500
                    text: nameText.text
                }
            }

            FluentIconButton {
                id: hostButton
                objectName: "hostButton"
                anchors.right: windowButton.left
                anchors.rightMargin: 5
                width: strip.height - 5
                height: strip.height - 5
                anchors.verticalCenter: parent.verticalCenter
                iconSize: 20
                radius: 4
                iconCode: FluentIconGlyph.fromCodePoint(0xE902)
                iconColor: tile.isHost ? "red" : (tile.selected ? FluentTheme.controlAccent : FluentTheme.text)
                FluentToolTip {
                    visible: hostButton.hovered
                    delay: 500
                    text: tile.isHost ? qsTr("Host") : (tile.selected ? qsTr("Client") : qsTr("Free"))
                }
                onClicked: tile.toggleHost()
            }

            FluentIconButton {
                id: windowButton
                objectName: "windowButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: strip.height - 5
                height: strip.height - 5
                iconSize: 20
                radius: 4
                iconCode: FluentIconGlyph.fromCodePoint(0xE8A7)
                FluentToolTip {
                    visible: windowButton.hovered
                    delay: 500
                    text: qsTr("Show host window")
                }
                onClicked: tile.openWindow(false)
            }
        }
    }

    Component.onCompleted: {
        if (grid) {
            grid.registerControlButton(hostButton)
            grid.registerControlButton(windowButton)
        }
        reportInView()
    }
    Component.onDestruction: {
        if (reportedSerial.length > 0)
            MirrorStreams.setTileInView(reportedSerial, false)
        if (grid) {
            grid.unregisterControlButton(hostButton)
            grid.unregisterControlButton(windowButton)
            grid.scheduleRenderingSync()
        }
    }
    onInViewChanged: reportInView()
    onDeviceChanged: reportInView()

    function reportInView() {
        var serial = device ? device.serial : ""
        if (reportedSerial.length > 0 && reportedSerial !== serial)
            MirrorStreams.setTileInView(reportedSerial, false)
        reportedSerial = serial
        if (serial.length > 0)
            MirrorStreams.setTileInView(serial, inView)
    }

    function windowsAvailable() {
        return typeof mainWindow !== "undefined" && mainWindow && !!mainWindow.deviceWindowManager
    }

    function runClickRules(button, modifiers) {
        if (grid)
            grid.tileClicked(tile.device, tile.row, button, modifiers)
    }

    function toggleHost() {
        if (!device || !mirroring)
            return
        if (grid)
            grid.toggleHost(device)
    }

    // The window button, or a double click that selects first.
    function openWindow(selectFirst) {
        if (!device)
            return
        if (selectFirst)
            device.select = true
        if (!windowsAvailable())
            return
        mainWindow.deviceWindowManager.showWindow(device)
        if (config && config.singleWindowAutoHostControl && mirroring && !device.hostControl)
            grid.toggleHost(device)
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// A small always-on-top panel with the window manager's operations for all
// device windows: open, close, rotate and tile them, their frame and
// stacking, their size, and how many are open.
FluentFramelessWindow {
    id: panel
    objectName: "singleWindowManagerWindow"

    property var windowManager: null
    property var config: null
    property int activeCount: 0

    width: 240
    height: 470
    enableResize: false
    resizeFixedWidth: width
    resizeFixedHeight: height
    titleBarHeight: 40
    title: qsTr("Single Window Manager")
    windowFlags: Qt.Window | Qt.WindowStaysOnTopHint
    visible: false

    function refreshCount() { activeCount = windowManager ? windowManager.getActiveWindowCount() : 0 }
    onVisibleChanged: if (visible) refreshCount()

    Connections {
        target: panel.windowManager
        function onWindowCountChanged() { panel.refreshCount() }
    }

    component SectionTitle: FluentText {
        font.bold: true
        font.pixelSize: 14
    }
    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: FluentTheme.divider
    }
    component OperationButton: FluentFilledButton {
        width: (panel.width - 24 - 8) / 2
        height: 32
        accent: true
        shrinkToFit: true
    }

    FluentTitleBar {
        id: titleBar
        width: parent.width
        title: panel.title
        dragWindow: panel
        enableDoubleClickedShowMax: false
        onCloseClicked: panel.close()
    }

    Flickable {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: FluentScrollBar { }

        Column {
            id: content
            x: 12
            y: 12
            width: panel.width - 24
            spacing: 7

            SectionTitle { text: qsTr("Window Operations") }
            Grid {
                columns: 2
                spacing: 8
                OperationButton {
                    objectName: "openAllButton"
                    text: qsTr("Open All")
                    onClicked: panel.windowManager.openAllSingleWindows()
                }
                OperationButton {
                    objectName: "closeAllButton"
                    text: qsTr("Close All")
                    onClicked: panel.windowManager.closeAllSingleWindows()
                }
                OperationButton {
                    objectName: "rotateAllButton"
                    text: qsTr("Rotate")
                    onClicked: panel.windowManager.rotateAllWindows()
                }
                OperationButton {
                    objectName: "tileButton"
                    text: qsTr("Tile")
                    onClicked: panel.windowManager.layoutAllWindows("tile")
                }
            }
            Divider { }

            SectionTitle { text: qsTr("Window Appearance") }
            FluentCheckBox {
                objectName: "framelessModeBox"
                text: qsTr("Frameless Mode")
                checked: panel.windowManager ? panel.windowManager.currentFramelessState : false
                onClicked: panel.windowManager.setAllWindowsFrameless(checked)
            }
            FluentCheckBox {
                objectName: "alwaysOnTopBox"
                text: qsTr("Always On Top")
                checked: panel.windowManager ? panel.windowManager.currentAlwaysOnTopState : false
                onClicked: panel.windowManager.setAllWindowsAlwaysOnTop(checked)
            }
            FluentCheckBox {
                objectName: "aboveMainWindowBox"
                text: qsTr("Show Above Main Window")
                checked: panel.config ? panel.config.singleWindowAboveMainWindow : false
                onClicked: if (panel.config) panel.config.singleWindowAboveMainWindow = checked
            }
            Divider { }

            SectionTitle { text: qsTr("Window Size") }
            FluentSlider {
                id: sizeSlider
                objectName: "windowSizeSlider"
                width: parent.width
                from: 60; to: 135; stepSize: 0.5
                Binding on value { value: panel.config ? panel.config.singleWindowScaleRatio * 100 : 114; when: !sizeSlider.pressed }
                onMoved: if (panel.config) panel.config.singleWindowScaleRatio = value / 100
                FluentToolTip {
                    visible: sizeSlider.hovered || sizeSlider.pressed
                    text: Math.round(800 * sizeSlider.value / 100)
                }
            }
            Divider { }

            SectionTitle { text: qsTr("Window Info") }
            FluentText {
                objectName: "activeWindowsText"
                text: qsTr("Active Windows: %1").arg(panel.activeCount)
            }
            FluentText {
                objectName: "onlineDevicesText"
                text: qsTr("Online Devices: %1").arg(DeviceListViewModel.connectedDevicesCount)
            }
        }
    }
}

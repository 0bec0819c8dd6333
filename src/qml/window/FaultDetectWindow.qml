import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// A snapshot table of every known device and its adb state, with the counts
// of connected, unauthorized and offline devices, so phones that need a hand
// stand out. Rebuilt when shown and on "Update" only. Closing only hides it.
FluentFramelessWindow {
    id: window

    readonly property alias viewModel: viewModel

    width: 520
    height: 600
    visible: false
    enableResize: false
    resizeFixedWidth: 520
    resizeFixedHeight: 600
    titleBarHeight: 40
    title: qsTr("Fault detect")
    color: FluentTheme.checkBoxBackground
    closeEventFilter: function () {
        window.hide()
        return true
    }

    onVisibleChanged: {
        if (visible)
            viewModel.updateDeviceList()
    }

    FaultDetectViewModel { id: viewModel }

    function stateText(state) {
        switch (state) {
        case "device": return qsTr("Connected")
        case "unauthorized": return qsTr("Unauthorized")
        case "offline": return qsTr("Offline")
        default: return qsTr("Unknown")
        }
    }
    function stateColor(state) {
        // Readable on either background.
        switch (state) {
        case "device": return FluentTheme.isDark ? "#6ccb5f" : "#0f7b0f"
        case "unauthorized": return FluentTheme.isDark ? "#fce100" : "#c75000"
        case "offline": return FluentTheme.isDark ? "#ff99a4" : "#c42b1c"
        default: return FluentTheme.textDisabled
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

    Column {
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 8

        Row {
            height: 30
            spacing: 15
            FluentText { objectName: "totalCountText"; height: parent.height; text: qsTr("Devices: ") + viewModel.totalCount }
            FluentText { objectName: "connectedCountText"; height: parent.height; text: qsTr("Connected: ") + viewModel.connectedCount }
            FluentText { objectName: "unauthorizedCountText"; height: parent.height; text: qsTr("Unauthorized: ") + viewModel.unauthorizedCount }
            FluentText { objectName: "offlineCountText"; height: parent.height; text: qsTr("Offline: ") + viewModel.offlineCount }
        }

        Rectangle {
            width: parent.width
            height: parent.height - 30 - 30 - 2 * 8
            color: "transparent"
            border.width: 1
            border.color: FluentTheme.divider

            Row {
                id: header
                x: 8
                width: parent.width - 16
                height: 30
                FluentText { width: 150; height: parent.height; font.bold: true; text: qsTr("Serial") }
                FluentText { width: 80; height: parent.height; font.bold: true; text: qsTr("Number") }
                FluentText { width: 150; height: parent.height; font.bold: true; text: qsTr("Name") }
                Item { width: parent.width - 150 - 80 - 150 - 100; height: 1 }
                FluentText { width: 100; height: parent.height; font.bold: true; text: qsTr("State") }
            }
            Rectangle {
                anchors.top: header.bottom
                width: parent.width
                height: 1
                color: FluentTheme.divider
            }

            ListView {
                id: table
                objectName: "faultTable"
                anchors.top: header.bottom
                anchors.topMargin: 1
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 1
                clip: true
                model: viewModel
                delegate: Rectangle {
                    required property string deviceSerial
                    required property int deviceNumber
                    required property string deviceName
                    required property string deviceState
                    width: table.width
                    height: 30
                    color: rowHover.containsMouse ? FluentTheme.listViewHovered : "transparent"
                    MouseArea { id: rowHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                    Row {
                        x: 7
                        width: parent.width - 14
                        height: parent.height
                        FluentText { width: 150; height: parent.height; elide: Text.ElideLeft; text: deviceSerial }
                        FluentText { width: 80; height: parent.height; elide: Text.ElideLeft; text: deviceNumber }
                        FluentText { width: 150; height: parent.height; elide: Text.ElideLeft; text: deviceName }
                        Item { width: parent.width - 150 - 80 - 150 - 100; height: 1 }
                        FluentText {
                            width: 100
                            height: parent.height
                            elide: Text.ElideLeft
                            color: window.stateColor(deviceState)
                            text: window.stateText(deviceState)
                        }
                    }
                }
            }
        }

        FluentFilledButton {
            objectName: "updateButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 60
            height: 30
            accent: true
            bold: false
            leftPadding: 4
            rightPadding: 4
            shrinkToFit: true
            text: qsTr("Update")
            onClicked: viewModel.updateDeviceList()
        }
    }
}

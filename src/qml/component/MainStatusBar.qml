import QtQuick 2.15
import UIBase 1.0

// The main window's status bar: how many phones are listed, connected,
// mirrored and selected.
Rectangle {
    id: statusBar

    property int devices: 0
    property int connected: 0
    property int mirrored: 0
    property int selected: 0

    height: 30
    color: FluentTheme.controlAccent

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        FluentText { objectName: "devicesCountText"; color: FluentTheme.controlAccentText; text: qsTr("Devices: ") + statusBar.devices }
        FluentText { color: FluentTheme.controlAccentText; opacity: 0.6; text: "▪" }
        FluentText { objectName: "connectedCountText"; color: FluentTheme.controlAccentText; text: qsTr("Connected: ") + statusBar.connected }
        FluentText { color: FluentTheme.controlAccentText; opacity: 0.6; text: "▪" }
        FluentText { objectName: "mirroredCountText"; color: FluentTheme.controlAccentText; text: qsTr("Mirrored: ") + statusBar.mirrored }
        FluentText { color: FluentTheme.controlAccentText; opacity: 0.6; text: "▪" }
        FluentText { objectName: "selectedCountText"; color: FluentTheme.controlAccentText; text: qsTr("Selected: ") + statusBar.selected }
    }
}

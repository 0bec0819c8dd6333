import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The main window's status bar: how many phones are listed, connected,
// mirrored and selected; and a hint when phones fall behind.
Rectangle {
    id: statusBar

    property int devices: 0
    property int connected: 0
    property int mirrored: 0
    property int selected: 0
    readonly property int behind: MirrorStreams.phonesBehind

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
        FluentText { visible: behindHint.visible; color: FluentTheme.controlAccentText; opacity: 0.6; text: "▪" }
        FluentText {
            id: behindHint
            objectName: "behindHintText"
            visible: statusBar.behind > 0
            color: FluentTheme.controlAccentText
            font.bold: true
            text: qsTr("%1 phones falling behind: lower the group window fluency or resolution").arg(statusBar.behind)
        }
    }
}

import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The main window's status bar: how many phones are listed, connected,
// mirrored and selected; a hint when phones fall behind; how many phones are
// hot, low on battery or short of storage. Each fleet alert is told once as
// a toast of the main window.
Rectangle {
    id: statusBar

    property int devices: 0
    property int connected: 0
    property int mirrored: 0
    property int selected: 0
    readonly property int behind: MirrorStreams.phonesBehind
    readonly property int hot: FleetVitals.hotCount
    readonly property int lowBattery: FleetVitals.lowBatteryCount
    readonly property int storageLow: FleetVitals.storageLowCount

    // The words of an alert as the toast tells it (kind: the monitor's attention bit).
    function alertText(number, kind, raised, figure) {
        var who = qsTr("Phone %1").arg(number)
        if (!raised)
            return kind === 1 ? qsTr("%1 cooled down (%2)").arg(who).arg(figure) : ""
        switch (kind) {
        case 1: return qsTr("%1 is hot: %2").arg(who).arg(figure)
        case 2: return qsTr("%1 is critically hot: %2").arg(who).arg(figure)
        case 4: return qsTr("%1: battery low and not charging (%2)").arg(who).arg(figure)
        case 8: return qsTr("%1: storage nearly full (%2 free)").arg(who).arg(figure)
        case 16: return qsTr("%1 has been held full on its charger for over a day").arg(who)
        }
        return ""
    }

    Connections {
        target: FleetVitals
        function onAlert(serial, number, kind, raised, figure) {
            var text = statusBar.alertText(number, kind, raised, figure)
            if (text.length === 0 || typeof toast === "undefined")
                return
            if (!raised)
                toast.showInfo(text)
            else if (kind === 2)
                toast.showError(text)
            else
                toast.showWarning(text)
        }
    }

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
        FluentText { visible: hotText.visible; color: FluentTheme.controlAccentText; opacity: 0.6; text: "▪" }
        FluentText {
            id: hotText
            objectName: "hotCountText"
            visible: statusBar.hot > 0
            color: FluentTheme.controlAccentText
            font.bold: true
            text: qsTr("Hot: %1").arg(statusBar.hot)
        }
        FluentText { visible: lowText.visible; color: FluentTheme.controlAccentText; opacity: 0.6; text: "▪" }
        FluentText {
            id: lowText
            objectName: "lowBatteryCountText"
            visible: statusBar.lowBattery > 0
            color: FluentTheme.controlAccentText
            font.bold: true
            text: qsTr("Battery low: %1").arg(statusBar.lowBattery)
        }
        FluentText { visible: storageText.visible; color: FluentTheme.controlAccentText; opacity: 0.6; text: "▪" }
        FluentText {
            id: storageText
            objectName: "storageLowCountText"
            visible: statusBar.storageLow > 0
            color: FluentTheme.controlAccentText
            font.bold: true
            text: qsTr("Storage low: %1").arg(statusBar.storageLow)
        }
    }
}

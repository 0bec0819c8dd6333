import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// A snapshot table of every known device and its adb state, with the counts
// of connected, unauthorized and offline devices, so phones that need a hand
// stand out, and each mirrored phone's stream health (problems first; a
// click on a heading sorts by it), and each phone's vitals: battery, heat,
// free storage, Android version and the USB port it hangs on (sorting by the
// port groups the phones of one hub). Rebuilt when shown and on "Update"
// only; "Export CSV" writes every phone's figures. Closing only hides it.
FluentFramelessWindow {
    id: window

    readonly property alias viewModel: viewModel

    // The phone columns, then the health columns: role, heading, width.
    readonly property var healthColumns: [
        { role: "receivedFps", text: QT_TR_NOOP("In fps"), width: 60 },
        { role: "shownFps", text: QT_TR_NOOP("Shown fps"), width: 92 },
        { role: "skipped", text: QT_TR_NOOP("Skipped"), width: 72 },
        { role: "latencyMs", text: QT_TR_NOOP("Latency"), width: 70 },
        { role: "bitRate", text: QT_TR_NOOP("Bit rate"), width: 96 },
        { role: "restarts", text: QT_TR_NOOP("Restarts"), width: 78 },
        { role: "controlUp", text: QT_TR_NOOP("Control"), width: 66 }
    ]
    // Each phone's vitals (the fleet monitor's last reading).
    readonly property var vitalsColumns: [
        { role: "batteryLevel", text: QT_TR_NOOP("Battery"), width: 78 },
        { role: "temperature", text: QT_TR_NOOP("Temp."), width: 68 },
        { role: "freeSpace", text: QT_TR_NOOP("Free"), width: 78 },
        { role: "androidVersion", text: QT_TR_NOOP("Android"), width: 70 },
        { role: "usbPath", text: QT_TR_NOOP("USB port"), width: 84 },
        { role: "slotLabel", text: QT_TR_NOOP("Slot"), width: 70 },
        { role: "recovery", text: QT_TR_NOOP("Recovery"), width: 170 }
    ]
    // Serial, number, name, host and state.
    readonly property int fixedWidth: 140 + 74 + 116 + 110 + 90
    readonly property int healthWidth: {
        var w = 0
        for (var i = 0; i < healthColumns.length; ++i)
            w += healthColumns[i].width
        for (var j = 0; j < vitalsColumns.length; ++j)
            w += vitalsColumns[j].width
        return w
    }
    property string exportResult: ""

    width: 40 + fixedWidth + healthWidth
    height: 600
    visible: false
    enableResize: false
    resizeFixedWidth: 40 + fixedWidth + healthWidth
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

    // A column heading: a click sorts by its role, again the other way round.
    component SortHeading: FluentText {
        property string role: ""
        property string label: ""
        objectName: "heading_" + role
        height: 30
        font.bold: true
        elide: Text.ElideRight
        text: label + window.sortMark(role)
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: viewModel.sortBy(parent.role)
        }
    }

    function stateText(state) {
        switch (state) {
        case "device": return qsTr("Connected")
        case "unauthorized": return qsTr("Unauthorized")
        case "offline": return qsTr("Offline")
        default: return qsTr("Unknown")
        }
    }
    function healthText(row, role) {
        if (!row.healthValid)
            return "–"
        switch (role) {
        case "receivedFps": return Math.round(row.receivedFps)
        case "shownFps": return Math.round(row.shownFps)
        case "skipped": return row.skipped
        case "latencyMs": return row.latencyMs >= 0 ? qsTr("%1 ms").arg(row.latencyMs) : "–"
        case "bitRate": return qsTr("%1 Mbit/s").arg((row.bitRate / 1000000).toFixed(2))
        case "restarts": return row.restarts
        case "controlUp": return row.controlUp ? qsTr("Up") : qsTr("Down")
        }
        return ""
    }
    function healthColor(row, role) {
        var bad = row.healthValid && ((role === "controlUp" && !row.controlUp)
                                      || (role === "skipped" && row.skippingBehind)
                                      || (role === "latencyMs" && row.latencyBehind))
        return bad ? stateColor("offline") : FluentTheme.text
    }
    function vitalsText(row, role) {
        if (role === "usbPath")
            return row.usbPath.length > 0 ? row.usbPath : "–"
        if (role === "slotLabel")
            return row.slotLabel.length > 0 ? row.slotLabel : "–"
        if (role === "recovery")
            return row.needsAttention ? qsTr("Needs attention (%1)").arg(row.recovery) : row.recovery
        if (!row.vitalsValid)
            return "–"
        switch (role) {
        case "batteryLevel": return row.batteryLevel < 0 ? "–" : (row.charging ? "⚡" : "") + qsTr("%1 %").arg(row.batteryLevel)
        case "temperature": return isNaN(row.temperature) ? "–" : qsTr("%1 °C").arg(row.temperature.toFixed(1))
        case "freeSpace": return row.freeSpace < 0 ? "–" : window.sizeText(row.freeSpace)
        case "androidVersion": return row.androidVersion.length > 0 ? row.androidVersion : "–"
        }
        return ""
    }
    function sizeText(bytes) {
        return bytes >= 1073741824 ? qsTr("%1 GB").arg((bytes / 1073741824).toFixed(1))
                                   : qsTr("%1 MB").arg(Math.round(bytes / 1048576))
    }
    // Attention bits: 1 hot, 2 critically hot, 4 battery low, 8 storage low, 16 held full.
    function vitalsColor(row, role) {
        var a = row.attention
        if (role === "slotLabel")
            return row.slotLabel.length > 0 ? row.slotLabel : "–"
        if (role === "recovery")
            return row.needsAttention ? stateColor("offline") : FluentTheme.text
        if ((role === "temperature" && (a & 2)) || (role === "batteryLevel" && (a & 4)) || (role === "freeSpace" && (a & 8)))
            return stateColor("offline")
        if ((role === "temperature" && (a & 1)) || (role === "batteryLevel" && (a & 16)))
            return stateColor("unauthorized")
        return FluentTheme.text
    }
    function sortMark(role) {
        return viewModel.sortColumn === role ? (viewModel.sortDescending ? " ▼" : " ▲") : ""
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
            FluentText {
                objectName: "hubDropText"
                height: parent.height
                visible: FleetVitals.hubDrops.length > 0
                color: window.stateColor("offline")
                text: visible ? qsTr("Hub %1: %2 phones left at %3 (%4)").arg(FleetVitals.hubDrops[0].hub)
                                .arg(FleetVitals.hubDrops[0].count).arg(FleetVitals.hubDrops[0].at)
                                .arg(FleetVitals.hubDrops[0].numbers) : ""
            }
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
                SortHeading { width: 140; role: "deviceSerial"; label: qsTr("Serial") }
                SortHeading { width: 74; role: "deviceNumber"; label: qsTr("Number") }
                SortHeading { width: 116; role: "deviceName"; label: qsTr("Name") }
                SortHeading { width: 110; role: "deviceHost"; label: qsTr("Host") }
                Item { width: parent.width - window.fixedWidth - window.healthWidth; height: 1 }
                SortHeading { width: 90; role: "deviceState"; label: qsTr("State") }
                Repeater {
                    model: window.healthColumns
                    SortHeading { width: modelData.width; role: modelData.role; label: qsTr(modelData.text) }
                }
                Repeater {
                    model: window.vitalsColumns
                    SortHeading { width: modelData.width; role: modelData.role; label: qsTr(modelData.text) }
                }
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
                    required property bool healthValid
                    required property real receivedFps
                    required property real shownFps
                    required property var skipped
                    required property int latencyMs
                    required property var bitRate
                    required property int restarts
                    required property bool controlUp
                    required property bool behind
                    required property bool problem
                    required property bool skippingBehind
                    required property bool latencyBehind
                    required property string deviceHost
                    required property bool vitalsValid
                    required property int batteryLevel
                    required property bool charging
                    required property real temperature
                    required property real freeSpace
                    required property string androidVersion
                    required property string usbPath
                    required property string hub
                    required property int attention
                    required property string recovery
                    required property string slotLabel
                    required property bool needsAttention
                    id: rowItem
                    width: table.width
                    height: 30
                    color: rowHover.containsMouse ? FluentTheme.listViewHovered : "transparent"
                    MouseArea { id: rowHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
                    Row {
                        x: 7
                        width: parent.width - 14
                        height: parent.height
                        FluentText { width: 140; height: parent.height; elide: Text.ElideLeft; text: deviceSerial }
                        FluentText { width: 74; height: parent.height; elide: Text.ElideLeft; text: deviceNumber }
                        FluentText { width: 116; height: parent.height; elide: Text.ElideLeft; text: deviceName }
                        FluentText {
                            width: 110
                            height: parent.height
                            elide: Text.ElideLeft
                            text: deviceHost.length > 0 ? deviceHost : qsTr("This PC")
                        }
                        Item { width: parent.width - window.fixedWidth - window.healthWidth; height: 1 }
                        FluentText {
                            width: 90
                            height: parent.height
                            elide: Text.ElideLeft
                            color: window.stateColor(deviceState)
                            text: window.stateText(deviceState)
                        }
                        Repeater {
                            model: window.healthColumns
                            FluentText {
                                objectName: "health_" + modelData.role
                                width: modelData.width
                                height: rowItem.height
                                elide: Text.ElideRight
                                color: window.healthColor(rowItem, modelData.role)
                                text: window.healthText(rowItem, modelData.role)
                            }
                        }
                        Repeater {
                            model: window.vitalsColumns
                            FluentText {
                                objectName: "vitals_" + modelData.role
                                width: modelData.width
                                height: rowItem.height
                                elide: Text.ElideRight
                                color: window.vitalsColor(rowItem, modelData.role)
                                text: window.vitalsText(rowItem, modelData.role)
                            }
                        }
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 30
            FluentFilledButton {
                id: updateButton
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
            FluentFilledButton {
                id: exportButton
                objectName: "exportCsvButton"
                anchors.left: updateButton.right
                anchors.leftMargin: 12
                width: 96
                height: 30
                bold: false
                leftPadding: 4
                rightPadding: 4
                shrinkToFit: true
                text: qsTr("Export CSV")
                onClicked: {
                    var path = viewModel.exportCsv("")
                    window.exportResult = path.length > 0 ? qsTr("Saved to %1").arg(path)
                                                          : qsTr("Not saved: %1").arg(viewModel.lastError())
                }
            }
            FluentText {
                objectName: "exportResultText"
                anchors.left: exportButton.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideMiddle
                text: window.exportResult
            }
        }
    }
}

import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// A phone's vitals in its device information: battery, temperature, free
// storage, uptime, Android version and USB port, then a small plot of the
// last 24 h of battery level (accent line, 0–100 %) and temperature (orange
// line, 20–60 °C). Nothing but a note for a phone never read.
Column {
    id: info
    objectName: "deviceVitalsInfo"

    property string serial: ""
    // The phone itself, for its slot label (editable here).
    property var device: null
    readonly property var vitals: FleetVitals.revision >= 0 && serial.length > 0 ? FleetVitals.vitalsOf(serial) : ({})
    readonly property bool read: vitals.readAt !== undefined
    readonly property var history: FleetVitals.revision >= 0 && serial.length > 0 ? FleetVitals.historyOf(serial) : []

    function sizeText(bytes) {
        if (bytes === undefined || bytes < 0)
            return "–"
        return bytes >= 1073741824 ? qsTr("%1 GB").arg((bytes / 1073741824).toFixed(1))
                                   : qsTr("%1 MB").arg(Math.round(bytes / 1048576))
    }
    function uptimeText(s) {
        if (s === undefined || s < 0)
            return "–"
        var d = Math.floor(s / 86400), h = Math.floor((s % 86400) / 3600), m = Math.floor((s % 3600) / 60)
        return d > 0 ? qsTr("%1 d %2 h").arg(d).arg(h) : qsTr("%1 h %2 min").arg(h).arg(m)
    }
    function batteryText() {
        if (!read || vitals.level < 0)
            return "–"
        var state = vitals.charging ? qsTr("charging") : vitals.plugged ? qsTr("on charger, not charging") : qsTr("on battery")
        return qsTr("%1 %, %2").arg(vitals.level).arg(state)
    }

    component VitalsRow: Item {
        property string label: ""
        property string value: ""
        width: info.width
        height: 26
        FluentText {
            id: labelText
            x: 10
            width: 70
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: parent.label
        }
        FluentText {
            objectName: "vitalsInfo_" + parent.label
            anchors.left: labelText.right
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: parent.value
        }
    }

    Item {
        width: info.width
        height: 30
        FluentText {
            id: slotCaption
            x: 10
            width: 70
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: qsTr("Slot")
        }
        FluentTextField {
            objectName: "slotLabelField"
            anchors.left: slotCaption.right
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            height: 26
            placeholderText: qsTr("rack place")
            maximumLength: 24
            enabled: info.device !== null
            text: info.device ? info.device.slotLabel : ""
            onEditingFinished: {
                if (info.device)
                    info.device.slotLabel = text
            }
        }
    }
    FluentText {
        x: 10
        visible: !info.read
        height: 26
        width: info.width - 16
        elide: Text.ElideRight
        color: FluentTheme.textDisabled
        text: qsTr("Vitals not read yet")
    }
    VitalsRow { visible: info.read; label: qsTr("Battery"); value: info.batteryText() }
    VitalsRow {
        visible: info.read
        label: qsTr("Temp.")
        value: info.vitals.temperature !== undefined && info.vitals.temperature !== null
               ? qsTr("%1 °C").arg(Number(info.vitals.temperature).toFixed(1)) : "–"
    }
    VitalsRow { visible: info.read; label: qsTr("Data free"); value: info.sizeText(info.vitals.dataFree) }
    VitalsRow { visible: info.read; label: qsTr("Shared free"); value: info.sizeText(info.vitals.sdcardFree) }
    VitalsRow { visible: info.read; label: qsTr("Uptime"); value: info.uptimeText(info.vitals.uptime) }
    VitalsRow {
        visible: info.read
        label: qsTr("Android")
        value: info.vitals.androidVersion ? qsTr("%1 (API %2)").arg(info.vitals.androidVersion).arg(info.vitals.apiLevel) : "–"
    }
    VitalsRow {
        visible: info.read && info.vitals.usbPath.length > 0
        label: qsTr("USB port")
        value: info.read ? info.vitals.usbPath : ""
    }

    Canvas {
        id: plot
        objectName: "vitalsPlot"
        x: 10
        width: info.width - 16
        height: 60
        visible: info.history.length > 1
        property var samples: info.history
        onSamplesChanged: requestPaint()
        onVisibleChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = FluentTheme.divider
            ctx.strokeRect(0.5, 0.5, width - 1, height - 1)
            var n = samples.length
            if (n < 2)
                return
            var t0 = samples[0].t, t1 = samples[n - 1].t
            var span = Math.max(1, t1 - t0)
            function line(colour, valueOf, low, high) {
                ctx.strokeStyle = colour
                ctx.lineWidth = 1.5
                ctx.beginPath()
                var started = false
                for (var i = 0; i < n; ++i) {
                    var v = valueOf(samples[i])
                    if (v === null || v === undefined || v < -50) {
                        started = false
                        continue
                    }
                    var x = 1 + (width - 2) * (samples[i].t - t0) / span
                    var y = height - 1 - (height - 2) * Math.max(0, Math.min(1, (v - low) / (high - low)))
                    if (started)
                        ctx.lineTo(x, y)
                    else
                        ctx.moveTo(x, y)
                    started = true
                }
                ctx.stroke()
            }
            line(FluentTheme.controlAccent, function (s) { return s.level < 0 ? null : s.level }, 0, 100)
            line("#f7630c", function (s) { return s.temp }, 20, 60)
        }
    }
}

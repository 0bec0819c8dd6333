import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The mark on a tile whose phone needs attention: hot, battery low while not
// charging, or storage nearly full (the fleet monitor's attention bits:
// 1 hot, 2 critically hot, 4 battery low, 8 storage low), or that the
// recovery ladder gave up on ("Needs attention"). What matters most is
// shown; the tooltip names it all.
Rectangle {
    id: badge
    objectName: "vitalsBadge"

    property string serial: ""
    readonly property int attention: FleetVitals.revision >= 0 && serial.length > 0 ? FleetVitals.attentionOf(serial) : 0
    readonly property var vitals: FleetVitals.revision >= 0 && attention !== 0 ? FleetVitals.vitalsOf(serial) : ({})
    readonly property bool critical: (attention & 2) !== 0
    readonly property bool quarantined: FleetVitals.revision >= 0 && serial.length > 0 && FleetVitals.needsAttention(serial)
    readonly property bool shown: quarantined || (attention & (1 | 4 | 8)) !== 0

    function shortText() {
        if (quarantined)
            return qsTr("Needs attention")
        if ((attention & 1) && vitals.temperature !== undefined && vitals.temperature !== null)
            return qsTr("%1 °C").arg(Number(vitals.temperature).toFixed(0))
        if (attention & 4)
            return qsTr("%1 %").arg(vitals.level)
        if (attention & 8)
            return qsTr("Storage")
        return ""
    }
    function longText() {
        var lines = []
        if (quarantined)
            lines.push(qsTr("Needs attention: automatic recovery tried %1").arg(FleetVitals.recoveryText(serial)))
        if (attention & 2)
            lines.push(qsTr("Critically hot: %1 °C").arg(Number(vitals.temperature).toFixed(1)))
        else if (attention & 1)
            lines.push(qsTr("Hot: %1 °C").arg(Number(vitals.temperature).toFixed(1)))
        if (attention & 4)
            lines.push(qsTr("Battery low and not charging: %1 %").arg(vitals.level))
        if (attention & 8)
            lines.push(qsTr("Storage nearly full: %1 MB free").arg(Math.round(vitals.free / 1048576)))
        return lines.join("\n")
    }

    visible: shown
    anchors.left: parent ? parent.left : undefined
    anchors.top: parent ? parent.top : undefined
    anchors.margins: 4
    width: label.implicitWidth + 12
    height: label.implicitHeight + 4
    radius: height / 2
    color: critical || quarantined ? "#e0c42b1c" : (attention & 1) ? "#e0f7630c" : "#e0ca5010"
    border.width: 1
    border.color: "#80ffffff"

    Text {
        id: label
        objectName: "vitalsBadgeText"
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 11
        font.bold: true
        text: "⚠ " + badge.shortText()
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
    FluentToolTip {
        visible: hover.containsMouse
        text: badge.longText()
    }
}

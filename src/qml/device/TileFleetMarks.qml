import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// What the fleet shows on a tile's picture: the vitals badge at the top left
// and the operator's slot label (where the phone sits in the rack) at the
// bottom left.
Item {
    id: marks

    property var device: null

    anchors.fill: parent

    VitalsBadge { serial: marks.device ? marks.device.serial : "" }

    Rectangle {
        objectName: "slotLabelMark"
        visible: marks.device !== null && marks.device.slotLabel.length > 0
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 4
        width: Math.min(slotText.implicitWidth + 10, parent.width - 8)
        height: slotText.implicitHeight + 4
        radius: 3
        color: "#cc000000"
        Text {
            id: slotText
            anchors.centerIn: parent
            width: parent.width - 10
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: 11
            font.bold: true
            text: marks.device ? marks.device.slotLabel : ""
        }
    }
}

import QtQuick 2.15
import UIBase 1.0

// The operator's number of a phone, red for a network phone.
Rectangle {
    property int number: 0
    property bool isRemote: false

    // Numbers of several digits widen the badge rather than spill out of it.
    width: Math.max(26, label.implicitWidth + 8)
    height: 20
    radius: 4
    color: isRemote ? "#c0392b" : "#006cbe"

    Text {
        id: label
        anchors.centerIn: parent
        color: "white"
        font.bold: true
        font.pointSize: FluentTheme.textSize + 3
        text: parent.number > 0 ? String(parent.number) : ""
    }
}

import QtQuick 2.15
import UIBase 1.0

// The operator's number of a phone, red for a network phone.
Rectangle {
    property int number: 0
    property bool isRemote: false

    width: 26
    height: 20
    radius: 4
    color: isRemote ? "#c0392b" : "#006cbe"

    Text {
        anchors.centerIn: parent
        color: "white"
        font.bold: true
        font.pointSize: FluentTheme.textSize + 3
        text: parent.number > 0 ? String(parent.number) : ""
    }
}

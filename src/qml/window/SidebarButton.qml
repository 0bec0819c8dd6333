import QtQuick 2.15
import UIBase 1.0

// A sidebar button: every label in the same type size; one that does not fit
// the button's width wraps onto another line, and neededHeight tells the panel
// how tall its buttons have to be.
FluentFilledButton {
    id: control

    readonly property real neededHeight: Math.ceil(label.implicitHeight) + topPadding + bottomPadding
    readonly property alias label: label

    bold: false
    radius: 2
    leftPadding: 6
    rightPadding: 6
    topPadding: 4
    bottomPadding: 4

    contentItem: Text {
        id: label
        objectName: "sidebarLabel"
        width: control.availableWidth
        text: control.text
        font: control.font
        color: control.textColor
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}

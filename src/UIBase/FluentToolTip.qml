import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A tool tip in the menu colours with wrapped text.
T.ToolTip {
    id: control

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 4
    implicitWidth: Math.min(implicitContentWidth + leftPadding + rightPadding, 360)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 6
    leftPadding: 8
    rightPadding: 8
    margins: 6
    delay: 500
    font.family: FluentTheme.fontFamily
    font.pointSize: FluentTheme.textSize
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        font: control.font
        color: FluentTheme.text
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        objectName: "background"
        radius: 4
        color: FluentTheme.menuBackground
        border.width: 1
        border.color: FluentTheme.divider
    }
}

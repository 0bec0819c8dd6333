import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A check box with a rounded box left of its text.
T.CheckBox {
    id: control

    property int indicatorSize: 20
    property int textPixelSize: Math.round(FluentTheme.textSize * 4 / 3)
    property color color: enabled ? FluentTheme.text : FluentTheme.textDisabled

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 28
    padding: 0
    spacing: 8
    hoverEnabled: true
    font.family: FluentTheme.fontFamily
    font.pixelSize: textPixelSize

    indicator: Rectangle {
        width: control.indicatorSize
        height: control.indicatorSize
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 4
        color: control.checkState !== Qt.Unchecked
               ? (control.hovered ? FluentTheme.controlAccentHovered : FluentTheme.controlAccent)
               : FluentTheme.checkBoxBackground
        border.width: control.checkState !== Qt.Unchecked ? 0 : 1
        border.color: control.hovered ? FluentTheme.checkBoxBorderHovered : FluentTheme.checkBoxBorder
        opacity: control.enabled ? 1.0 : 0.5
        Behavior on color { ColorAnimation { duration: 150 } }

        FluentIcon {
            anchors.centerIn: parent
            visible: control.checkState !== Qt.Unchecked
            iconCode: control.checkState === Qt.PartiallyChecked ? "\ueb4e" : "\ue460"
            iconSize: control.indicatorSize - 6
            iconColor: FluentTheme.controlAccentText
        }
    }

    contentItem: Text {
        leftPadding: control.text.length > 0 ? control.indicatorSize + control.spacing : control.indicatorSize
        text: control.text
        font: control.font
        color: control.color
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}

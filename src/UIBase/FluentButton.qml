import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A bordered push button; with an iconCode the glyph stands before the text,
// the accent form takes the accent colours.
T.Button {
    id: control

    property bool accent: false
    property string iconCode: ""
    property color normalColor: FluentTheme.filledButton
    property color hoveredColor: FluentTheme.filledButtonHovered
    property int textPixelSize: Math.round(FluentTheme.textSize * 4 / 3)

    readonly property color textColor: !enabled ? FluentTheme.textDisabled
                                                : accent ? FluentTheme.controlAccentText : FluentTheme.text

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 30
    padding: 6
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    font.family: FluentTheme.fontFamily
    font.pixelSize: textPixelSize

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: control.iconCode.length > 0 && control.text.length > 0 ? 6 : 0
            FluentIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconCode.length > 0
                iconCode: control.iconCode
                iconColor: control.textColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control.textColor
                elide: Text.ElideRight
                width: Math.min(implicitWidth, control.availableWidth
                                - (control.iconCode.length > 0 ? 22 : 0))
            }
        }
    }

    background: Rectangle {
        objectName: "background"
        implicitWidth: 60
        implicitHeight: 30
        radius: 4
        color: control.accent
               ? (!control.enabled ? FluentTheme.controlAccentDisabled
                                   : control.pressed ? FluentTheme.controlAccentPressed
                                                     : control.hovered ? FluentTheme.controlAccentHovered
                                                                       : FluentTheme.controlAccent)
               : (control.pressed ? FluentTheme.filledButtonPressed
                                  : control.hovered ? control.hoveredColor : control.normalColor)
        border.width: control.accent ? 0 : 1
        border.color: !control.enabled ? FluentTheme.buttonBorderDisabled
                                       : control.hovered ? FluentTheme.buttonBorderHovered : FluentTheme.buttonBorder
    }
}

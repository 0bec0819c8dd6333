import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A borderless filled button; the accent form is the primary action.
T.Button {
    id: control

    property bool accent: false
    property bool bold: true
    property int radius: 4
    property string iconCode: ""
    property int textPixelSize: Math.round(FluentTheme.textSize * 4 / 3)
    // Buttons of a fixed width shrink a long (translated) label instead of cutting it.
    property bool shrinkToFit: false

    readonly property color textColor: accent ? FluentTheme.controlAccentText
                                              : (enabled ? FluentTheme.text : FluentTheme.textDisabled)

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 30
    padding: 6
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    font.family: FluentTheme.fontFamily
    font.pixelSize: textPixelSize
    font.bold: bold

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
                horizontalAlignment: Text.AlignHCenter
                fontSizeMode: control.shrinkToFit ? Text.HorizontalFit : Text.FixedSize
                minimumPixelSize: 8
                width: control.shrinkToFit ? control.availableWidth - (control.iconCode.length > 0 ? 22 : 0)
                                           : Math.min(implicitWidth, control.availableWidth
                                                      - (control.iconCode.length > 0 ? 22 : 0))
            }
        }
    }

    background: Rectangle {
        objectName: "background"
        implicitWidth: 60
        implicitHeight: 30
        radius: control.radius
        color: control.accent
               ? (!control.enabled ? FluentTheme.controlAccentDisabled
                                   : control.pressed ? FluentTheme.controlAccentPressed
                                                     : control.hovered ? FluentTheme.controlAccentHovered
                                                                       : FluentTheme.controlAccent)
               : (!control.enabled ? FluentTheme.controlAccentDisabled
                                   : control.pressed ? FluentTheme.filledButtonPressed
                                                     : control.hovered ? FluentTheme.filledButtonHovered
                                                                       : FluentTheme.filledButton)
    }
}

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A square button showing one glyph.
T.Button {
    id: control

    property string iconCode: ""
    property color iconColor: enabled ? FluentTheme.text : FluentTheme.textDisabled
    property string iconFontFamily: FluentTheme.iconFontFamily
    property color normalColor: "transparent"
    property color hoveredColor: FluentTheme.navigationHovered
    property int iconSize: 16
    property int radius: 4

    implicitWidth: iconSize + 8
    implicitHeight: iconSize + 8
    padding: 0
    hoverEnabled: true

    contentItem: FluentIcon {
        iconCode: control.iconCode
        iconColor: control.iconColor
        iconSize: control.iconSize
        iconFontFamily: control.iconFontFamily
    }

    background: Rectangle {
        radius: control.radius
        color: control.pressed ? FluentTheme.buttonBorderPressed
                               : control.hovered ? control.hoveredColor : control.normalColor
    }
}

import QtQuick 2.15
import "../qml/theme"

// One glyph of the icon font.
Text {
    property string iconCode: ""
    property color iconColor: enabled ? FluentTheme.text : FluentTheme.textDisabled
    property int iconSize: 16
    property string iconFontFamily: FluentTheme.iconFontFamily

    text: iconCode
    color: iconColor
    font.family: iconFontFamily
    font.pixelSize: iconSize
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}

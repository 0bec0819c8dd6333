import QtQuick 2.15
import "../qml/theme"

// Plain text in the theme's text colour and size, vertically centred.
Text {
    property real size: FluentTheme.textSize

    color: enabled ? FluentTheme.text : FluentTheme.textDisabled
    font.family: FluentTheme.fontFamily
    font.pointSize: size
    verticalAlignment: Text.AlignVCenter
}

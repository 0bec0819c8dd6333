import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A single-line text field; an iconCode draws a glyph at its right end.
T.TextField {
    id: control

    property int textPixelSize: Math.round(FluentTheme.textSize * 4 / 3)
    property color backgroundColor: FluentTheme.checkBoxBackground
    property string iconCode: ""

    implicitWidth: 160
    implicitHeight: 28
    leftPadding: 8
    rightPadding: iconCode.length > 0 ? 28 : 8
    topPadding: 2
    bottomPadding: 2
    verticalAlignment: TextInput.AlignVCenter
    font.family: FluentTheme.fontFamily
    font.pixelSize: textPixelSize
    color: enabled ? FluentTheme.text : FluentTheme.textDisabled
    selectionColor: FluentTheme.controlAccent
    selectedTextColor: "#ffffff"
    placeholderTextColor: FluentTheme.textDisabled
    selectByMouse: true
    hoverEnabled: true

    Text {
        x: control.leftPadding
        width: control.availableWidth
        height: control.height
        verticalAlignment: Text.AlignVCenter
        visible: control.length === 0 && control.preeditText.length === 0
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        elide: Text.ElideRight
    }

    FluentIcon {
        visible: control.iconCode.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        iconCode: control.iconCode
    }

    background: Rectangle {
        implicitWidth: 160
        implicitHeight: 28
        radius: 2
        color: control.backgroundColor
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? FluentTheme.controlAccent : FluentTheme.checkBoxBorder
        opacity: control.enabled ? 1.0 : 0.6
    }
}

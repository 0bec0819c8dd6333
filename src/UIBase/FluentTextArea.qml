import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A multi-line text area in the text-field look; the border can be left out.
T.TextArea {
    id: control

    property bool borderVisible: true

    implicitWidth: Math.max(160, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(28, contentHeight + topPadding + bottomPadding)
    padding: 6
    leftPadding: 8
    rightPadding: 8
    font.family: FluentTheme.fontFamily
    font.pixelSize: Math.round(FluentTheme.textSize * 4 / 3)
    color: enabled ? FluentTheme.text : FluentTheme.textDisabled
    selectionColor: FluentTheme.controlAccent
    selectedTextColor: "#ffffff"
    placeholderTextColor: FluentTheme.textDisabled
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    hoverEnabled: true

    Text {
        x: control.leftPadding
        y: control.topPadding
        width: control.availableWidth
        visible: control.length === 0 && control.preeditText.length === 0
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        radius: 2
        color: FluentTheme.checkBoxBackground
        border.width: control.borderVisible ? (control.activeFocus ? 2 : 1) : 0
        border.color: control.activeFocus ? FluentTheme.controlAccent : FluentTheme.checkBoxBorder
    }
}

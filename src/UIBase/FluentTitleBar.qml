import QtQuick 2.15
import QtQuick.Window 2.15
import "../qml/theme"

// The title bar of tool windows: a bold title, a drag area, a close button
// and a divider at the bottom.
Rectangle {
    id: bar

    property alias title: titleText.text
    property var dragWindow: null
    property bool enableDoubleClickedShowMax: false
    property bool closeVisible: true
    signal closeClicked()

    height: 40
    color: FluentTheme.titleBar

    FluentDragMoveWindowArea {
        anchors.fill: parent
        dragWindow: bar.dragWindow ? bar.dragWindow : Window.window
        enableDoubleClickedShowMax: bar.enableDoubleClickedShowMax
    }

    FluentText {
        id: titleText
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.right: closeButton.left
        anchors.verticalCenter: parent.verticalCenter
        font.bold: true
        elide: Text.ElideRight
    }

    FluentIconButton {
        id: closeButton
        objectName: "titleBarCloseButton"
        visible: bar.closeVisible
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        height: 30
        radius: 0
        iconCode: "\ue6d3"
        hoveredColor: "#c42b1c"
        iconColor: hovered ? "#ffffff" : FluentTheme.text
        onClicked: bar.closeClicked()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: FluentTheme.divider
    }
}

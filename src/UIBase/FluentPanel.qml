import QtQuick 2.15
import "../qml/theme"

// A rounded, bordered panel; children are placed inside the margins.
Rectangle {
    id: panel

    property int margins: 8
    property int topMargin: -1
    property color normalColor: FluentTheme.checkBoxBackground
    property bool shadow: false
    default property alias content: inner.data

    radius: 4
    color: normalColor
    border.width: 1
    border.color: FluentTheme.divider

    Rectangle {
        visible: panel.shadow
        z: -1
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.leftMargin: 1
        anchors.rightMargin: -1
        anchors.bottomMargin: -2
        radius: panel.radius
        color: FluentTheme.panelShadow
    }

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: panel.margins
        anchors.topMargin: panel.topMargin < 0 ? panel.margins : panel.topMargin
    }
}

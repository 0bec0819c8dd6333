import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The column headings of the file list; the rows take their widths from here.
Rectangle {
    id: header
    readonly property int sizeWidth: 90
    readonly property int dateWidth: 140
    readonly property int permissionsWidth: 100
    readonly property int ownerWidth: 130
    readonly property int nameWidth: width - sizeWidth - dateWidth - permissionsWidth - ownerWidth - 8

    height: 28
    color: "transparent"
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: FluentTheme.divider }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        FluentText { width: header.nameWidth; anchors.verticalCenter: parent.verticalCenter; color: FluentTheme.textDisabled; elide: Text.ElideRight; text: qsTr("Name") }
        FluentText { width: header.sizeWidth; anchors.verticalCenter: parent.verticalCenter; color: FluentTheme.textDisabled; elide: Text.ElideRight; text: qsTr("Size") }
        FluentText { width: header.dateWidth; anchors.verticalCenter: parent.verticalCenter; color: FluentTheme.textDisabled; elide: Text.ElideRight; text: qsTr("Modified") }
        FluentText { width: header.permissionsWidth; anchors.verticalCenter: parent.verticalCenter; color: FluentTheme.textDisabled; elide: Text.ElideRight; text: qsTr("Permissions") }
        FluentText { width: header.ownerWidth; anchors.verticalCenter: parent.verticalCenter; color: FluentTheme.textDisabled; elide: Text.ElideRight; text: qsTr("Owner") }
    }
}

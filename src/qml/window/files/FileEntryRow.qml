import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// One entry of the file list: its kind's icon, the name (line feeds shown as
// a mark) with the last operation's word beside it, size, date, permissions
// and owner. A click selects, a double click opens a folder or link.
Rectangle {
    id: row
    property var columns: null
    signal pressedRow(var mouse)
    signal opened()

    // RemoteEntry::Kind
    readonly property bool isLink: model.kind === 2
    readonly property bool isSpecial: model.kind >= 3

    height: 30
    color: model.selected ? FluentTheme.listViewHovered : (mouse.containsMouse ? FluentTheme.systemBackgroundHovered : "transparent")
    radius: 3

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onPressed: function (m) { row.pressedRow(m) }
        onDoubleClicked: if (model.isFolder || row.isLink) row.opened()
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        Item {
            width: columns.nameWidth
            height: parent.height
            FileKindIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                kind: model.kind
            }
            FluentText {
                id: nameText
                anchors.left: icon.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                // With a note beside it the name takes at most half, the note the rest.
                width: Math.min(implicitWidth, (noteText.visible ? 0.5 : 1) * (parent.width - icon.width - 16))
                elide: Text.ElideMiddle
                maximumLineCount: 1
                textFormat: Text.PlainText
                color: row.isSpecial ? FluentTheme.textDisabled : FluentTheme.text
                text: String(model.name).replace(/\n/g, "\u23ce")
            }
            FluentText {
                id: noteText
                objectName: "fileNote"
                anchors.left: nameText.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - nameText.width - icon.width - 24)
                visible: text.length > 0
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                color: model.noteIsError ? (FluentTheme.isDark ? "#ff6b6b" : "#e81123") : "#2e9d4f"
                text: model.note
            }
        }
        FluentText { width: columns.sizeWidth; anchors.verticalCenter: parent.verticalCenter; elide: Text.ElideRight; text: model.sizeText }
        FluentText { width: columns.dateWidth; anchors.verticalCenter: parent.verticalCenter; elide: Text.ElideRight; text: Qt.formatDateTime(model.modified, "yyyy-MM-dd HH:mm") }
        FluentText { width: columns.permissionsWidth; anchors.verticalCenter: parent.verticalCenter; elide: Text.ElideRight; font.family: "monospace"; text: model.permissions }
        FluentText { width: columns.ownerWidth; anchors.verticalCenter: parent.verticalCenter; elide: Text.ElideRight; color: FluentTheme.textDisabled; text: model.owner }
    }
}

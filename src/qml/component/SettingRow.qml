import QtQuick 2.15
import UIBase 1.0

// One row of a settings section: the label at the left, the controls at the
// right, an optional grey note beside the label and a grey hint below.
Item {
    id: row

    property string label: ""
    property string note: ""
    property string hint: ""
    default property alias controls: controlRow.data
    readonly property int rowHeight: 32

    width: parent ? parent.width : 0
    height: rowHeight + (hintText.visible ? hintText.height + 4 : 0)

    FluentText {
        id: labelText
        x: 4
        height: row.rowHeight
        width: Math.min(implicitWidth, row.width - controlRow.width - noteText.width - 20)
        text: row.label
        elide: Text.ElideRight
    }

    FluentText {
        id: noteText
        anchors.left: labelText.right
        anchors.leftMargin: 6
        height: row.rowHeight
        visible: row.note.length > 0
        width: visible ? implicitWidth : 0
        text: row.note
        color: FluentTheme.textDisabled
        size: FluentTheme.textSize * 0.8
    }

    Row {
        id: controlRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        height: row.rowHeight
        spacing: 6
    }

    FluentText {
        id: hintText
        x: 4
        y: row.rowHeight
        width: row.width - 8
        visible: row.hint.length > 0
        text: row.hint
        color: FluentTheme.textDisabled
        size: FluentTheme.textSize * 0.8
        wrapMode: Text.Wrap
    }
}

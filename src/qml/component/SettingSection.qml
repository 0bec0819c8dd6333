import QtQuick 2.15
import UIBase 1.0

// One section of the settings window: a bold heading over a panel of rows.
Column {
    id: section

    property string title: ""
    default property alias rows: rowColumn.data

    spacing: 6

    FluentText {
        text: section.title
        size: 15
        font.bold: true
        height: 32
    }

    FluentPanel {
        width: section.width
        height: rowColumn.implicitHeight + 2 * margins
        margins: 6

        Column {
            id: rowColumn
            width: parent.width
        }
    }
}

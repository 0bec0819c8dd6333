import QtQuick 2.15
import QtQuick.Controls 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The last pull, push or delete: its progress and stop button while it
// runs, then each file with its outcome, failed ones first in red with the
// phone's reason. Hidden until there is an operation to show.
Item {
    id: panel
    property var transfers: null
    property bool busy: false
    property real progress: 0
    signal cancelRequested()

    readonly property int rows: transfers ? transfers.count : 0
    height: rows > 0 || busy ? Math.min(150, 40 + rows * 22) : 0
    visible: height > 0
    clip: true

    Rectangle { width: parent.width; height: 1; color: FluentTheme.divider }

    Row {
        id: head
        y: 6
        width: parent.width
        height: 26
        spacing: 8
        FluentText {
            id: summary
            objectName: "fileTransferSummary"
            anchors.verticalCenter: parent.verticalCenter
            text: panel.transfers ? qsTr("%1 of %2 done, %3 failed").arg(panel.transfers.doneCount).arg(panel.rows).arg(panel.transfers.failedCount) : ""
            color: panel.transfers && panel.transfers.failedCount > 0 ? (FluentTheme.isDark ? "#ff6b6b" : "#e81123") : FluentTheme.text
        }
        FluentProgressBar {
            objectName: "fileProgress"
            anchors.verticalCenter: parent.verticalCenter
            width: panel.width - summary.width - stopButton.width - 24
            visible: panel.busy
            value: panel.progress
        }
        FluentButton {
            id: stopButton
            objectName: "fileStopButton"
            height: 24
            visible: panel.busy
            text: qsTr("Stop")
            onClicked: panel.cancelRequested()
        }
    }

    ListView {
        anchors.top: head.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: panel.transfers
        ScrollBar.vertical: FluentScrollBar {}
        delegate: Row {
            width: ListView.view.width
            height: 22
            spacing: 8
            // TransferListModel::State: Waiting, Done, Failed, Cancelled
            FluentText {
                width: 70
                anchors.verticalCenter: parent.verticalCenter
                color: model.state === 2 ? (FluentTheme.isDark ? "#ff6b6b" : "#e81123") : model.state === 1 ? "#2e9d4f" : FluentTheme.textDisabled
                text: model.state === 0 ? qsTr("Waiting") : model.state === 1 ? qsTr("Done")
                      : model.state === 2 ? qsTr("Failed") : qsTr("Cancelled")
            }
            FluentText {
                width: parent.width * 0.45
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideMiddle
                textFormat: Text.PlainText
                maximumLineCount: 1
                text: String(model.name).replace(/\n/g, "\u23ce")
            }
            FluentText {
                width: parent.width * 0.55 - 90
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                maximumLineCount: 1
                color: (FluentTheme.isDark ? "#ff6b6b" : "#e81123")
                text: model.message
            }
        }
    }
}

import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The red mark of a phone being recorded, with the time recorded so far; the
// reason when its recording ended without the user (a click dismisses it).
Item {
    id: mark
    objectName: "recordingMark"

    property string serial: ""
    // The manager's revision: every change of a recording re-reads the phone's.
    readonly property int revision: Recording.revision
    readonly property bool recording: revision >= 0 && serial.length > 0 && Recording.isRecording(serial)
    readonly property bool waiting: recording && revision >= 0 && Recording.isWaiting(serial)
    readonly property double startedAt: recording && revision >= 0 ? Recording.startedAt(serial) : 0
    readonly property string notice: revision >= 0 && serial.length > 0 ? Recording.endNotice(serial) : ""
    property double now: Date.now()

    function elapsedText(ms) {
        var s = Math.max(0, Math.floor(ms / 1000))
        var h = Math.floor(s / 3600)
        var m = Math.floor((s % 3600) / 60)
        var sec = s % 60
        var mmss = (m < 10 ? "0" : "") + m + ":" + (sec < 10 ? "0" : "") + sec
        return h > 0 ? h + ":" + mmss : mmss
    }

    visible: recording || notice.length > 0
    width: recording ? recordingBox.width : Math.min(noticeBox.implicitWidth, maxWidth)
    height: recording ? recordingBox.height : noticeBox.height
    property real maxWidth: 200
    // Long notices wrap (a tile) or are cut short (a title bar).
    property bool wrapNotice: true

    Timer {
        interval: 500
        repeat: true
        running: mark.recording
        triggeredOnStart: true
        onTriggered: mark.now = Date.now()
    }

    Rectangle {
        id: recordingBox
        objectName: "recordingElapsed"
        visible: mark.recording
        width: recordingRow.implicitWidth + 10
        height: 18
        radius: 9
        color: "#cc000000"
        Row {
            id: recordingRow
            anchors.centerIn: parent
            spacing: 4
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: "#e81123"
                opacity: mark.waiting ? 0.4 : 1
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                color: "white"
                font.pixelSize: 11
                font.bold: true
                text: (mark.waiting ? qsTr("REC (waiting)") : qsTr("REC")) + " " + mark.elapsedText(mark.now - mark.startedAt)
            }
        }
    }

    Rectangle {
        id: noticeBox
        objectName: "recordingEndNotice"
        visible: !mark.recording && mark.notice.length > 0
        width: parent.width
        implicitWidth: noticeText.implicitWidth + 12
        height: noticeText.implicitHeight + 6
        radius: 3
        color: "#e6e81123"
        Text {
            id: noticeText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, mark.maxWidth - 12)
            wrapMode: mark.wrapNotice ? Text.Wrap : Text.NoWrap
            elide: mark.wrapNotice ? Text.ElideNone : Text.ElideRight
            color: "white"
            font.pixelSize: 11
            text: qsTr("Recording stopped: %1").arg(mark.notice)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: Recording.clearEndNotice(mark.serial)
        }
    }
}

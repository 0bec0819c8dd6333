import QtQuick 2.15
import QtMultimedia 5.15

// The live picture of one renderer, or the placeholder name until one is attached.
Rectangle {
    id: view

    property var renderer: null

    color: "#141418"

    VideoOutput {
        id: output
        objectName: "deviceVideoOutput"
        anchors.fill: parent
        fillMode: VideoOutput.Stretch
        source: view.renderer ? view.renderer.videoFrameSource : null
    }

    Text {
        anchors.centerIn: parent
        visible: !view.renderer
        color: "#555"
        font.pixelSize: 16
        text: "VarelMirror"
    }
}

import QtQuick 2.15
import QtMultimedia 5.15
import VarelGroupControl 1.0

// The live picture of one renderer, or the placeholder name until one is attached.
Rectangle {
    id: view

    property var renderer: null
    // VideoOutput draws only through OpenGL; where the console runs on Qt
    // Quick's software renderer the picture is drawn as a texture instead.
    readonly property bool softwareScene: GraphicsInfo.api === GraphicsInfo.Software

    color: "#141418"

    VideoOutput {
        id: output
        objectName: "deviceVideoOutput"
        anchors.fill: parent
        visible: !view.softwareScene
        fillMode: VideoOutput.Stretch
        source: view.renderer && !view.softwareScene ? view.renderer.videoFrameSource : null
    }

    Loader {
        anchors.fill: parent
        active: view.softwareScene
        sourceComponent: VideoFrameItem {
            objectName: "deviceVideoFrame"
            source: view.renderer ? view.renderer.videoFrameSource : null
        }
    }

    Text {
        anchors.centerIn: parent
        visible: !view.renderer
        color: "#555"
        font.pixelSize: 16
        text: "VarelMirror"
    }
}

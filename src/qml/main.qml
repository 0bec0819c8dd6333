import QtQuick 2.15
import QtQuick.Window 2.15

// Stand-in main window until the real one is built.
Window {
    width: 960
    height: 640
    visible: true
    title: Qt.application.name
    color: "#202020"

    Text {
        anchors.centerIn: parent
        color: "#f0f0f0"
        font.pixelSize: 18
        text: Qt.application.name + " " + Qt.application.version
    }
}

import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import "../qml/theme"

// The frameless top-level window every window of the program is built on:
// system capabilities through windowFlags, an optional fixed size, a close
// filter, and edge resizing through the window system where the native
// filter does not answer the hit test (everywhere but Windows).
ApplicationWindow {
    id: window

    property bool enableFrameless: true
    property bool enableResize: true
    // Called on every close request; returning true refuses the close.
    property var closeEventFilter: null
    property int windowFlags: Qt.Window
    property int resizeFixedWidth: width
    property int resizeFixedHeight: height
    property int titleBarHeight: 32
    property real scaleRatio: 1.0
    property real widthHeightRatio: 0.5625
    property int toolViewWidth: 0
    property int deviceViewWidth: 0
    property int deviceViewHeight: 0

    readonly property int resizeBorder: 8
    readonly property bool edgeResizeByWindowSystem: Qt.platform.os !== "windows"

    width: 900
    height: 600
    color: FluentTheme.windowBackground
    flags: windowFlags | Qt.FramelessWindowHint

    // Fixed while resizing is off; the bindings follow later size requests.
    minimumWidth: enableResize ? 0 : resizeFixedWidth
    minimumHeight: enableResize ? 0 : resizeFixedHeight
    maximumWidth: enableResize ? 16777215 : resizeFixedWidth
    maximumHeight: enableResize ? 16777215 : resizeFixedHeight

    font.family: FluentTheme.fontFamily
    font.pointSize: FluentTheme.textSize

    onClosing: function (close) {
        if (typeof closeEventFilter === "function" && closeEventFilter())
            close.accepted = false
    }

    function cursorFor(edges) {
        if (edges === (Qt.LeftEdge | Qt.TopEdge) || edges === (Qt.RightEdge | Qt.BottomEdge))
            return Qt.SizeFDiagCursor
        if (edges === (Qt.RightEdge | Qt.TopEdge) || edges === (Qt.LeftEdge | Qt.BottomEdge))
            return Qt.SizeBDiagCursor
        if (edges === Qt.LeftEdge || edges === Qt.RightEdge)
            return Qt.SizeHorCursor
        if (edges === Qt.TopEdge || edges === Qt.BottomEdge)
            return Qt.SizeVerCursor
        return Qt.ArrowCursor
    }

    // Border strips over the content, corners first so they win where the
    // strips meet; only the border takes the pointer, the content keeps hover.
    Item {
        id: resizeBorders
        parent: window.contentItem
        anchors.fill: parent
        z: 10000
        visible: window.enableFrameless && window.enableResize && window.edgeResizeByWindowSystem
                 && window.visibility !== Window.Maximized && window.visibility !== Window.FullScreen

        Repeater {
            model: [
                { edges: Qt.LeftEdge | Qt.TopEdge, ax: 0, ay: 0, fw: false, fh: false },
                { edges: Qt.RightEdge | Qt.TopEdge, ax: 1, ay: 0, fw: false, fh: false },
                { edges: Qt.LeftEdge | Qt.BottomEdge, ax: 0, ay: 1, fw: false, fh: false },
                { edges: Qt.RightEdge | Qt.BottomEdge, ax: 1, ay: 1, fw: false, fh: false },
                { edges: Qt.LeftEdge, ax: 0, ay: 0, fw: false, fh: true },
                { edges: Qt.RightEdge, ax: 1, ay: 0, fw: false, fh: true },
                { edges: Qt.TopEdge, ax: 0, ay: 0, fw: true, fh: false },
                { edges: Qt.BottomEdge, ax: 0, ay: 1, fw: true, fh: false }
            ]
            delegate: MouseArea {
                readonly property int border: window.resizeBorder
                z: modelData.fw || modelData.fh ? 0 : 1
                x: modelData.fw ? border : (modelData.ax ? resizeBorders.width - border : 0)
                y: modelData.fh ? border : (modelData.ay ? resizeBorders.height - border : 0)
                width: modelData.fw ? resizeBorders.width - 2 * border : border
                height: modelData.fh ? resizeBorders.height - 2 * border : border
                acceptedButtons: Qt.LeftButton
                hoverEnabled: true
                cursorShape: window.cursorFor(modelData.edges)
                onPressed: window.startSystemResize(modelData.edges)
            }
        }
    }
}

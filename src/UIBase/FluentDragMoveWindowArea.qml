import QtQuick 2.15
import QtQuick.Window 2.15

// An invisible area that moves its window by the pointer's screen movement;
// screen positions keep the window's own motion from feeding back.
MouseArea {
    id: area

    property bool enableDoubleClickedShowMax: true
    property var dragWindow: Window.window

    property point pressScreenPos: Qt.point(0, 0)

    acceptedButtons: Qt.LeftButton

    onPressed: pressScreenPos = mapToGlobal(mouse.x, mouse.y)
    onPositionChanged: {
        if (!pressed || !dragWindow)
            return
        var now = mapToGlobal(mouse.x, mouse.y)
        if (dragWindow.visibility === Window.Maximized)
            return
        dragWindow.x += now.x - pressScreenPos.x
        dragWindow.y += now.y - pressScreenPos.y
        pressScreenPos = now
    }
    onDoubleClicked: {
        if (!enableDoubleClickedShowMax || !dragWindow)
            return
        if (dragWindow.visibility === Window.Maximized)
            dragWindow.showNormal()
        else
            dragWindow.showMaximized()
    }
}

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A thin scroll bar on a transparent track, shown while it is needed.
T.ScrollBar {
    id: control

    implicitWidth: orientation === Qt.Vertical ? 6 : 100
    implicitHeight: orientation === Qt.Horizontal ? 6 : 100
    padding: 0
    minimumSize: 0.1
    hoverEnabled: true
    visible: policy === T.ScrollBar.AlwaysOn || (policy === T.ScrollBar.AsNeeded && size < 1.0)

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: 3
        color: control.pressed ? FluentTheme.scrollBarPressed
                               : control.hovered ? FluentTheme.scrollBarHovered : FluentTheme.scrollBar
    }

    background: Item {}
}

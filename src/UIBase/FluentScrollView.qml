import QtQuick 2.15
import QtQuick.Templates 2.15 as T

// A scroll view with the thin scroll bars; the vertical one can be hidden.
T.ScrollView {
    id: control

    property bool verticalScrollBarVisible: true

    implicitWidth: Math.max(implicitBackgroundWidth, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, contentHeight + topPadding + bottomPadding)
    clip: true

    T.ScrollBar.vertical: FluentScrollBar {
        parent: control
        x: control.mirrored ? 0 : control.width - width
        y: control.topPadding
        height: control.availableHeight
        active: control.T.ScrollBar.horizontal.active
        policy: control.verticalScrollBarVisible ? T.ScrollBar.AsNeeded : T.ScrollBar.AlwaysOff
    }

    T.ScrollBar.horizontal: FluentScrollBar {
        parent: control
        x: control.leftPadding
        y: control.height - height
        width: control.availableWidth
        active: control.T.ScrollBar.vertical.active
    }
}

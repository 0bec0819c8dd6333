import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The rubber band over a grid of device cells: a left drag draws a box and
// selects the cells it touches. The anchor is kept in the target grid's
// content coordinates, so scrolling during the drag keeps extending the box.
// A press that moves less than 4 px stays a click on what lies below, and the
// click that ends a drag is swallowed, or the tile below would turn the
// block back into a single selection. The owner says on which grid a press
// may start a drag and how to scroll near the edges.
MouseArea {
    id: band

    // (x, y, modifiers) of a press in this layer → the GridView whose cells a drag there
    // selects, or null to let the press through. It may set `model` for that grid.
    property var targetAt: function (x, y, modifiers) { return null }
    // Whether anything can scroll now; −1/+1 scrolls one step up or down near the edges.
    property var canScroll: function () { return target && target.contentHeight > target.height }
    property var scrollBy: function (direction) {}
    property alias model: controller.model
    property alias boxName: box.objectName
    readonly property alias active: controller.active
    readonly property alias box: box
    readonly property int edge: 30
    readonly property int xMargin: 5
    readonly property int yMargin: 10
    // The grid of the drag under way.
    property var target: null
    property int scrollDirection: 0

    // The drag has ended (released, cancelled or switched off).
    signal ended()

    // In the target's coordinates: where the press was, the same in its content, the pointer now.
    property point anchorLocal: Qt.point(0, 0)
    property point anchorContent: Qt.point(0, 0)
    property point pointer: Qt.point(0, 0)
    property bool moved: false
    property bool wasDragging: false

    anchors.fill: parent
    z: 50
    acceptedButtons: Qt.LeftButton
    propagateComposedEvents: true
    preventStealing: true

    FrameSelectController { id: controller }

    function recompute() {
        var g = target
        if (!controller.active || !moved || !g)
            return
        var p = pointer
        var a = anchorContent
        var py = p.y + g.contentY
        controller.update(Qt.rect(Math.min(a.x, p.x), Math.min(a.y, py), Math.abs(p.x - a.x), Math.abs(py - a.y)),
                          Math.abs(p.x - anchorLocal.x), Math.abs(p.y - anchorLocal.y), g.width, g.cellWidth,
                          g.cellHeight)
        // The visible box: clipped to the grid, then to this layer.
        var top = band.mapFromItem(g, 0, 0)
        var ay = a.y - g.contentY
        var x1 = Math.max(0, Math.min(a.x, p.x)), x2 = Math.min(g.width, Math.max(a.x, p.x))
        var y1 = Math.max(0, Math.min(ay, p.y)), y2 = Math.min(g.height, Math.max(ay, p.y))
        var bx1 = Math.max(0, top.x + x1), bx2 = Math.min(band.width, top.x + x2)
        var by1 = Math.max(0, top.y + y1), by2 = Math.min(band.height, top.y + y2)
        box.x = bx1
        box.y = by1
        box.width = Math.max(0, bx2 - bx1)
        box.height = Math.max(0, by2 - by1)
        box.visible = box.width > 0 && box.height > 0
        // Near the edges of what shows of the grid.
        var shownTop = Math.max(0, -top.y), shownBottom = Math.min(g.height, band.height - top.y)
        if (!canScroll())
            scrollDirection = 0
        else if (p.y < shownTop + edge)
            scrollDirection = -1
        else if (p.y > shownBottom - edge)
            scrollDirection = 1
        else
            scrollDirection = 0
    }

    function finish() {
        var dragging = target !== null || controller.active
        scrollDirection = 0
        box.visible = false
        target = null
        if (controller.active)
            controller.end()
        if (dragging)
            ended()
    }

    onEnabledChanged: if (!enabled) finish()

    Connections {
        target: band.target
        ignoreUnknownSignals: true
        function onContentYChanged() { if (controller.active) Qt.callLater(band.recompute) }
    }

    Timer {
        interval: 20
        repeat: true
        running: band.scrollDirection !== 0 && controller.active
        onTriggered: {
            band.scrollBy(band.scrollDirection)
            Qt.callLater(band.recompute)
        }
    }

    onPressed: function (mouse) {
        wasDragging = false
        moved = false
        var g = targetAt(mouse.x, mouse.y, mouse.modifiers)
        if (!g) {
            mouse.accepted = false
            return
        }
        target = g
        anchorLocal = g.mapFromItem(band, mouse.x, mouse.y)
        anchorContent = Qt.point(anchorLocal.x, anchorLocal.y + g.contentY)
        pointer = anchorLocal
        controller.begin((mouse.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)) !== 0)
    }
    onPositionChanged: function (mouse) {
        var g = target
        if (!controller.active || !g)
            return
        var p = g.mapFromItem(band, mouse.x, mouse.y)
        pointer = Qt.point(Math.min(Math.max(p.x, -xMargin), g.width + xMargin),
                           Math.min(Math.max(p.y, -yMargin), g.height + yMargin))
        if (!moved && Math.abs(pointer.x - anchorLocal.x) <= 4 && Math.abs(pointer.y - anchorLocal.y) <= 4)
            return
        moved = true
        wasDragging = true
        recompute()
    }
    onReleased: finish()
    onCanceled: finish()
    onClicked: function (mouse) { mouse.accepted = wasDragging }
    onDoubleClicked: function (mouse) { mouse.accepted = false }
    onPressAndHold: function (mouse) { mouse.accepted = false }

    Item {
        id: box
        visible: false
        Rectangle { anchors.fill: parent; color: FluentTheme.controlAccent; opacity: 0.3 }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: 2
            border.color: FluentTheme.controlAccentHovered
        }
    }
}

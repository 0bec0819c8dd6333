import QtQuick 2.15
import QtQuick.Controls 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../component"
import "GridLogic.js" as GridLogic

// The grid of every phone of the filtered, sorted view. Only tiles near the
// viewport render; the content height is kept exact so the scroll bar
// never jumps while tiles are created and destroyed. A left drag over it
// selects a block of tiles (the rubber band); while "Auto mirror" is on its
// phones start mirroring by themselves. Tiles grow from the settings' size to
// use the grid's width; with nothing to drive, the grid says what to do.
Item {
    id: root

    property var model: DeviceListGroupFilterModel
    property var config: typeof settingWindow !== "undefined" && settingWindow ? settingWindow.configViewModel : null
    property real scaleRatio: config ? config.groupWindowScaleRatio : 0.6
    property bool verticalScreen: config ? config.groupWindowVerticalScreen : true
    property real firstWidthHeightRatio: DeviceListViewModel.firstWidthHeightRatio
    // The top of the settings' size slider: the most a window may grow the tiles to.
    readonly property real maxScaleRatio: 1.8
    // While the guide says what the phones need, the tiles leave it room.
    readonly property real drawScale: emptyGuide.visible ? scaleRatio : GridLogic.fittedScale(scaleRatio, verticalScreen, firstWidthHeightRatio,
                                                            gridView.width, gridView.height, gridView.count,
                                                            maxScaleRatio)
    readonly property var geo: GridLogic.geometry(drawScale, verticalScreen, firstWidthHeightRatio)
    readonly property real cellHeight: geo.cellHeight
    readonly property real cellWidth: geo.cellWidth
    readonly property int columns: GridLogic.columns(gridView.width, cellWidth)
    readonly property real exactContentHeight: GridLogic.contentHeight(gridView.count, columns, cellHeight)
    readonly property alias gridView: gridView
    property int lastClickedRow: -1
    property var controlButtons: []

    function positionViewAtIndex(index) {
        if (index < 0 || index >= gridView.count)
            return
        var rowTop = Math.floor(index / columns) * cellHeight
        gridView.contentY = GridLogic.clampContentY(rowTop, exactContentHeight, gridView.height)
    }

    function registerControlButton(button) {
        if (controlButtons.indexOf(button) < 0)
            controlButtons.push(button)
    }
    function unregisterControlButton(button) {
        var i = controlButtons.indexOf(button)
        if (i >= 0)
            controlButtons.splice(i, 1)
    }

    function tiles() {
        var list = []
        var items = gridView.contentItem.children
        for (var i = 0; i < items.length; ++i) {
            if (items[i].objectName === "deviceTile")
                list.push(items[i])
        }
        return list
    }

    function allDevices() {
        var list = []
        var n = DeviceListViewModel.rowCount()
        for (var i = 0; i < n; ++i) {
            var d = DeviceListViewModel.data(DeviceListViewModel.index(i, 0), DeviceListViewModel.DeviceViewModelRole)
            if (d)
                list.push(d)
        }
        return list
    }

    function toggleHost(device) {
        return GridLogic.toggleHost(device, allDevices(), DeviceViewModel.Mirroring)
    }

    function pointIn(item, windowPos) {
        var p = item.mapFromItem(null, windowPos.x, windowPos.y)
        return p.x >= 0 && p.y >= 0 && p.x < item.width && p.y < item.height
    }

    function isOnMirroringScreen(windowPos) {
        if (!config || !config.clientDirectControl)
            return false
        var list = tiles()
        for (var i = 0; i < list.length; ++i) {
            if (list[i].mirroring && list[i].visible && pointIn(list[i].surface, windowPos))
                return true
        }
        return false
    }

    function beginSelectCheck(windowPos, modifiers) {
        for (var i = 0; i < controlButtons.length; ++i) {
            if (controlButtons[i] && controlButtons[i].visible && pointIn(controlButtons[i], windowPos))
                return false
        }
        var ctrlAlone = modifiers === Qt.ControlModifier
        var shiftAlone = modifiers === Qt.ShiftModifier
        if (config && config.clientDirectControl) {
            var list = tiles()
            for (var j = 0; j < list.length; ++j) {
                if (pointIn(list[j], windowPos) && !ctrlAlone)
                    return false
            }
            return true
        }
        return !(ctrlAlone || shiftAlone)
    }

    function tileClicked(device, row, button, modifiers) {
        if (!device)
            return
        var win = typeof mainWindow !== "undefined" ? mainWindow : null
        if (button === Qt.LeftButton) {
            var single = config ? config.singleSelectMode : true
            var action = GridLogic.leftClickAction(single, (modifiers & Qt.ControlModifier) !== 0, device.select)
            if (action === "toggle")
                device.select = !device.select
            else if (win)
                win.selectOne(device.serial)
            else
                DeviceListViewModel.selectOnlyDevice(DeviceListGroupFilterModel, device.serial)
        } else if (button === Qt.RightButton) {
            device.select = true
            if (win)
                win.openDeviceMenu(device)
        }
        if (device.select) {
            if ((modifiers & Qt.ShiftModifier) && lastClickedRow >= 0 && row >= 0)
                DeviceListViewModel.selectDeviceRange(DeviceListGroupFilterModel, Math.min(lastClickedRow, row),
                                                      Math.max(lastClickedRow, row))
            lastClickedRow = row
        }
    }

    // Phones without a tile (scrolled far away or never shown) stop rendering;
    // a tile's own binding takes over when it is created.
    function syncOffscreenRendering() {
        var shown = {}
        var list = tiles()
        for (var i = 0; i < list.length; ++i) {
            if (list[i].device)
                shown[list[i].device.serial] = true
        }
        var m = root.model
        var n = m ? m.rowCount() : 0
        for (var r = 0; r < n; ++r) {
            var d = m.data(m.index(r, 0), DeviceListViewModel.DeviceViewModelRole)
            if (d && !shown[d.serial] && d.deviceRendererViewModel)
                d.deviceRendererViewModel.renderingEnabled = false
        }
    }
    function scheduleRenderingSync() { renderingSync.restart() }
    // Renderers appear when mirroring starts, after the tile count settled.
    Connections {
        target: DeviceListViewModel
        function onCountsChanged() { root.scheduleRenderingSync() }
    }
    Timer { id: renderingSync; interval: 100; onTriggered: root.syncOffscreenRendering() }

    function fixContentHeight() {
        if (Math.abs(gridView.contentHeight - exactContentHeight) > 1)
            gridView.contentHeight = exactContentHeight
        var clamped = GridLogic.clampContentY(gridView.contentY, exactContentHeight, gridView.height)
        if (clamped !== gridView.contentY && !gridView.moving)
            gridView.contentY = clamped
    }
    onExactContentHeightChanged: Qt.callLater(fixContentHeight)

    GridView {
        id: gridView
        objectName: "deviceGridView"
        anchors.fill: parent
        clip: true
        model: root.model
        cellWidth: root.cellWidth
        cellHeight: root.cellHeight
        cacheBuffer: Math.max(0, Math.round(4 * root.cellHeight))
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: false

        onCountChanged: root.scheduleRenderingSync()
        onContentHeightChanged: if (Math.abs(contentHeight - root.exactContentHeight) > 1) Qt.callLater(root.fixContentHeight)
        onWidthChanged: Qt.callLater(root.fixContentHeight)
        onHeightChanged: Qt.callLater(root.fixContentHeight)

        interactive: !bandLayer.active
        ScrollBar.vertical: FluentScrollBar {
            id: verticalBar
            objectName: "gridScrollBar"
            policy: gridView.contentHeight > gridView.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        delegate: DeviceTile {
            objectName: "deviceTile"
            width: root.cellWidth - 6
            height: root.cellHeight - 6
            device: model.deviceViewModel
            row: index
            grid: root
            videoWidth: root.geo.videoWidth
            videoHeight: root.geo.videoHeight
            stripHeight: root.geo.stripHeight
            verticalScreen: root.verticalScreen
            renderingEnabled: GridLogic.shouldRender(y, height, gridView.contentY, gridView.height, root.cellHeight)
            inView: root.visible && GridLogic.inViewport(y, height, gridView.contentY, gridView.height)
        }
    }

    EmptyGridGuide {
        id: emptyGuide
        anchors.fill: gridView
        freeTop: Math.max(0, root.exactContentHeight - gridView.contentY)
    }
    readonly property alias emptyGuide: emptyGuide

    Binding {
        target: AutoMirror
        property: "enabled"
        value: root.config ? root.config.autoMirror : false
        when: !!root.config
    }

    // ---- the rubber band

    property bool frameSelectEnabled: config ? config.mouseFrameSelect : true
    readonly property alias frameSelectActive: bandLayer.active
    readonly property alias selectionBox: bandLayer.box

    function onScrollBar(localPos) {
        if (!verticalBar.visible || verticalBar.width <= 0)
            return false
        var p = verticalBar.mapFromItem(root, localPos.x, localPos.y)
        return p.x >= 0 && p.y >= 0 && p.x < verticalBar.width && p.y < verticalBar.height
    }
    function bandBeginCheck(localPos, modifiers) {
        if (!frameSelectEnabled || root.height <= 0 || !root.visible || onScrollBar(localPos))
            return false
        return beginSelectCheck(root.mapToItem(null, localPos.x, localPos.y), modifiers)
    }

    RubberBand {
        id: bandLayer
        objectName: "rubberBandLayer"
        boxName: "selectionBox"
        enabled: root.frameSelectEnabled
        model: root.model
        targetAt: function (x, y, modifiers) { return root.bandBeginCheck(Qt.point(x, y), modifiers) ? gridView : null }
        canScroll: function () { return root.exactContentHeight > gridView.height }
        scrollBy: function (direction) {
            var next = GridLogic.clampContentY(gridView.contentY + direction * 30, root.exactContentHeight, gridView.height)
            if (next !== gridView.contentY)
                gridView.contentY = next
        }
    }
}

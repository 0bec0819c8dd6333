import QtQuick 2.15
import QtTest 1.15
import VarelGroupControl 1.0
import "qrc:/qml/device/GridLogic.js" as GridLogic

// The grid's rules: geometry and exact content height, the rendering
// window, selection and host control, rotation and the saved geometry.
TestCase {
    name: "GridLogic"

    function test_geometry_data() {
        return [
            { tag: "portrait first, vertical", ratio: 0.5625, vertical: true, scale: 1, expectRatio: 0.5625, cell: 612, strip: 32 },
            { tag: "landscape first, vertical stays portrait", ratio: 1 / 0.5625, vertical: true, scale: 1, expectRatio: 0.5625, cell: 612, strip: 32 },
            { tag: "landscape grid", ratio: 0.5625, vertical: false, scale: 1, expectRatio: 1 / 0.5625, cell: 312, strip: 29.4 },
            { tag: "smallest scale clamps the strip", ratio: 0.5625, vertical: true, scale: 0.26, expectRatio: 0.5625, cell: 159.12, strip: 20 }
        ]
    }
    function test_geometry(data) {
        var g = GridLogic.geometry(data.scale, data.vertical, data.ratio)
        fuzzyCompare(g.widthHeightRatio, data.expectRatio, 1e-9)
        fuzzyCompare(g.cellHeight, data.cell, 1e-9)
        fuzzyCompare(g.stripHeight, data.strip, 1e-9)
        fuzzyCompare(g.videoHeight, data.cell - 18 - 2 - data.strip, 1e-9)
        fuzzyCompare(g.cellWidth, g.videoHeight * data.expectRatio + 18, 1e-9)
        verify(data.vertical ? g.videoWidth < g.videoHeight : g.videoWidth > g.videoHeight)
    }

    // The inverse over the strip's three regimes (clamped low, proportional, clamped high).
    function test_scaleForCellWidth_data() {
        return [
            { tag: "strip at its least", scale: 0.26, vertical: true },
            { tag: "strip proportional", scale: 0.45, vertical: true },
            { tag: "strip at its most", scale: 1.2, vertical: true },
            { tag: "landscape", scale: 0.9, vertical: false }
        ]
    }
    function test_scaleForCellWidth(data) {
        var w = GridLogic.geometry(data.scale, data.vertical, 0.5625).cellWidth
        fuzzyCompare(GridLogic.scaleForCellWidth(w, data.vertical, 0.5625), data.scale, 1e-9)
    }

    // Tiles that fit the grid grow from the set scale to use it: never below it
    // or above the most, never losing a column, never making the grid scroll,
    // and stopping only at the grid's width, its height or the most. A grid
    // that scrolls at the set scale keeps it.
    function test_fittedScale_data() {
        return [
            { tag: "four phones, wide window", w: 960, h: 650, count: 4, scale: 0.6, vertical: true },
            { tag: "one phone stops at the height", w: 1600, h: 950, count: 1, scale: 0.6, vertical: true },
            { tag: "a scrolling grid keeps the set scale", w: 1600, h: 900, count: 100, scale: 0.6, vertical: true, same: true },
            { tag: "a grid that just scrolls keeps it too", w: 1096, h: 712, count: 8, scale: 0.6, vertical: true, same: true },
            { tag: "two rows fit", w: 1000, h: 800, count: 9, scale: 0.5, vertical: true },
            { tag: "smallest scale", w: 700, h: 600, count: 20, scale: 0.26, vertical: true },
            { tag: "landscape tiles", w: 1500, h: 900, count: 5, scale: 0.6, vertical: false },
            { tag: "narrower than a tile", w: 150, h: 1200, count: 3, scale: 0.6, vertical: true },
            { tag: "no phone", w: 1500, h: 900, count: 0, scale: 0.6, vertical: true, same: true },
            { tag: "set at the most", w: 1500, h: 900, count: 2, scale: 1.8, vertical: true, same: true },
            { tag: "no width yet", w: 0, h: 0, count: 4, scale: 0.6, vertical: true, same: true }
        ]
    }
    function test_fittedScale(data) {
        var most = 1.8
        var s = GridLogic.fittedScale(data.scale, data.vertical, 0.5625, data.w, data.h, data.count, most)
        if (data.same) {
            compare(s, data.scale)
            return
        }
        verify(s >= data.scale && s <= most, s)
        var base = GridLogic.geometry(data.scale, data.vertical, 0.5625)
        var grown = GridLogic.geometry(s, data.vertical, 0.5625)
        var baseCols = GridLogic.columns(data.w, base.cellWidth)
        var cols = GridLogic.columns(data.w, grown.cellWidth)
        var perRow = Math.max(1, Math.min(data.count, baseCols))
        verify(cols >= perRow, "columns " + cols + " < " + perRow)
        var height = GridLogic.contentHeight(data.count, perRow, grown.cellHeight)
        verify(height <= data.h + 1e-6, "content " + height + " over " + data.h)
        var fillsWidth = perRow * grown.cellWidth >= data.w - perRow
        var fillsHeight = height >= data.h - 1
        verify(fillsWidth || fillsHeight || s === most || perRow * base.cellWidth > data.w,
               "row " + perRow * grown.cellWidth + " of " + data.w + ", content " + height + " of " + data.h)
    }

    function test_contentHeight_data() {
        return [
            { tag: "empty", count: 0, cols: 3, rows: 0 },
            { tag: "one", count: 1, cols: 3, rows: 1 },
            { tag: "full row", count: 3, cols: 3, rows: 1 },
            { tag: "one over", count: 4, cols: 3, rows: 2 },
            { tag: "forty in seven", count: 40, cols: 7, rows: 6 },
            { tag: "no columns counts as one", count: 5, cols: 0, rows: 5 }
        ]
    }
    function test_contentHeight(data) {
        compare(GridLogic.contentHeight(data.count, data.cols, 367.2), data.rows * 367.2)
    }

    function test_columns() {
        compare(GridLogic.columns(100, 250), 1)
        compare(GridLogic.columns(1000, 250), 4)
        compare(GridLogic.columns(999, 250), 3)
        compare(GridLogic.columns(500, 0), 1)
    }

    function test_clampContentY() {
        compare(GridLogic.clampContentY(900, 1000, 400), 600)
        compare(GridLogic.clampContentY(-5, 1000, 400), 0)
        compare(GridLogic.clampContentY(100, 300, 400), 0)
    }

    // Cell height 300, viewport 600 tall at contentY 1200 (rows 4 and 5 shown).
    function test_shouldRender_data() {
        return [
            { tag: "in view", y: 1200, render: true },
            { tag: "one row above", y: 900, render: true },
            { tag: "two rows above", y: 600, render: false },
            { tag: "one row below", y: 1800, render: true },
            { tag: "two rows below", y: 2100, render: false },
            { tag: "edge above is out", y: 606, h: 294, render: false },
            { tag: "just inside above", y: 607, h: 294, render: true }
        ]
    }
    function test_shouldRender(data) {
        var h = data.h !== undefined ? data.h : 294
        compare(GridLogic.shouldRender(data.y, h, 1200, 600, 300), data.render)
    }
    function test_shouldRender_without_height() {
        verify(GridLogic.shouldRender(5000, 294, 0, 0, 300))
    }

    function test_leftClick_data() {
        return [
            { tag: "multi mode toggles", single: false, ctrl: false, selected: false, action: "toggle" },
            { tag: "single mode selects only this", single: true, ctrl: false, selected: false, action: "selectOne" },
            { tag: "single mode ctrl adds", single: true, ctrl: true, selected: false, action: "toggle" },
            { tag: "single mode selected deselects", single: true, ctrl: false, selected: true, action: "toggle" }
        ]
    }
    function test_leftClick(data) {
        compare(GridLogic.leftClickAction(data.single, data.ctrl, data.selected), data.action)
    }

    Component {
        id: fakeDevice
        QtObject {
            property int deviceState: DeviceViewModel.Mirroring
            property bool hostControl: false
            property var deviceControllerViewModel: QtObject {
                property bool broadcastMouseEvent: false
                property bool broadcastKeyEvent: false
            }
        }
    }

    function devices(n) {
        var list = []
        for (var i = 0; i < n; ++i)
            list.push(createTemporaryObject(fakeDevice, null))
        return list
    }
    function hosts(list) {
        var h = []
        for (var i = 0; i < list.length; ++i) {
            var c = list[i].deviceControllerViewModel
            if (list[i].hostControl || c.broadcastMouseEvent || c.broadcastKeyEvent)
                h.push(i)
        }
        return h
    }

    function test_host_exclusive() {
        var list = devices(3)
        verify(GridLogic.toggleHost(list[0], list, DeviceViewModel.Mirroring))
        compare(hosts(list), [0])
        verify(list[0].deviceControllerViewModel.broadcastMouseEvent && list[0].deviceControllerViewModel.broadcastKeyEvent)
        verify(GridLogic.toggleHost(list[2], list, DeviceViewModel.Mirroring))
        compare(hosts(list), [2])
        verify(GridLogic.toggleHost(list[2], list, DeviceViewModel.Mirroring))
        compare(hosts(list), [])
    }
    function test_host_needs_mirroring() {
        var list = devices(2)
        GridLogic.toggleHost(list[0], list, DeviceViewModel.Mirroring)
        list[1].deviceState = DeviceViewModel.Connected
        verify(!GridLogic.toggleHost(list[1], list, DeviceViewModel.Mirroring))
        compare(hosts(list), [0])
    }

    function test_rotation_data() {
        // Surface 200 x 400, point (50, 100): normalised (0.25, 0.25).
        return [
            { tag: "0", angle: 0, x: 50, y: 100 },
            { tag: "90", angle: 90, x: 50, y: 300 },
            { tag: "180", angle: 180, x: 150, y: 300 },
            { tag: "270", angle: 270, x: 150, y: 100 },
            { tag: "-90 is 270", angle: -90, x: 150, y: 100 },
            { tag: "450 is 90", angle: 450, x: 50, y: 300 }
        ]
    }
    function test_rotation(data) {
        var p = GridLogic.rotatePoint(50, 100, 200, 400, data.angle)
        fuzzyCompare(p.x, data.x, 1e-9)
        fuzzyCompare(p.y, data.y, 1e-9)
    }

    // One 1920 x 1040 area at the origin.
    function test_geometryRestore_data() {
        return [
            { tag: "inside", text: "100:80:1440:820:false", accepted: true },
            { tag: "maximised flag", text: "0:0:1440:820:true", accepted: true, maximized: true },
            { tag: "overshoot of 20 allowed", text: "-20:-20:1960:1080:false", accepted: true },
            { tag: "overshoot of 21 refused", text: "-21:0:1440:820:false", accepted: false },
            { tag: "on a detached screen", text: "2000:100:1440:820:false", accepted: false },
            { tag: "empty", text: "", accepted: false },
            { tag: "four fields", text: "1:2:3:4", accepted: false },
            { tag: "not a number", text: "a:2:300:400:false", accepted: false },
            { tag: "zero size", text: "1:2:0:400:false", accepted: false }
        ]
    }
    function test_geometryRestore(data) {
        var geo = GridLogic.parseGeometry(data.text)
        compare(GridLogic.acceptedOnScreens(geo, [{ x: 0, y: 0, width: 1920, height: 1040 }], 20), data.accepted)
        if (data.maximized !== undefined)
            compare(geo.maximized, data.maximized)
    }
    function test_geometryRestore_second_screen() {
        var screens = [{ x: 0, y: 0, width: 1920, height: 1040 }, { x: 1920, y: 0, width: 1280, height: 1000 }]
        verify(GridLogic.acceptedOnScreens(GridLogic.parseGeometry("2000:100:1100:820:false"), screens, 20))
    }
    function test_geometryString_round_trip() {
        var text = GridLogic.formatGeometry(Qt.rect(10, 20, 1440, 820), true)
        compare(text, "10:20:1440:820:true")
        var geo = GridLogic.parseGeometry(text)
        compare([geo.x, geo.y, geo.width, geo.height, geo.maximized], [10, 20, 1440, 820, true])
        verify(GridLogic.coversScreen(Qt.rect(0, 0, 1920, 1040), [{ x: 0, y: 0, width: 1920, height: 1040 }]))
        verify(!GridLogic.coversScreen(Qt.rect(0, 0, 1900, 1040), [{ x: 0, y: 0, width: 1920, height: 1040 }]))
    }

    function test_colourLinks() {
        compare(GridLogic.colourLinks("<a style='color:##;'>a</a><a style='color:##;'>b</a>", "#777777"),
                "<a style='color:#777777;'>a</a><a style='color:#777777;'>b</a>")
        compare(GridLogic.colourLinks("plain", "#777777"), "plain")
    }
}

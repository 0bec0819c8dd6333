import QtQuick 2.15
import QtTest 1.15
import VarelGroupControl 1.0
import TestSupport 1.0
import "qrc:/qml/component"

// The selection over real rows of the device list: the one list of selected
// serials the documents read, and the rubber band writing it over a grid
// that shows two of its ten rows.
Item {
    id: root
    width: 300
    height: 200

    readonly property int phones: 30
    property var clicked: []

    function serialOf(i) { return "sel-" + (i < 10 ? "0" + i : i) }
    function device(i) { return DeviceListViewModel.getDeviceViewModelBySerial(serialOf(i)) }
    function selectOnly(indices) {
        for (var i = 0; i < phones; ++i)
            device(i).select = indices.indexOf(i) >= 0
    }
    function selectedIndices() {
        return DeviceListViewModel.selectedSerials.map(function (s) { return Number(s.slice(4)) })
    }

    GridView {
        id: grid
        anchors.fill: parent
        cellWidth: 100
        cellHeight: 100
        clip: true
        interactive: !band.active
        model: DeviceListViewModel.model
        delegate: Rectangle {
            width: 100
            height: 100
            color: model.deviceViewModel && model.deviceViewModel.select ? "steelblue" : "white"
            MouseArea {
                anchors.fill: parent
                onClicked: root.clicked = root.clicked.concat([index])
            }
        }
    }

    RubberBand {
        id: band
        boxName: "testBox"
        model: DeviceListViewModel.model
        targetAt: function (x, y, modifiers) { return grid }
        scrollBy: function (direction) {
            grid.contentY = Math.max(0, Math.min(grid.contentHeight - grid.height, grid.contentY + direction * 30))
        }
    }

    SignalSpy { id: selectionSpy; target: DeviceListViewModel; signalName: "selectionChanged" }
    SignalSpy { id: endedSpy; target: band; signalName: "ended" }

    TestCase {
        name: "Selection"
        when: windowShown

        function initTestCase() {
            TestDevices.clear()
            for (var i = 0; i < root.phones; ++i)
                TestDevices.add(root.serialOf(i))
            compare(DeviceListViewModel.devicesCount, root.phones)
        }
        function cleanupTestCase() { TestDevices.clear() }
        function init() {
            root.selectOnly([])
            grid.contentY = 0
            root.clicked = []
            selectionSpy.clear()
            endedSpy.clear()
        }

        // In the rows' order whatever the order of the clicks; told once a change,
        // and not at all for a write that changes nothing.
        function test_selectedSerialsFollowTheRows() {
            root.device(7).select = true
            root.device(2).select = true
            root.device(12).select = true
            compare(root.selectedIndices(), [2, 7, 12])
            compare(selectionSpy.count, 3)
            root.device(7).select = true
            compare(selectionSpy.count, 3)
            DeviceListViewModel.setAllSelected(DeviceListViewModel.model, false)
            compare(DeviceListViewModel.selectedSerials, [])
            compare(selectionSpy.count, 6)
        }

        // A selected row that goes leaves the list, one that comes selected joins it,
        // an unselected one changes nothing.
        function test_rowsComingAndGoing() {
            root.device(3).select = true
            TestDevices.add("sel-x1")
            DeviceListViewModel.getDeviceViewModelBySerial("sel-x1").select = true
            compare(DeviceListViewModel.selectedSerials, ["sel-03", "sel-x1"])
            selectionSpy.clear()
            TestDevices.add("sel-x2")
            TestDevices.remove("sel-x2")
            compare(selectionSpy.count, 0)
            TestDevices.remove("sel-x1")
            compare(DeviceListViewModel.selectedSerials, ["sel-03"])
            compare(selectionSpy.count, 1)
        }

        function drag(from, to) {
            mousePress(root, from.x, from.y, Qt.LeftButton)
            for (var step = 1; step <= 8; ++step)
                mouseMove(root, from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8, 10, Qt.LeftButton)
        }

        // Under 4 px the press is the cell's click; past it the box selects and the click is swallowed.
        function test_pressWithoutMoveIsTheCellsClick() {
            mousePress(root, 150, 50, Qt.LeftButton)
            mouseMove(root, 153, 52, 10, Qt.LeftButton)
            mouseRelease(root, 153, 52, Qt.LeftButton)
            compare(root.clicked, [1])
            compare(DeviceListViewModel.selectedSerials, [])
            compare(band.box.visible, false)
        }

        function test_dragSelectsABlockAndSwallowsTheClick() {
            root.selectOnly([9])
            drag(Qt.point(50, 50), Qt.point(150, 150))
            tryCompare(band.box, "visible", true)
            compare(band.box.objectName, "testBox")
            compare(root.selectedIndices(), [0, 1, 3, 4])
            mouseRelease(root, 150, 150, Qt.LeftButton)
            compare(band.box.visible, false)
            compare(band.active, false)
            compare(endedSpy.count, 1)
            wait(50)
            compare(root.clicked, [])
            compare(root.selectedIndices(), [0, 1, 3, 4])
        }

        // Held at the bottom edge the grid scrolls to its end; the anchor stays on
        // the first row of the content, so every row down to the last is selected,
        // rows never shown before included.
        function test_scrollingKeepsExtendingTheBox() {
            drag(Qt.point(50, 50), Qt.point(150, 195))
            tryCompare(grid, "contentY", grid.contentHeight - grid.height, 10000)
            var all = []
            for (var i = 0; i < root.phones; ++i) {
                if (i % 3 !== 2)
                    all.push(i)
            }
            tryVerify(function () { return String(root.selectedIndices()) === String(all) }, 5000)
            // Back up: the box shrinks with the content under it.
            mouseMove(root, 150, 150, 10, Qt.LeftButton)
            grid.contentY = 0
            tryVerify(function () { return String(root.selectedIndices()) === "0,1,3,4" }, 5000)
            mouseRelease(root, 150, 150, Qt.LeftButton)
            compare(root.clicked, [])
        }

        // Switched off mid-drag, the box goes and the drag ends.
        function test_switchedOffEndsTheDrag() {
            drag(Qt.point(50, 50), Qt.point(150, 150))
            tryCompare(band.box, "visible", true)
            band.enabled = false
            compare(band.active, false)
            compare(band.box.visible, false)
            compare(endedSpy.count, 1)
            mouseRelease(root, 150, 150, Qt.LeftButton)
            band.enabled = true
            compare(root.selectedIndices(), [0, 1, 3, 4])
        }
    }
}

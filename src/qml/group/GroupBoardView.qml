import QtQuick 2.15
import QtQuick.Controls 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../component"

// The multi-group form of the group panel: one section per group ("All" and
// "Ungrouped" included) with the numbers of its phones as small tiles to
// select from. Expanding a section collapses the others; it does not change
// what the grid shows. User groups can be renamed, deleted and dragged into
// a new order.
Column {
    id: board
    objectName: "groupBoardView"

    property var mainWindow: null
    property var config: mainWindow ? mainWindow.config : null
    // group id → expanded; owned by the sidebar so it outlives a switch of forms
    property var expansion: ({})
    property bool searchExpanded: true
    property int expansionRevision: 0
    readonly property var groupModel: GroupViewModel.groupListModel()
    readonly property bool sortByName: config ? config.groupSortByName : false
    readonly property alias sections: sectionRepeater
    readonly property alias column: outer
    // Reordering
    property int dragGroupId: 0
    property int dropIndex: -1

    spacing: 6

    // Rows of the group model as plain objects, user groups by name when so set.
    property var groups: []
    property int fixedCount: 2
    function reloadGroups() {
        var m = groupModel
        var fixed = [], user = []
        for (var i = 0; i < m.rowCount(); ++i) {
            var idx = m.index(i, 0)
            var g = { groupId: m.data(idx, Qt.UserRole + 1), groupName: m.data(idx, Qt.DisplayRole),
                      rawName: m.data(idx, Qt.UserRole + 2) }
            if (g.groupId > 0)
                user.push(g)
            else
                fixed.push(g)
        }
        if (sortByName)
            user.sort(function (a, b) { return String(a.rawName).localeCompare(String(b.rawName)) })
        fixedCount = fixed.length
        groups = fixed.concat(user)
    }
    onSortByNameChanged: reloadGroups()
    Component.onCompleted: reloadGroups()
    Connections {
        target: board.groupModel
        function onRowsInserted() { board.reloadGroups() }
        function onRowsRemoved() { board.reloadGroups() }
        function onRowsMoved() { board.reloadGroups() }
        function onDataChanged() { board.reloadGroups() }
        function onModelReset() { board.reloadGroups() }
        function onLayoutChanged() { board.reloadGroups() }
    }

    function isExpanded(id) {
        var v = expansion[id]
        return v === undefined ? id === -1 : v
    }
    function setExpanded(id, on) {
        var map = expansion
        map[id] = on
        expansion = map
        expansionRevision++
    }
    function expandGroup(id) {
        for (var i = 0; i < groups.length; ++i)
            setExpanded(groups[i].groupId, groups[i].groupId === id)
        if (config && config.switchGroupClearSelect)
            DeviceListViewModel.setAllSelected(DeviceListViewModel.model, false)
        refreshSelectBoxes()
    }
    function collapseGroup(id) { setExpanded(id, false) }
    // Expands the group's section without side effects.
    function syncExpansionTo(id) {
        for (var i = 0; i < groups.length; ++i)
            setExpanded(groups[i].groupId, groups[i].groupId === id)
    }
    function refreshSelectBoxes() {
        if (typeof toolBar !== "undefined")
            toolBar.refreshSelectBoxes()
    }
    function sectionOf(id) {
        for (var i = 0; i < sectionRepeater.count; ++i) {
            var s = sectionRepeater.itemAt(i)
            if (s && s.groupId === id)
                return s
        }
        return null
    }

    // New user-group order after dragging `id` to the drop index among user sections.
    function finishReorder() {
        var user = []
        for (var i = 0; i < groups.length; ++i) {
            if (groups[i].groupId > 0)
                user.push(groups[i].groupId)
        }
        var from = user.indexOf(dragGroupId)
        var to = Math.min(dropIndex, user.length)
        if (from < to)
            to -= 1
        to = Math.max(0, to)
        var id = dragGroupId
        dragGroupId = 0
        dropIndex = -1
        if (from < 0 || from === to)
            return
        user.splice(from, 1)
        user.splice(to, 0, id)
        GroupViewModel.reorderGroups(user)
    }
    function dropIndexAt(columnY) {
        var n = 0
        for (var i = 0; i < sectionRepeater.count; ++i) {
            var s = sectionRepeater.itemAt(i)
            if (!s || s.groupId <= 0)
                continue
            if (s.y + s.height / 2 > columnY)
                return n
            ++n
        }
        return n
    }

    // ---- the rubber band over one section's number tiles
    readonly property bool bandActive: bandLayer.active
    readonly property alias bandBox: bandLayer.box
    property var bandSection: null

    // The expanded section whose tile area, widened by 5 px and 10 px, holds the point (in `outer`).
    function bandTargetAt(x, y) {
        for (var i = 0; i < sectionRepeater.count; ++i) {
            var s = sectionRepeater.itemAt(i)
            if (!s || !s.expanded || s.tileArea.height <= 0)
                continue
            var p = s.tileArea.mapFromItem(outer, x, y)
            if (p.x >= -5 && p.x < s.tileArea.width + 5 && p.y >= -10 && p.y < s.tileArea.height + 10)
                return s
        }
        return null
    }
    function onBoardScrollBar(x, y) {
        var bar = outer.ScrollBar.vertical
        if (!bar || !bar.visible || bar.width <= 0 || bar.size >= 1)
            return false
        var p = bar.mapFromItem(outer, x, y)
        return p.x >= 0 && p.y >= 0 && p.x < bar.width && p.y < bar.height
    }
    function bandBegin(x, y) {
        if (!config || !config.mouseFrameSelect || onBoardScrollBar(x, y))
            return null
        var s = bandTargetAt(x, y)
        if (!s)
            return null
        bandSection = s
        bandLayer.model = s.tiles
        return s.tileArea
    }
    // Near an edge: the tiles scroll first, then the column, no further than the section's own ends.
    function bandScrollStep(direction) {
        var s = bandSection
        if (!s)
            return
        var g = s.tileArea
        var step = 20
        var maxTiles = Math.max(0, g.contentHeight - g.height)
        if (direction < 0) {
            if (g.contentY > 0)
                g.contentY = Math.max(0, g.contentY - step)
            else { // no further than the section's own top
                var secTop = s.mapToItem(outer, 0, 0).y
                if (secTop < 0)
                    outer.contentY = Math.max(0, outer.contentY + secTop, outer.contentY - step)
            }
        } else if (direction > 0) {
            if (g.contentY < maxTiles)
                g.contentY = Math.min(maxTiles, g.contentY + step)
            else { // until the section's bottom shows
                var bottom = s.mapToItem(outer, 0, s.height).y - outer.height
                var maxOuter = Math.max(0, outer.contentHeight - outer.height)
                if (bottom > 0)
                    outer.contentY = Math.min(maxOuter, outer.contentY + Math.min(step, bottom))
            }
        }
    }
    function bandEnd() {
        var s = bandSection
        bandSection = null
        if (s)
            s.updateGroupCheckState()
    }

    Row {
        spacing: 6
        height: 30
        FluentButton {
            objectName: "boardAddGroup"
            width: 100
            height: 30
            text: qsTr("Add Group")
            onClicked: if (board.mainWindow)
                           board.mainWindow.popups.showGroupNameInput(false, 0, qsTr("Group") + Math.max(sectionRepeater.count - 1, 1))
        }
        FluentCheckBox {
            objectName: "groupSortByNameBox"
            anchors.verticalCenter: parent.verticalCenter
            indicatorSize: 16
            text: qsTr("Group sort by name")
            checked: board.sortByName
            onClicked: if (board.config) board.config.groupSortByName = checked
        }
        FluentIconButton {
            anchors.verticalCenter: parent.verticalCenter
            iconCode: board.searchExpanded ? "\ue490" : "\ue488"
            onClicked: board.searchExpanded = !board.searchExpanded
            FluentToolTip { visible: parent.hovered; text: board.searchExpanded ? qsTr("Retract") : qsTr("Expand") }
        }
    }

    GroupSearchBar {
        width: board.width
        expanded: board.searchExpanded
        onDeviceChosen: function (device) {
            if (!device || board.bandActive)
                return
            for (var i = 0; i < sectionRepeater.count; ++i) {
                var s = sectionRepeater.itemAt(i)
                if (s && s.rowOf(device) >= 0) {
                    board.syncExpansionTo(s.groupId)
                    outer.contentY = Math.max(0, Math.min(s.y - 40, outer.contentHeight - outer.height))
                    return
                }
            }
        }
    }

    Rectangle { width: board.width; height: 1; color: FluentTheme.divider }

    Flickable {
        id: outer
        objectName: "boardColumn"
        width: board.width
        height: Math.max(60, board.height - y)
        clip: true
        interactive: false
        contentHeight: sections.height
        onContentYChanged: if (board.bandActive) Qt.callLater(bandLayer.recompute)
        ScrollBar.vertical: FluentScrollBar { interactive: !board.bandActive }
        WheelHandler {
            enabled: !board.bandActive
            onWheel: function (event) {
                outer.contentY = Math.max(0, Math.min(outer.contentY - event.angleDelta.y * 0.2,
                                                      outer.contentHeight - outer.height))
            }
        }

        Column {
            id: sections
            width: outer.width - 8
            spacing: 10

            Repeater {
                id: sectionRepeater
                model: board.groups
                delegate: Column {
                    id: section
                    objectName: "groupSection_" + modelData.groupId
                    readonly property int groupId: modelData.groupId
                    readonly property bool userGroup: groupId > 0
                    readonly property bool expanded: board.expansionRevision >= 0 && board.isExpanded(groupId)
                    readonly property alias tiles: tileProxy
                    readonly property alias tileArea: tileGrid
                    readonly property int userIndex: index - board.fixedCount
                    property int lastClickedRow: -1
                    property bool allSelected: false
                    property int tileCount: 0
                    width: sections.width
                    spacing: 4
                    // Only user groups are dragged; 0 (no drag) is also the id of "All".
                    opacity: userGroup && board.dragGroupId === groupId ? 0.6 : 1

                    function rowOf(device) {
                        for (var i = 0; i < tileProxy.rowCount(); ++i) {
                            if (tileProxy.data(tileProxy.index(i, 0), Qt.UserRole + 1) === device)
                                return i
                        }
                        return -1
                    }
                    function deviceAt(row) { return tileProxy.data(tileProxy.index(row, 0), Qt.UserRole + 1) }
                    function updateGroupCheckState() {
                        var n = tileProxy.rowCount()
                        tileCount = n
                        var all = n > 0
                        for (var i = 0; i < n && all; ++i) {
                            var d = deviceAt(i)
                            all = d && d.select
                        }
                        allSelected = all
                    }
                    function selectAllInSection(on) {
                        if (on && !expanded)
                            board.setExpanded(groupId, true)
                        DeviceListViewModel.setAllSelected(tileProxy, on)
                        updateGroupCheckState()
                    }
                    function tileClicked(device, row, button, modifiers) {
                        if (button === Qt.RightButton) {
                            device.select = true
                            if (board.mainWindow)
                                board.mainWindow.openDeviceMenu(device)
                            updateGroupCheckState()
                            return
                        }
                        if (modifiers & Qt.ControlModifier) {
                            device.select = !device.select
                        } else if ((modifiers & Qt.ShiftModifier) && lastClickedRow >= 0) {
                            DeviceListViewModel.selectDeviceRange(tileProxy, Math.min(lastClickedRow, row), Math.max(lastClickedRow, row))
                        } else if (board.mainWindow) {
                            board.mainWindow.selectOne(device.serial)
                        }
                        if (device.select)
                            lastClickedRow = row
                        updateGroupCheckState()
                    }

                    GroupFilterProxyModel {
                        id: tileProxy
                        sourceModel: DeviceListGroupFilterModel
                        filterGroup: section.groupId
                        onRowsInserted: section.updateGroupCheckState()
                        onRowsRemoved: section.updateGroupCheckState()
                    }
                    Connections {
                        target: DeviceListViewModel
                        function onCountsChanged() { section.updateGroupCheckState() }
                    }
                    onExpandedChanged: updateGroupCheckState()
                    Component.onCompleted: updateGroupCheckState()

                    Rectangle {
                        width: section.width
                        height: 30
                        radius: 6
                        color: FluentTheme.checkBoxBackground
                        border.width: 1
                        border.color: FluentTheme.divider
                        MouseArea {
                            anchors.fill: parent
                            onClicked: if (!section.expanded) board.expandGroup(section.groupId)
                        }
                        Rectangle {
                            objectName: "dropLine"
                            visible: board.dragGroupId !== 0 && section.userGroup && board.dropIndex === section.userIndex
                            width: parent.width
                            height: 2
                            y: -6
                            color: FluentTheme.controlAccent
                        }
                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: 6
                            anchors.rightMargin: 4
                            spacing: 4
                            FluentCheckBox {
                                objectName: "sectionCheck"
                                anchors.verticalCenter: parent.verticalCenter
                                indicatorSize: 16
                                enabled: section.tileCount > 0
                                checked: section.allSelected
                                onClicked: section.selectAllInSection(checked)
                            }
                            FluentIcon {
                                id: handle
                                objectName: "dragHandle"
                                visible: section.userGroup
                                anchors.verticalCenter: parent.verticalCenter
                                iconCode: "\uef1f"
                                iconSize: 10
                                opacity: board.sortByName ? 0.4 : 1
                                width: 16
                                MouseArea {
                                    anchors.fill: parent
                                    enabled: !board.sortByName
                                    cursorShape: Qt.SizeAllCursor
                                    hoverEnabled: true
                                    preventStealing: true
                                    onPressed: board.dragGroupId = section.groupId
                                    onPositionChanged: function (mouse) {
                                        var p = mapToItem(sections, mouse.x, mouse.y)
                                        board.dropIndex = board.dropIndexAt(p.y)
                                        var inOuter = mapToItem(outer, mouse.x, mouse.y).y
                                        var edge = Math.min(inOuter, outer.height - inOuter)
                                        if (edge < 60) {
                                            var step = 8 * Math.max(0.3, (60 - edge) / 60) * (inOuter < outer.height / 2 ? -1 : 1)
                                            outer.contentY = Math.max(0, Math.min(outer.contentY + step, outer.contentHeight - outer.height))
                                        }
                                    }
                                    onReleased: if (board.dropIndex >= 0) board.finishReorder(); else board.dragGroupId = 0
                                    onCanceled: { board.dragGroupId = 0; board.dropIndex = -1 }
                                    FluentToolTip { visible: parent.containsMouse && !parent.pressed; text: qsTr("Drag to reorder") }
                                }
                            }
                            FluentText {
                                anchors.verticalCenter: parent.verticalCenter
                                width: section.width - 6 - 20 - (section.userGroup ? 16 + 2 * 28 : 0) - 28 - 6 * 4
                                elide: Text.ElideRight
                                text: modelData.groupName
                            }
                            FluentIconButton {
                                objectName: "sectionEdit"
                                visible: section.userGroup
                                anchors.verticalCenter: parent.verticalCenter
                                iconCode: "\ue837"
                                onClicked: board.mainWindow.popups.showGroupNameInput(true, section.groupId, GroupViewModel.getGroupName(section.groupId))
                                FluentToolTip { visible: parent.hovered; text: qsTr("Edit group") }
                            }
                            FluentIconButton {
                                objectName: "sectionDelete"
                                visible: section.userGroup
                                anchors.verticalCenter: parent.verticalCenter
                                iconCode: "\ue66d"
                                onClicked: board.mainWindow.popups.showGroupDeleteConfirm(section.groupId, GroupViewModel.getGroupName(section.groupId))
                                FluentToolTip { visible: parent.hovered; text: qsTr("Delete group") }
                            }
                            FluentIconButton {
                                objectName: "sectionExpand"
                                anchors.verticalCenter: parent.verticalCenter
                                iconCode: section.expanded ? "\ue490" : "\ue488"
                                onClicked: section.expanded ? board.collapseGroup(section.groupId) : board.expandGroup(section.groupId)
                                FluentToolTip { visible: parent.hovered; text: section.expanded ? qsTr("Collapse group") : qsTr("Expand group") }
                            }
                        }
                    }

                    Rectangle {
                        objectName: "dropLineEnd"
                        visible: board.dragGroupId !== 0 && section.userGroup && section.userIndex === board.groups.length - board.fixedCount - 1
                                 && board.dropIndex === board.groups.length - board.fixedCount
                        width: section.width
                        height: 2
                        color: FluentTheme.controlAccent
                    }

                    GridView {
                        id: tileGrid
                        objectName: "sectionTiles"
                        width: section.width
                        height: section.expanded ? Math.min(contentHeight, 260) : 0
                        visible: height > 0
                        clip: true
                        interactive: false
                        cellWidth: 36
                        cellHeight: 30
                        model: tileProxy
                        WheelHandler {
                            enabled: !board.bandActive
                            onWheel: function (event) {
                                var next = tileGrid.contentY - event.angleDelta.y * 0.2
                                var max = Math.max(0, tileGrid.contentHeight - tileGrid.height)
                                if ((next < 0 && tileGrid.contentY <= 0) || (next > max && tileGrid.contentY >= max))
                                    outer.contentY = Math.max(0, Math.min(outer.contentY - event.angleDelta.y * 0.2,
                                                                          outer.contentHeight - outer.height))
                                else
                                    tileGrid.contentY = Math.max(0, Math.min(next, max))
                            }
                        }
                        delegate: Rectangle {
                            objectName: "numberTile"
                            readonly property var device: model.deviceViewModel
                            readonly property bool picked: device ? device.select : false
                            width: 32
                            height: 24
                            radius: 4
                            color: picked ? FluentTheme.controlAccent : tileHover.containsMouse ? FluentTheme.listViewHovered : FluentTheme.checkBoxBackground
                            border.width: 1
                            border.color: picked ? FluentTheme.controlAccent : FluentTheme.divider
                            // Numbers run past 999 on large farms: shrink rather than cut.
                            FluentText {
                                anchors.fill: parent
                                anchors.margins: 2
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                fontSizeMode: Text.Fit
                                minimumPointSize: 6
                                font.pointSize: FluentTheme.textSize * 0.85
                                color: parent.picked ? FluentTheme.controlAccentText : FluentTheme.text
                                text: parent.device ? parent.device.number : ""
                            }
                            MouseArea {
                                id: tileHover
                                anchors.fill: parent
                                hoverEnabled: true
                                acceptedButtons: Qt.LeftButton | Qt.RightButton
                                onClicked: function (mouse) { section.tileClicked(parent.device, index, mouse.button, mouse.modifiers) }
                                onDoubleClicked: {
                                    if (board.mainWindow) {
                                        board.mainWindow.selectOne(parent.device.serial)
                                        board.mainWindow.deviceWindowManager.showWindow(parent.device)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // Above the sections, in the column's own coordinates (not its content).
        RubberBand {
            id: bandLayer
            objectName: "boardBandLayer"
            boxName: "boardSelectionBox"
            parent: outer
            enabled: board.config ? board.config.mouseFrameSelect : true
            targetAt: function (x, y) { return board.bandBegin(x, y) }
            canScroll: function () {
                var g = board.bandSection ? board.bandSection.tileArea : null
                return (g && g.contentHeight > g.height) || outer.contentHeight > outer.height
            }
            scrollBy: function (direction) { board.bandScrollStep(direction) }
            onEnded: board.bandEnd()
        }
    }
}

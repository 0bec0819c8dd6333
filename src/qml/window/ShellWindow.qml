import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../popup"

// The shell command window: the command table as buttons (run on the
// selected phones, or reordered and pruned in edit mode), a free input line,
// and a time-stamped output of what ran and, optionally, each phone's result.
// Closing only hides it.
FluentFramelessWindow {
    id: shellWindow

    property var mainWindow: null
    // The owner's command table; a window opened alone makes its own.
    property ShellViewModel shellViewModel: null
    property bool editMode: false
    readonly property alias showResults: resultsSwitch.checked
    readonly property alias outputText: output.text
    readonly property int buttonSpacing: 10

    width: 550
    height: 680
    minimumWidth: 450
    minimumHeight: 400
    visible: false
    titleBarHeight: 40
    title: titleBar.title
    closeEventFilter: function () {
        shellWindow.hide()
        return true
    }

    Component { id: ownTable; ShellViewModel {} }
    Component.onCompleted: if (!shellViewModel) shellViewModel = ownTable.createObject(shellWindow)

    function stamp() { return "[" + Qt.formatDateTime(new Date(), "yyyy-MM-dd hh:mm:ss.zzz") + "]>" }
    function appendLine(text) { output.append(stamp() + text) }
    function clearOutput() { output.clear() }
    function commandLabel(name) { return qsTranslate("ShellViewModel", name) }

    // Runs a command on the selected phones; false when none is selected.
    function runCommand(name, cmd) {
        var serials = DeviceListViewModel.getSelectedDevicesSerials()
        if (serials.length === 0) {
            appendLine(qsTr("Please select device first"))
            if (mainWindow)
                mainWindow.showSelectDeviceTips()
            return false
        }
        appendLine(qsTr("Executed [%2] on %1 devices").arg(serials.length).arg(name))
        shellViewModel.execShell(serials, cmd)
        return true
    }
    function runTyped() {
        var typed = inputField.text.trim()
        if (typed.length > 0)
            runCommand(typed, typed)
    }
    function clickCommand(row) {
        var c = shellViewModel.commandList[row]
        if (!c || editMode)
            return
        inputField.text = c.shellCmd
        runCommand(commandLabel(c.shellName), c.shellCmd)
    }
    function openAddPopup() { addPopup.openWith(inputField.text.trim()) }

    // Where a dragged button goes, and its 3 px bar midway between the
    // neighbours: the row is that of the first button whose vertical centre
    // is nearest the pointer, with every following button of the same top;
    // in it, before the first button whose horizontal centre is right of the
    // pointer, else after the row's last button.
    function insertionPoint(rects, px, py) {
        if (rects.length === 0)
            return { index: 0, x: 0, y: 0, height: 0 }
        var first = 0
        for (var i = 1; i < rects.length; ++i) {
            if (Math.abs(rects[i].y + rects[i].height / 2 - py) < Math.abs(rects[first].y + rects[first].height / 2 - py))
                first = i
        }
        var half = buttonSpacing / 2
        var k = first
        for (; k < rects.length && rects[k].y === rects[first].y; ++k) {
            if (rects[k].x + rects[k].width / 2 > px)
                return { index: k, x: rects[k].x - half - 1.5, y: rects[k].y, height: rects[k].height }
        }
        var last = rects[k - 1]
        return { index: k, x: last.x + last.width + half - 1.5, y: last.y, height: last.height }
    }
    function buttonRects() {
        var rects = []
        for (var i = 0; i < buttons.count; ++i) {
            var b = buttons.itemAt(i)
            rects.push(b ? { x: b.x, y: b.y, width: b.width, height: b.height } : { x: 0, y: 0, width: 0, height: 0 })
        }
        return rects
    }
    // The row a command dropped at `index` moves to.
    function dropTarget(from, index) { return index > from ? index - 1 : index }

    FluentTitleBar {
        id: titleBar
        objectName: "shellTitleBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40
        dragWindow: shellWindow
        title: (Qt.platform.os === "windows" ? qsTr("Adb cmd") : qsTr("Adb shell")) + " - "
               + qsTr("Selected device: ") + DeviceListViewModel.selectedDevicesCount
        onCloseClicked: shellWindow.hide()
    }

    Rectangle {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: FluentTheme.checkBoxBackground

        Item {
            id: content
            anchors.fill: parent
            anchors.margins: 10

            Item {
                id: listHeader
                width: parent.width
                height: 32
                FluentText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Command list:")
                }
                FluentSwitch {
                    id: editSwitch
                    objectName: "shellEditSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    indicatorOnLeft: true
                    text: qsTr("Edit")
                    checked: shellWindow.editMode
                    onToggled: shellWindow.editMode = checked
                }
            }

            Flickable {
                id: flowView
                objectName: "shellCommandFlow"
                anchors.top: listHeader.bottom
                anchors.topMargin: 6
                width: parent.width
                height: parent.height - listHeader.height - 6 - inputRow.height - optionRow.height
                        - outputFrame.height - 3 * 8
                contentWidth: width
                contentHeight: flowLayer.height + 12
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: FluentScrollBar {}

                // The flow with the drag marks over it, in the flow's own coordinates.
                Item {
                    id: flowLayer
                    y: 6
                    width: flowView.width - 12
                    height: flow.height

                    Flow {
                        id: flow
                        width: parent.width
                        spacing: shellWindow.buttonSpacing

                        Repeater {
                            id: buttons
                            model: shellWindow.shellViewModel
                            delegate: Item {
                                id: cell
                                objectName: "shellCommand_" + model.shellId
                                property int row: index
                                property int commandId: model.shellId
                                width: button.width
                                height: 30
                                opacity: dragArea.dragging ? 0.35 : 1.0

                                FitButton {
                                    id: button
                                    height: parent.height
                                    maximumWidth: flow.width
                                    accent: true
                                    bold: false
                                    text: shellWindow.commandLabel(model.shellName)
                                    onClicked: shellWindow.clickCommand(cell.row)
                                }

                                MouseArea {
                                    id: dragArea
                                    property bool dragging: false
                                    property point pressPoint
                                    anchors.fill: parent
                                    enabled: shellWindow.editMode
                                    preventStealing: true
                                    onPressed: function (mouse) { pressPoint = Qt.point(mouse.x, mouse.y) }
                                    onPositionChanged: function (mouse) {
                                        var p = mapToItem(flow, mouse.x, mouse.y)
                                        if (!dragging && Math.abs(mouse.x - pressPoint.x) + Math.abs(mouse.y - pressPoint.y) < 6)
                                            return
                                        if (!dragging) {
                                            dragging = true
                                            ghost.text = button.text
                                            ghost.width = cell.width
                                        }
                                        ghost.x = p.x - pressPoint.x
                                        ghost.y = p.y - pressPoint.y
                                        var point = shellWindow.insertionPoint(shellWindow.buttonRects(), p.x, p.y)
                                        dropBar.index = point.index
                                        dropBar.x = point.x
                                        dropBar.y = point.y
                                        dropBar.height = point.height
                                    }
                                    onReleased: {
                                        if (!dragging)
                                            return
                                        dragging = false
                                        var to = shellWindow.dropTarget(cell.row, dropBar.index)
                                        dropBar.index = -1
                                        shellWindow.shellViewModel.moveShellCmd(cell.row, to)
                                    }
                                    onCanceled: {
                                        dragging = false
                                        dropBar.index = -1
                                    }
                                }

                                FluentIconButton {
                                    objectName: "deleteCommand_" + model.shellId
                                    visible: shellWindow.editMode
                                    x: parent.width - width / 2 - 4
                                    y: -height / 2 + 4
                                    width: 20
                                    height: 20
                                    radius: 10
                                    iconSize: 10
                                    normalColor: "#ff0000"
                                    hoveredColor: "#ff6666"
                                    iconColor: "#ffffff"
                                    iconCode: FluentIconGlyph.glyph("chromeClose")
                                    onClicked: shellWindow.shellViewModel.removeShellCmd(cell.commandId)
                                }
                            }
                        }
                    }

                    Rectangle {
                        id: dropBar
                        property int index: -1
                        objectName: "shellDropBar"
                        visible: index >= 0
                        width: 3
                        color: FluentTheme.text
                    }

                    FluentFilledButton {
                        id: ghost
                        visible: dropBar.visible
                        accent: true
                        bold: false
                        opacity: 0.7
                        height: 30
                    }
                }
            }

            Row {
                id: inputRow
                anchors.top: flowView.bottom
                anchors.topMargin: 8
                width: parent.width
                height: 32
                spacing: 8
                FluentTextField {
                    id: inputField
                    objectName: "shellInputField"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - execButton.width - addButton.width - 2 * parent.spacing
                    placeholderText: qsTr("`adb shell` prefix can be omitted")
                    onAccepted: shellWindow.runTyped()
                }
                FitButton {
                    id: execButton
                    objectName: "shellExecButton"
                    anchors.verticalCenter: parent.verticalCenter
                    minimumWidth: 60
                    accent: true
                    enabled: inputField.text.trim().length > 0
                    text: qsTr("Exec")
                    onClicked: shellWindow.runTyped()
                }
                FitButton {
                    id: addButton
                    objectName: "shellAddButton"
                    anchors.verticalCenter: parent.verticalCenter
                    minimumWidth: 60
                    text: qsTr("Add")
                    onClicked: shellWindow.openAddPopup()
                }
            }

            Item {
                id: optionRow
                anchors.top: inputRow.bottom
                anchors.topMargin: 8
                width: parent.width
                height: 32
                FluentSwitch {
                    id: resultsSwitch
                    objectName: "shellResultsSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    indicatorOnLeft: true
                    checked: true
                    text: qsTr("Display commond results")
                }
                FitButton {
                    objectName: "shellClearButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    minimumWidth: 60
                    text: qsTr("Clear")
                    onClicked: shellWindow.clearOutput()
                }
            }

            Rectangle {
                id: outputFrame
                anchors.top: optionRow.bottom
                anchors.topMargin: 8
                width: parent.width
                height: Math.min(368, Math.max(120, content.height * 0.55))
                radius: 2
                color: FluentTheme.checkBoxBackground
                border.width: 1
                border.color: FluentTheme.checkBoxBorder

                Flickable {
                    id: outputView
                    objectName: "shellOutputView"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: FluentScrollBar {}
                    // Every change scrolls to the end.
                    onContentHeightChanged: contentY = Math.max(0, contentHeight - height)

                    TextArea.flickable: FluentTextArea {
                        id: output
                        objectName: "shellOutput"
                        readOnly: true
                        borderVisible: false
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                    }
                }
            }
        }
    }

    Connections {
        target: shellWindow.shellViewModel
        function onSignalExecShellFinished(msg) {
            if (!shellWindow.showResults)
                return
            shellWindow.appendLine(qsTr("output:"))
            output.append(msg)
        }
    }

    AddShellPopup {
        id: addPopup
        objectName: "addShellPopup"
        onAccepted: function (name, command) { shellWindow.shellViewModel.addShellCmd(name, command) }
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The timed task window: a new task for the phones selected now (a shell
// command of the command table or a key press, first delay, interval, random
// extra delay, repeat count) and the list of tasks with start/stop and
// delete. The tasks live in TimedTaskViewModel; closing only hides the window.
FluentFramelessWindow {
    id: timedTaskWindow

    property ShellViewModel shellViewModel: null
    readonly property real windowScale: typeof LanguageManage !== "undefined" ? LanguageManage.getWindowScale() : 1.0
    // The choices of the form. A combo box goes back to its first row when its
    // rows are rebuilt (a language switch, a change of the command table), so
    // each one is put back from these.
    property int taskTypeIndex: 0
    property int chosenRef: -1
    readonly property bool shellType: taskTypeIndex === 0
    readonly property string adbCmdText: Qt.platform.os === "windows" ? qsTr("Adb cmd") : qsTr("Adb shell")

    width: Math.round(1154 * windowScale)
    height: 480
    enableResize: false
    resizeFixedWidth: width
    resizeFixedHeight: height
    visible: false
    titleBarHeight: 40
    title: qsTr("Timed task")
    closeEventFilter: function () {
        timedTaskWindow.hide()
        return true
    }

    Component.onCompleted: restoreTaskRow()

    Binding {
        target: TimedTaskViewModel
        property: "shellViewModel"
        value: timedTaskWindow.shellViewModel
        when: timedTaskWindow.shellViewModel !== null
    }

    function taskModel() {
        if (shellType) {
            var commands = shellViewModel ? shellViewModel.commandList : []
            return commands.map(function (c) { return { text: c.shellName, value: c.shellId } })
        }
        return TimedTaskViewModel.actions.map(function (a) { return { text: a.actionName, value: a.actionId } })
    }

    function rowOfRef(model, ref) {
        for (var i = 0; i < model.length; ++i) {
            if (model[i].value === ref)
                return i
        }
        return -1
    }
    function restoreTaskRow() {
        var row = rowOfRef(taskCombo.model, chosenRef)
        taskCombo.currentIndex = row >= 0 ? row : (taskCombo.count > 0 ? 0 : -1)
        chosenRef = taskCombo.currentIndex >= 0 ? taskCombo.model[taskCombo.currentIndex].value : -1
    }

    function number(field) {
        var n = parseInt(field.text, 10)
        return isNaN(n) ? 0 : n
    }
    function filled(fields) {
        for (var i = 0; i < fields.length; ++i) {
            if (fields[i].text.length === 0 || !fields[i].acceptableInput)
                return false
        }
        return true
    }
    function secondsOf(h, m, s) { return number(h) * 3600 + number(m) * 60 + number(s) }

    readonly property bool canSave: DeviceListViewModel.selectedDevicesCount > 0
                                    && (startTypeCombo.currentIndex === 0 || filled([startH, startM, startS]))
                                    && filled([intervalH, intervalM, intervalS])
                                    && taskCombo.count > 0 && taskCombo.currentIndex >= 0

    // The new task's id, or -1 when nothing was saved.
    function save() {
        if (!canSave)
            return -1
        var serials = DeviceListViewModel.getSelectedDevicesSerials()
        var first = startTypeCombo.currentIndex === 0 ? -1 : secondsOf(startH, startM, startS) * 1000
        var interval = secondsOf(intervalH, intervalM, intervalS) * 1000
        if (interval === 0)
            interval = 1000
        var delayBegin = number(delayBeginField) * 1000
        var delayEnd = number(delayEndField) * 1000
        var repeat = number(repeatField)
        var ref = taskCombo.model[taskCombo.currentIndex].value
        if (shellType)
            return TimedTaskViewModel.addShellTask(repeat, first, interval, delayBegin, delayEnd, serials, ref)
        return TimedTaskViewModel.addVarelActionsTask(repeat, first, interval, delayBegin, delayEnd, serials, ref)
    }

    // Whole seconds as HH:MM:SS; hours are not limited to two digits.
    function hms(ms) {
        var total = Math.floor(ms / 1000)
        function pad(n) { return n < 10 ? "0" + n : String(n) }
        return pad(Math.floor(total / 3600)) + ":" + pad(Math.floor(total % 3600 / 60)) + ":" + pad(total % 60)
    }
    function resultsText(results) {
        var lines = []
        // A row on its way out has no data left.
        for (var i = 0; results && i < results.length; ++i) {
            var r = results[i]
            if (r.state === "ok")
                lines.push(qsTr("%1: done").arg(r.serial))
            else if (r.state === "failed")
                lines.push(qsTr("%1: failed %2").arg(r.serial).arg(r.output))
            else
                lines.push(qsTr("%1: left the device list, dropped from the task").arg(r.serial))
        }
        return lines.join("\n")
    }

    FluentTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40
        title: qsTr("Timed task")
        dragWindow: timedTaskWindow
        onCloseClicked: timedTaskWindow.hide()
    }

    Rectangle {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: FluentTheme.checkBoxBackground

        // ---- new task
        Item {
            id: newTask
            x: 10
            y: 6
            width: Math.round(316 * timedTaskWindow.windowScale)
            height: parent.height - 16

            FluentText {
                id: newTaskLabel
                height: 30
                text: qsTr("New task:")
            }

            Rectangle {
                anchors.top: newTaskLabel.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: FluentTheme.divider

                Column {
                    id: form
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 6
                    readonly property int labelWidth: 112

                    Row {
                        height: 30
                        FluentText {
                            width: Math.max(form.labelWidth, implicitWidth + 6)
                            height: parent.height
                            text: qsTr("Selected devices:")
                        }
                        FluentText {
                            objectName: "timedSelectedCount"
                            height: parent.height
                            text: DeviceListViewModel.selectedDevicesCount
                        }
                    }
                    Row {
                        height: 30
                        FluentText { width: form.labelWidth; height: parent.height; text: qsTr("Task type:") }
                        FluentComboBox {
                            id: typeCombo
                            objectName: "timedTypeCombo"
                            width: form.width - form.labelWidth
                            model: [timedTaskWindow.adbCmdText, qsTr("Varel actions")]
                            onModelChanged: currentIndex = timedTaskWindow.taskTypeIndex
                            onActivated: function (index) {
                                timedTaskWindow.chosenRef = -1
                                timedTaskWindow.taskTypeIndex = index
                            }
                        }
                    }
                    Row {
                        height: 30
                        FluentText { width: form.labelWidth; height: parent.height; text: qsTr("Task:") }
                        FluentComboBox {
                            id: taskCombo
                            objectName: "timedTaskCombo"
                            width: form.width - form.labelWidth
                            model: timedTaskWindow.taskModel()
                            textRole: "text"
                            translateText: true
                            translateContext: timedTaskWindow.shellType ? "ShellViewModel" : "TimedTaskViewModel"
                            onModelChanged: timedTaskWindow.restoreTaskRow()
                            onActivated: function (index) { timedTaskWindow.chosenRef = model[index].value }
                        }
                    }
                    Row {
                        height: 30
                        FluentText { width: form.labelWidth; height: parent.height; text: qsTr("Start type:") }
                        FluentComboBox {
                            id: startTypeCombo
                            objectName: "timedStartTypeCombo"
                            width: form.width - form.labelWidth
                            model: [qsTr("Immediate start"), qsTr("Specify time")]
                            currentIndex: TimedTaskViewModel.getTimedTaskStartType()
                            onModelChanged: currentIndex = TimedTaskViewModel.getTimedTaskStartType()
                            onActivated: function (index) { TimedTaskViewModel.setTimedTaskStartType(index) }
                        }
                    }
                    Row {
                        height: 30
                        spacing: 4
                        visible: startTypeCombo.currentIndex === 1
                        FluentText { width: form.labelWidth - 4; height: parent.height; text: qsTr("Start time:") }
                        TimeField { id: startH; objectName: "timedStartH"; text: "23"; maxValue: 23 }
                        FluentText { height: parent.height; text: qsTr("H") }
                        TimeField { id: startM; objectName: "timedStartM"; text: "59"; maxValue: 59 }
                        FluentText { height: parent.height; text: qsTr("M") }
                        TimeField { id: startS; objectName: "timedStartS"; text: "59"; maxValue: 59 }
                        FluentText { height: parent.height; text: qsTr("S") }
                    }
                    Row {
                        height: 30
                        spacing: 4
                        FluentText { width: form.labelWidth - 4; height: parent.height; text: qsTr("Interval:") }
                        TimeField { id: intervalH; objectName: "timedIntervalH"; text: "0"; maxValue: 23 }
                        FluentText { height: parent.height; text: qsTr("H") }
                        TimeField { id: intervalM; objectName: "timedIntervalM"; text: "0"; maxValue: 59 }
                        FluentText { height: parent.height; text: qsTr("M") }
                        TimeField { id: intervalS; objectName: "timedIntervalS"; text: "10"; maxValue: 59 }
                        FluentText { height: parent.height; text: qsTr("S") }
                    }
                    Row {
                        height: 30
                        spacing: 4
                        FluentText { width: form.labelWidth - 4; height: parent.height; text: qsTr("Random delay:") }
                        TimeField { id: delayBeginField; objectName: "timedDelayBegin"; text: "0"; maxValue: 99999; width: 56 }
                        FluentText { height: parent.height; text: "-" }
                        TimeField { id: delayEndField; objectName: "timedDelayEnd"; text: "0"; maxValue: 99999; width: 56 }
                        FluentText { height: parent.height; text: qsTr("S") }
                    }
                    Row {
                        height: 30
                        spacing: 4
                        FluentText { width: form.labelWidth - 4; height: parent.height; text: qsTr("Repeat:") }
                        TimeField { id: repeatField; objectName: "timedRepeat"; text: "0"; maxValue: 99999; width: 56 }
                    }
                    FluentText {
                        x: form.labelWidth
                        width: form.width - form.labelWidth
                        text: qsTr("0 represents infinite loop")
                        color: FluentTheme.textDisabled
                        size: FluentTheme.textSize * 0.8
                        wrapMode: Text.Wrap
                    }
                    Item {
                        width: form.width
                        height: 40
                        FluentFilledButton {
                            objectName: "timedSaveButton"
                            anchors.bottom: parent.bottom
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 96
                            accent: true
                            enabled: timedTaskWindow.canSave
                            text: qsTr("Save")
                            onClicked: timedTaskWindow.save()
                        }
                    }
                }
            }
        }

        // ---- task list
        Item {
            id: taskList
            anchors.left: newTask.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 10
            y: newTask.y
            height: newTask.height

            readonly property var columns: [
                { text: qsTr("Number"), width: 60 },
                { text: qsTr("Type"), width: 120 },
                { text: qsTr("Name"), width: 120 },
                { text: qsTr("Repeat"), width: 60 },
                { text: qsTr("Start time"), width: 80 },
                { text: qsTr("Interval"), width: 80 },
                { text: qsTr("Device count"), width: 80 },
                { text: qsTr("State"), width: 60 },
                { text: qsTr("Run count"), width: 70 }
            ]
            function columnWidth(i) { return Math.round(columns[i].width * timedTaskWindow.windowScale) }
            readonly property int fixedWidth: {
                var w = 0
                for (var i = 0; i < columns.length; ++i)
                    w += columnWidth(i)
                return w
            }

            FluentText {
                id: taskListLabel
                height: 30
                text: qsTr("Task list:")
            }

            Rectangle {
                anchors.top: taskListLabel.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: FluentTheme.divider
                clip: true

                Row {
                    id: header
                    x: 1
                    y: 1
                    height: 30
                    Repeater {
                        model: taskList.columns
                        FluentText {
                            width: taskList.columnWidth(index)
                            height: header.height
                            leftPadding: 2
                            rightPadding: 2
                            horizontalAlignment: Text.AlignHCenter
                            font.bold: true
                            text: modelData.text
                            // Fixed widths: a long (translated) title shrinks instead of being cut.
                            fontSizeMode: Text.HorizontalFit
                            minimumPointSize: 7
                        }
                    }
                    FluentText {
                        width: taskList.width - 2 - taskList.fixedWidth
                        height: header.height
                        horizontalAlignment: Text.AlignHCenter
                        font.bold: true
                        text: qsTr("Action")
                    }
                }
                Rectangle { anchors.top: header.bottom; width: parent.width; height: 1; color: FluentTheme.divider }

                ListView {
                    id: taskView
                    objectName: "timedTaskList"
                    anchors.top: header.bottom
                    anchors.topMargin: 1
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 1
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: TimedTaskViewModel.tasks
                    ScrollBar.vertical: FluentScrollBar {}

                    delegate: Rectangle {
                        id: taskRow
                        objectName: "timedTaskRow_" + model.taskId
                        width: taskView.width
                        height: 25
                        color: rowHover.containsMouse ? FluentTheme.listViewHovered : "transparent"
                        readonly property var cells: [
                            String(index + 1),
                            model.taskType === 1 ? timedTaskWindow.adbCmdText : qsTr("Varel actions"),
                            model.taskName,
                            String(model.taskRepeat),
                            model.taskStartTime === -1 ? qsTr("Immediate") : timedTaskWindow.hms(model.taskStartTime),
                            timedTaskWindow.hms(model.taskInterval),
                            String(model.taskDeviceCount),
                            model.taskRunState ? qsTr("Running") : qsTr("Stoped"),
                            String(model.taskRunCount)
                        ]

                        MouseArea {
                            id: rowHover
                            anchors.fill: parent
                            hoverEnabled: true
                            acceptedButtons: Qt.NoButton
                        }
                        FluentToolTip {
                            visible: rowHover.containsMouse && text.length > 0
                            text: timedTaskWindow.resultsText(model.taskResults)
                        }

                        Row {
                            height: parent.height
                            Repeater {
                                model: taskRow.cells
                                FluentText {
                                    width: taskList.columnWidth(index)
                                    height: taskRow.height
                                    horizontalAlignment: Text.AlignHCenter
                                    elide: Text.ElideRight
                                    text: modelData === undefined ? "" : modelData
                                }
                            }
                            Row {
                                width: taskView.width - taskList.fixedWidth
                                height: taskRow.height
                                spacing: 8
                                leftPadding: Math.max(0, (width - 56) / 2)
                                RoundAction {
                                    objectName: "timedToggle_" + model.taskId
                                    iconCode: FluentIconGlyph.glyph(model.taskRunState ? "pause" : "play")
                                    normalColor: FluentTheme.controlAccent
                                    hoveredColor: FluentTheme.controlAccentHovered
                                    tip: model.taskRunState ? qsTr("Stop") : qsTr("Start")
                                    onClicked: {
                                        if (model.taskRunState)
                                            TimedTaskViewModel.stopTask(model.taskId)
                                        else
                                            TimedTaskViewModel.startTask(model.taskId)
                                    }
                                }
                                RoundAction {
                                    objectName: "timedDelete_" + model.taskId
                                    iconCode: FluentIconGlyph.glyph("delete")
                                    normalColor: "#ff0000"
                                    hoveredColor: "#ff6666"
                                    tip: qsTr("Delete")
                                    onClicked: TimedTaskViewModel.removeTask(model.taskId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Whole numbers from 0 to maxValue.
    component TimeField: FluentTextField {
        id: timeField
        property int maxValue: 59
        width: 36
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: TextInput.AlignHCenter
        leftPadding: 4
        rightPadding: 4
        validator: IntValidator { bottom: 0; top: timeField.maxValue }
    }

    // A 24 px round glyph button with a tool tip.
    component RoundAction: FluentIconButton {
        property string tip: ""
        width: 24
        height: 24
        radius: 12
        iconSize: 12
        iconColor: "#ffffff"
        anchors.verticalCenter: parent.verticalCenter
        FluentToolTip { visible: parent.hovered; text: parent.tip }
    }
}

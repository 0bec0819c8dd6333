import QtQuick 2.15
import QtQuick.Controls 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// One phone's live log: its lines as they come, filtered by level, tag and
// text (plain or a regular expression), coloured by level. Pause keeps the
// rows still while lines are still kept; Save writes the rows shown. The list
// follows the newest line while it is scrolled to the end. When the phone
// drops the window says so, and goes on when it returns. Closing ends it.
FluentFramelessWindow {
    id: window

    property string serial: ""
    property string deviceName: ""
    property var mainWindow: null
    readonly property alias viewModel: viewModel
    readonly property alias lineList: lineList
    // Tool windows outlive a close: this one goes with it, its reader too.
    signal closed()

    readonly property var levelModel: [
        { text: QT_TR_NOOP("Verbose"), value: 0 },
        { text: QT_TR_NOOP("Debug"), value: 1 },
        { text: QT_TR_NOOP("Info"), value: 2 },
        { text: QT_TR_NOOP("Warning"), value: 3 },
        { text: QT_TR_NOOP("Error"), value: 4 },
        { text: QT_TR_NOOP("Fatal"), value: 5 }
    ]

    width: 1000
    height: 640
    minimumWidth: 760
    minimumHeight: 360
    visible: false
    titleBarHeight: 40
    title: qsTr("Live log") + " - " + (deviceName.length > 0 ? deviceName + " (" + serial + ")" : serial)
    color: FluentTheme.checkBoxBackground
    closeEventFilter: function () {
        window.finish()
        return true
    }

    function finish() {
        viewModel.stop()
        window.hide()
        window.closed()
    }

    function toast(ok, text) {
        if (!mainWindow)
            return
        if (ok)
            mainWindow.showToastInfo(text)
        else
            mainWindow.showToastError(text)
    }

    function levelColor(level) {
        // Readable on either background.
        switch (level) {
        case "V": return FluentTheme.textDisabled
        case "D": return FluentTheme.isDark ? "#8ab4f8" : "#1a5fb4"
        case "I": return FluentTheme.isDark ? "#6ccb5f" : "#0f7b0f"
        case "W": return FluentTheme.isDark ? "#fce100" : "#9d5d00"
        case "E": return FluentTheme.isDark ? "#ff99a4" : "#c42b1c"
        case "F": return FluentTheme.isDark ? "#ff5f6d" : "#8b0000"
        default: return FluentTheme.text
        }
    }

    function stateText() {
        switch (viewModel.state) {
        case LogViewModel.Connecting: return qsTr("Connecting…")
        case LogViewModel.Live: return viewModel.paused ? qsTr("Paused: lines are still kept") : qsTr("Live")
        case LogViewModel.Lost: return qsTr("The phone has disconnected; waiting for it to return")
        default: return qsTr("Stopped")
        }
    }

    LogViewModel {
        id: viewModel
        serial: window.serial
        onSaved: function (ok, detail) {
            window.toast(ok, ok ? qsTr("Log saved to %1").arg(detail) : qsTr("Log not saved: %1").arg(detail))
        }
    }

    onVisibleChanged: if (visible) viewModel.start()

    FluentTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: window.titleBarHeight
        title: window.title
        dragWindow: window
        onCloseClicked: window.finish()
    }

    Column {
        id: content
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 8

        Row {
            id: filters
            height: 30
            spacing: 8
            FluentComboBox {
                id: levelBox
                objectName: "logLevelCombo"
                width: 110
                model: window.levelModel
                textRole: "text"
                translateText: true
                translateContext: "LogWindow"
                currentIndex: viewModel.minLevel
                onActivated: function (index) { viewModel.minLevel = index }
            }
            FluentTextField {
                id: tagField
                objectName: "logTagField"
                width: 150
                height: 30
                placeholderText: qsTr("Tag")
                onTextChanged: tagTimer.restart()
            }
            FluentTextField {
                id: textField
                objectName: "logTextField"
                width: filters.parent.width - levelBox.width - tagField.width - regexBox.width - buttons.width - 4 * filters.spacing
                height: 30
                placeholderText: regexBox.checked ? qsTr("Regular expression") : qsTr("Text")
                onTextChanged: textTimer.restart()
            }
            FluentCheckBox {
                id: regexBox
                objectName: "logRegexBox"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Regex")
                checked: viewModel.regex
                onClicked: viewModel.regex = checked
            }
            Row {
                id: buttons
                spacing: 6
                FitButton {
                    objectName: "logPauseButton"
                    height: 30
                    text: viewModel.paused ? qsTr("Resume") : qsTr("Pause")
                    onClicked: viewModel.paused = !viewModel.paused
                }
                FitButton {
                    objectName: "logClearButton"
                    height: 30
                    text: qsTr("Clear")
                    onClicked: viewModel.clear()
                }
                FitButton {
                    objectName: "logSaveButton"
                    height: 30
                    accent: true
                    text: qsTr("Save")
                    onClicked: viewModel.save(viewModel.suggestedSavePath())
                }
            }
        }
        // Typing is not filtering: a 200 000-line ring is filtered once the words settle.
        Timer { id: tagTimer; interval: 250; onTriggered: viewModel.tagFilter = tagField.text }
        Timer { id: textTimer; interval: 250; onTriggered: viewModel.textFilter = textField.text }

        Rectangle {
            width: parent.width
            height: parent.height - filters.height - statusRow.height - 2 * content.spacing
            color: FluentTheme.isDark ? "#1e1e1e" : "#ffffff"
            border.width: 1
            border.color: FluentTheme.divider

            ListView {
                id: lineList
                objectName: "logLineList"
                anchors.fill: parent
                anchors.margins: 4
                clip: true
                model: viewModel
                boundsBehavior: Flickable.StopAtBounds
                // Follows the newest line unless the reader scrolled away from the end.
                property bool following: true
                onMovementEnded: following = atYEnd
                onCountChanged: if (following) positionViewAtEnd()
                ScrollBar.vertical: FluentScrollBar {}
                delegate: Text {
                    width: lineList.width - 12
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: window.levelColor(model.level)
                    text: model.text
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            FluentText {
                anchors.centerIn: parent
                visible: lineList.count === 0
                color: FluentTheme.textDisabled
                text: viewModel.keptCount > 0 ? qsTr("No line matches the filters") : qsTr("No lines yet")
            }
        }

        Item {
            id: statusRow
            width: parent.width
            height: 24
            FluentText {
                objectName: "logStateText"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width * 0.45
                elide: Text.ElideRight
                color: viewModel.state !== LogViewModel.Lost ? FluentTheme.text : FluentTheme.isDark ? "#ff99a4" : "#c42b1c"
                text: window.stateText()
            }
            FluentText {
                objectName: "logFilterErrorText"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width * 0.3
                elide: Text.ElideRight
                visible: viewModel.filterError.length > 0
                color: FluentTheme.isDark ? "#ff99a4" : "#c42b1c"
                text: viewModel.filterError
            }
            FluentText {
                objectName: "logCountText"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: qsTr("%1 shown of %2 kept").arg(viewModel.shownCount).arg(viewModel.keptCount)
            }
        }
    }
}

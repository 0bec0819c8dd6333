import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Templates 2.15 as T
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The text distribution window: a different piece of the typed text for each
// phone, by line (or one column of it), by paragraph or by phone number,
// typed through the companion input method, with each phone's outcome below.
// The choices live in the settings; closing only hides the window.
FluentFramelessWindow {
    id: textWindow

    property var mainWindow: null
    // The owner's settings object; a window opened alone makes its own.
    property var config: null
    readonly property int mode: config ? Math.max(0, Math.min(2, config.textDistributeMode)) : 0
    property int part: -1
    readonly property bool singleLine: mode === TextDistributeViewModel.SingleLine
    readonly property alias viewModel: distributor
    readonly property alias inputText: input.text
    readonly property alias toast: toast

    width: 500
    height: 750
    minimumWidth: 400
    minimumHeight: 600
    visible: false
    titleBarHeight: 40
    title: qsTr("Text distribute")
    closeEventFilter: function () {
        textWindow.hide()
        return true
    }
    onVisibleChanged: if (visible && config) part = config.textDistributePartIndex

    TextDistributeViewModel { id: distributor }
    Component { id: ownConfig; ConfigViewModel {} }
    Component.onCompleted: {
        if (!config)
            config = ownConfig.createObject(textWindow)
        part = config.textDistributePartIndex
    }

    function chooseMode(index) { config.textDistributeMode = index }
    function choosePart(p) {
        part = p
        config.textDistributePartIndex = p
    }
    function separatorShown() {
        return separatorField.text.length > 0 || !config ? separatorField.text : config.textDistributeSeparator
    }
    function split() {
        if (input.text.length === 0 || separatorField.text.length === 0)
            return
        var columns = distributor.splitPreview(input.text, separatorField.text)
        for (var c = 0; c < columns.length; ++c)
            previewColumns.itemAt(c).values = columns[c]
    }
    // Sends and tells the outcome; the result of the view model's distribute().
    function distribute() {
        var r = distributor.distribute(mode, input.text, separatorField.text, part, config.textDistributeDeviceScope,
                                       config.adbKeyboard)
        if (r.found === 0) {
            if (mode === TextDistributeViewModel.Numbered)
                toast.showError(qsTr("No message found: each message starts with # and a device number"))
            else if (mode === TextDistributeViewModel.Paragraph)
                toast.showError(qsTr("No paragraph found: each paragraph starts with ##"))
            else
                toast.showError(qsTr("No text to send"))
        } else if (r.unsent > 0) {
            toast.showWarning(qsTr("Operation completed; %1 texts were not sent: fewer devices than texts").arg(r.unsent))
        } else {
            toast.showInfo(qsTr("Operation completed"))
        }
        return r
    }
    function outcomeText(o) {
        switch (o.state) {
        case "pending": return qsTr("sending")
        case "sent": return qsTr("sent")
        case "failed": return o.output ? qsTr("failed: %1").arg(o.output) : qsTr("failed")
        case "offline": return qsTr("not connected, not sent")
        case "empty": return qsTr("empty text, nothing sent")
        case "missing": return qsTr("no device with this number")
        }
        return o.state
    }
    function openVarelChat() {
        if (!mainWindow)
            return
        var serials = DeviceListViewModel.getSelectedDevicesSerials()
        mainWindow.deviceWindowManager.showVarelChatForDevice(serials.length === 1 ? DeviceListViewModel.getDeviceViewModelBySerial(serials[0]) : null)
    }

    function placeholder() {
        var lines
        if (mode === TextDistributeViewModel.SingleLine) {
            var s = separatorShown()
            lines = [qsTr("One line per device, columns separated by") + " \"" + s + "\"",
                     qsTr("Choose which column to send, e.g."),
                     ["100001", "a111", "13800013801"].join(s),
                     ["100002", "a112", "13800013802"].join(s),
                     qsTr("Splits into 3 columns, select column 1:"),
                     qsTr("100001 → device 1, 100002 → device 2"), ""]
        } else if (mode === TextDistributeViewModel.Paragraph) {
            lines = [qsTr("Input format: [##+text to be sent], e.g."), qsTr("##Send to device 1"),
                     qsTr("##Send to device 2"), qsTr("can have multiple lines"), qsTr("##Send to device 3"),
                     qsTr("Send to device 3"), ""]
        } else {
            return [qsTr("Input format: [#device number+space+text to be sent], e.g."), qsTr("#1 sent to device 1"),
                    qsTr("#2 sent to device 2"), qsTr("can have multiple lines"), qsTr("#3 Send to device 3"),
                    qsTr("Send to device 3")].join("\n")
        }
        return lines.concat([qsTr("All devices: send to all devices sorted by number"),
                             qsTr("Selected devices: only send to selected devices sorted by number")]).join("\n")
    }

    FluentTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40
        title: qsTr("Text distribute")
        dragWindow: textWindow
        onCloseClicked: textWindow.hide()
    }

    Rectangle {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: FluentTheme.checkBoxBackground

        Column {
            id: controls
            x: 10
            width: parent.width - 20

            Item {
                width: parent.width
                height: 40
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    FluentText { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Mode") }
                    FluentComboBox {
                        objectName: "textModeCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 120
                        model: [qsTr("Single line"), qsTr("Paragraph"), qsTr("Numbered")]
                        currentIndex: textWindow.mode
                        // Rebuilt rows (a language switch) would show the first mode.
                        onModelChanged: currentIndex = Qt.binding(function () { return textWindow.mode })
                        onActivated: function (index) { textWindow.chooseMode(index) }
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    FitButton {
                        objectName: "textVarelChatButton"
                        minimumWidth: 80
                        bold: false
                        text: qsTr("Varel chat")
                        onClicked: textWindow.openVarelChat()
                    }
                    FitButton {
                        objectName: "textClearButton"
                        minimumWidth: 70
                        accent: true
                        enabled: input.text.length > 0
                        text: qsTr("Clear")
                        onClicked: input.clear()
                    }
                    FitButton {
                        objectName: "textDistributeButton"
                        minimumWidth: 90
                        accent: true
                        enabled: input.text.length > 0
                        text: qsTr("Distribute")
                        onClicked: textWindow.distribute()
                    }
                }
            }

            Row {
                visible: textWindow.singleLine
                height: 40
                spacing: 8
                FluentText { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Separator") }
                FluentTextField {
                    id: separatorField
                    objectName: "textSeparatorField"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 60
                    text: textWindow.config ? textWindow.config.textDistributeSeparator : ""
                    onTextEdited: textWindow.config.textDistributeSeparator = text
                }
                FitButton {
                    objectName: "textSplitButton"
                    anchors.verticalCenter: parent.verticalCenter
                    minimumWidth: 70
                    enabled: input.text.length > 0 && separatorField.text.length > 0
                    text: qsTr("Split")
                    onClicked: textWindow.split()
                }
            }

            Row {
                visible: textWindow.singleLine
                height: 30
                spacing: 10
                FluentText { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Send text") }
                Repeater {
                    model: [-1, 0, 1, 2]
                    Radio {
                        objectName: "textPart_" + modelData
                        text: modelData < 0 ? qsTr("Original") : qsTr("Column") + " " + (modelData + 1)
                        checked: textWindow.part === modelData
                        onClicked: textWindow.choosePart(modelData)
                    }
                }
            }

            Row {
                visible: textWindow.mode !== TextDistributeViewModel.Numbered
                height: 30
                spacing: 10
                FluentText { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Send devices") }
                Repeater {
                    model: [0, 1]
                    Radio {
                        objectName: "textScope_" + modelData
                        text: modelData === 0 ? qsTr("All devices") : qsTr("Selected")
                        checked: textWindow.config !== null && textWindow.config.textDistributeDeviceScope === modelData
                        onClicked: textWindow.config.textDistributeDeviceScope = modelData
                    }
                }
            }
        }

        Item {
            id: body
            anchors.top: controls.bottom
            anchors.topMargin: 4
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.bottom: outcomePanel.visible ? outcomePanel.top : parent.bottom
            anchors.bottomMargin: 10

            Rectangle {
                id: inputFrame
                width: parent.width
                height: textWindow.singleLine ? (parent.height - 8) / 2 : parent.height
                radius: 2
                color: FluentTheme.checkBoxBackground
                border.width: 1
                border.color: input.activeFocus ? FluentTheme.controlAccent : FluentTheme.checkBoxBorder

                Flickable {
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: FluentScrollBar {}
                    TextArea.flickable: FluentTextArea {
                        id: input
                        objectName: "textInput"
                        borderVisible: false
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        placeholderText: textWindow.placeholder()
                    }
                }
            }

            FluentPanel {
                id: preview
                objectName: "textPreview"
                visible: textWindow.singleLine
                anchors.top: inputFrame.bottom
                anchors.topMargin: 8
                anchors.bottom: parent.bottom
                width: parent.width
                margins: 0
                normalColor: "transparent"

                FluentText {
                    id: previewTitle
                    x: 8
                    height: 30
                    font.bold: true
                    text: qsTr("Split preview")
                }
                Row {
                    anchors.top: previewTitle.bottom
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6
                    x: 6
                    width: parent.width - 12
                    spacing: 6
                    Repeater {
                        id: previewColumns
                        model: 3
                        Column {
                            id: previewColumn
                            property string values: ""
                            objectName: "textPreviewColumn_" + index
                            width: (parent.width - 12) / 3
                            height: parent.height
                            Rectangle {
                                objectName: "textPreviewHeader_" + index
                                width: parent.width
                                height: 24
                                radius: 2
                                readonly property bool chosen: textWindow.part === index
                                color: chosen ? "#0078d4" : FluentTheme.filledButton
                                FluentText {
                                    anchors.centerIn: parent
                                    color: parent.chosen ? "#ffffff" : FluentTheme.text
                                    font.bold: parent.chosen
                                    text: qsTr("Column") + " " + (index + 1)
                                }
                                MouseArea { anchors.fill: parent; onClicked: textWindow.choosePart(index) }
                            }
                            Flickable {
                                width: parent.width
                                height: parent.height - 24
                                clip: true
                                boundsBehavior: Flickable.StopAtBounds
                                ScrollBar.vertical: FluentScrollBar {}
                                ScrollBar.horizontal: FluentScrollBar {}
                                TextArea.flickable: FluentTextArea {
                                    readOnly: true
                                    borderVisible: false
                                    wrapMode: TextEdit.NoWrap
                                    font.pixelSize: 12
                                    text: previewColumn.values
                                }
                            }
                        }
                    }
                }
            }
        }

        FluentPanel {
            id: outcomePanel
            objectName: "textOutcomes"
            visible: distributor.outcomes.length > 0
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            height: 130
            margins: 0
            normalColor: "transparent"

            FluentText {
                id: outcomeTitle
                x: 8
                height: 26
                font.bold: true
                text: qsTr("Results")
            }
            FluentIconButton {
                anchors.right: parent.right
                anchors.rightMargin: 4
                y: 2
                iconSize: 12
                iconCode: FluentIconGlyph.glyph("chromeClose")
                onClicked: distributor.clearOutcomes()
            }
            ListView {
                id: outcomeList
                objectName: "textOutcomeList"
                anchors.top: outcomeTitle.bottom
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                x: 8
                width: parent.width - 16
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: distributor.outcomes
                ScrollBar.vertical: FluentScrollBar {}
                delegate: Row {
                    height: 22
                    spacing: 8
                    FluentText {
                        width: 50
                        height: parent.height
                        text: "#" + modelData.number
                    }
                    FluentText {
                        width: outcomeList.width * 0.45
                        height: parent.height
                        elide: Text.ElideRight
                        // Names and answers come from the phones: shown as text, never as markup.
                        textFormat: Text.PlainText
                        text: modelData.name && modelData.name !== modelData.serial
                              ? modelData.name + "  " + modelData.serial : modelData.serial
                    }
                    FluentText {
                        width: outcomeList.width * 0.55 - 66
                        height: parent.height
                        elide: Text.ElideRight
                        color: modelData.state === "sent" ? "#0f7b0f"
                                                          : modelData.state === "pending" ? FluentTheme.text : "#c42b1c"
                        textFormat: Text.PlainText
                        text: textWindow.outcomeText(modelData)
                    }
                }
            }
        }
    }

    FluentToast { id: toast; objectName: "textToast" }

    // A round radio mark left of its text; its check follows the bound choice only.
    component Radio: T.RadioButton {
        id: radio
        checkable: false
        autoExclusive: false
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: 28
        padding: 0
        spacing: 6
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        font.family: FluentTheme.fontFamily
        font.pointSize: FluentTheme.textSize
        indicator: Rectangle {
            x: radio.leftPadding
            y: (radio.height - height) / 2
            width: 18
            height: 18
            radius: 9
            color: FluentTheme.checkBoxBackground
            border.width: radio.checked ? 5 : 1
            border.color: radio.checked ? FluentTheme.controlAccent : FluentTheme.checkBoxBorder
        }
        contentItem: Text {
            leftPadding: 24
            text: radio.text
            font: radio.font
            color: FluentTheme.text
            verticalAlignment: Text.AlignVCenter
        }
    }
}

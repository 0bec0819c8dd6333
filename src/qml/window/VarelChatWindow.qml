import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The quick message window: canned messages in groups, typed into one target
// phone with a click, and an editor pane for adding and changing them. The
// target follows a single selected phone while the window is shown and is
// cleared when its phone leaves the list. Closing only hides the window.
FluentFramelessWindow {
    id: chatWindow

    property var config: null
    property string targetDeviceSerial: ""
    property int targetNumber: 0
    property string targetName: ""
    readonly property bool hasTargetDevice: targetDeviceSerial.length > 0
    property bool editorOpen: false
    property bool editing: false
    property int editingId: -1
    property bool deleteMode: false
    readonly property alias viewModel: chat
    readonly property alias toast: toast

    width: editorOpen ? 800 : 400
    height: 546
    enableResize: false
    resizeFixedWidth: width
    resizeFixedHeight: height
    visible: false
    titleBarHeight: 32
    title: titleBar.title
    closeEventFilter: function () {
        chatWindow.hide()
        return true
    }

    VarelChatViewModel { id: chat }

    function setTargetDevice(serial, number, name) {
        targetDeviceSerial = serial ? serial : ""
        targetNumber = number
        targetName = name ? name : ""
    }
    function clearTargetDevice() { setTargetDevice("", 0, "") }
    // The only selected phone becomes the target while the window is shown;
    // a target that left the device list is dropped.
    function syncTarget() {
        if (hasTargetDevice && !DeviceListViewModel.getDeviceViewModelBySerial(targetDeviceSerial))
            clearTargetDevice()
        if (!visible || DeviceListViewModel.selectedDevicesCount !== 1)
            return
        var d = DeviceListViewModel.getDeviceViewModelBySerial(DeviceListViewModel.getSelectedDevicesSerials()[0])
        if (d)
            setTargetDevice(d.serial, d.number, d.name)
    }
    function sendContent(content) {
        if (!chat.sendMessage(targetDeviceSerial, content, config ? config.adbKeyboard : false))
            toast.showInfo(qsTr("Please select device first"))
    }
    function addGroup() {
        if (chat.addChatMessageGroup(groupNameField.text.trim()) < 0)
            return
        groupNameField.text = ""
        groupNameField.forceActiveFocus()
    }
    function openEditor(message) {
        editorOpen = true
        editing = !!message
        editingId = message ? message.messageId : -1
        if (message) {
            noteField.text = message.messageName
            contentArea.text = message.messageContent
        }
    }
    function closeEditor() {
        editorOpen = false
        noteField.text = ""
        contentArea.text = ""
    }
    function saveMessage() {
        if (!saveButton.enabled)
            return
        if (editing) {
            chat.editChatMessage(editingId, noteField.text, contentArea.text)
            return
        }
        if (chat.addChatMessage(noteField.text, contentArea.text, chat.currentGroupId) >= 0) {
            noteField.text = ""
            contentArea.text = ""
        }
    }

    Connections {
        target: DeviceListViewModel
        function onCountsChanged() { Qt.callLater(chatWindow.syncTarget) }
    }
    onVisibleChanged: if (visible) syncTarget()

    Connections {
        target: chat
        function onMessageSent(serial, success, output) {
            if (success)
                toast.showInfo(qsTr("Send success"))
            else
                toast.showError(output ? qsTr("Send failed: %1").arg(output) : qsTr("Send failed"))
        }
    }

    FluentTitleBar {
        id: titleBar
        objectName: "chatTitleBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 32
        dragWindow: chatWindow
        title: qsTr("Varel chat") + " -> ["
               + (chatWindow.hasTargetDevice ? chatWindow.targetNumber + " " + chatWindow.targetName
                                             : qsTr("Please select device first")) + "]"
        onCloseClicked: chatWindow.hide()
    }

    Rectangle {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: FluentTheme.checkBoxBackground

        Column {
            id: leftPane
            x: 8
            width: 400 - 16
            spacing: 4

            Item {
                width: parent.width
                height: 30
                FluentText { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Message group:") }
                FluentSwitch {
                    objectName: "chatDeleteSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    indicatorOnLeft: true
                    text: qsTr("Delete")
                    checked: chatWindow.deleteMode
                    onToggled: chatWindow.deleteMode = checked
                }
            }

            Rectangle {
                width: parent.width
                height: 134
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: FluentTheme.divider

                Flickable {
                    anchors.fill: parent
                    anchors.margins: 6
                    contentHeight: groupFlow.height + 8
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: FluentScrollBar {}
                    Flow {
                        id: groupFlow
                        y: 6
                        width: parent.width - 8
                        spacing: 8
                        Repeater {
                            model: chat.chatMessageGroupModel()
                            delegate: Item {
                                objectName: "chatGroup_" + model.messageGroupId
                                width: groupButton.width
                                height: 30
                                FitButton {
                                    id: groupButton
                                    height: parent.height
                                    maximumWidth: groupFlow.width
                                    bold: false
                                    accent: model.messageGroupSelect
                                    text: model.messageGroupName
                                    onClicked: chat.selectGroup(model.messageGroupId)
                                }
                                FluentIconButton {
                                    objectName: "chatGroupDelete_" + model.messageGroupId
                                    visible: chatWindow.deleteMode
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
                                    onClicked: chat.removeChatMessageGroup(model.messageGroupId)
                                }
                            }
                        }
                    }
                }
            }

            Row {
                height: 36
                spacing: 8
                FluentTextField {
                    id: groupNameField
                    objectName: "chatGroupNameField"
                    anchors.verticalCenter: parent.verticalCenter
                    width: leftPane.width - 108
                    placeholderText: qsTr("Input message group name")
                    onAccepted: chatWindow.addGroup()
                }
                FluentFilledButton {
                    objectName: "chatAddGroupButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 100
                    accent: true
                    shrinkToFit: true
                    enabled: groupNameField.text.trim().length > 0
                    text: qsTr("Add group")
                    onClicked: chatWindow.addGroup()
                }
            }

            Item {
                width: parent.width
                height: 30
                FluentText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - addMessageButton.width - 8
                    // A long (translated) label shrinks instead of being cut.
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: 7
                    text: qsTr("Message list(Send with click mouse):")
                }
                FitButton {
                    id: addMessageButton
                    objectName: "chatAddMessageButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    minimumWidth: 100
                    accent: true
                    text: qsTr("Add message")
                    onClicked: chatWindow.openEditor(null)
                }
            }

            Rectangle {
                width: parent.width
                // 274 px where the window allows; the rest of the pane here.
                height: Math.min(274, leftPane.parent.height - y - 8)
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: FluentTheme.divider

                ListView {
                    id: messageList
                    objectName: "chatMessageList"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: chat.chatMessageModel()
                    ScrollBar.vertical: FluentScrollBar {}
                    delegate: Rectangle {
                        id: messageRow
                        objectName: "chatMessage_" + model.messageId
                        width: messageList.width
                        height: 25
                        // Sending needs a target; editing does not.
                        readonly property bool sendable: chatWindow.hasTargetDevice
                        color: rowArea.containsMouse && sendable ? FluentTheme.listViewHovered : "transparent"

                        MouseArea {
                            id: rowArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: messageRow.sendable ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: if (messageRow.sendable) chatWindow.sendContent(model.messageContent)
                        }
                        FluentToolTip { visible: rowArea.containsMouse; text: model.messageContent }

                        Row {
                            x: 6
                            height: parent.height
                            spacing: 6
                            FluentText { width: 24; height: parent.height; text: index + 1 }
                            FluentText {
                                id: noteText
                                height: parent.height
                                color: FluentTheme.isDark ? "#00FF00" : "#107c10"
                                textFormat: Text.PlainText
                                text: "[" + model.messageName + "]"
                            }
                            FluentText {
                                height: parent.height
                                width: messageList.width - 24 - noteText.width - 2 * 24 - 5 * 6 - 12
                                elide: Text.ElideRight
                                enabled: messageRow.sendable
                                textFormat: Text.PlainText
                                text: model.messageContent
                            }
                            MessageAction {
                                objectName: "chatEdit_" + model.messageId
                                normalColor: FluentTheme.controlAccent
                                hoveredColor: FluentTheme.controlAccentHovered
                                iconCode: FluentIconGlyph.glyph("edit")
                                tip: qsTr("Edit")
                                onClicked: chatWindow.openEditor({ messageId: model.messageId, messageName: model.messageName,
                                                                   messageContent: model.messageContent })
                            }
                            MessageAction {
                                objectName: "chatDelete_" + model.messageId
                                normalColor: "#ff0000"
                                hoveredColor: "#ff6666"
                                iconCode: FluentIconGlyph.glyph("delete")
                                tip: qsTr("Delete")
                                onClicked: chat.removeChatMessage(model.messageId)
                            }
                        }
                    }
                }
            }
        }

        Column {
            id: editorPane
            objectName: "chatEditor"
            visible: chatWindow.editorOpen
            x: 400 + 4
            width: 392
            spacing: 6

            FluentText {
                height: 30
                text: chatWindow.editing ? qsTr("Edit message:") : qsTr("Add message:")
            }
            FluentTextField {
                id: noteField
                objectName: "chatNoteField"
                width: parent.width
                placeholderText: qsTr("Input message note")
            }
            FluentTextArea {
                id: contentArea
                objectName: "chatContentArea"
                width: 392
                height: 300
                wrapMode: TextEdit.Wrap
                placeholderText: qsTr("Input message")
            }
            Row {
                spacing: 12
                FluentFilledButton {
                    objectName: "chatCancelButton"
                    width: 100
                    text: qsTr("Cancel")
                    onClicked: chatWindow.closeEditor()
                }
                FluentFilledButton {
                    id: saveButton
                    objectName: "chatSaveButton"
                    width: 100
                    accent: true
                    enabled: noteField.text.length > 0 && contentArea.text.length > 0 && chat.currentGroupId >= 1
                    text: qsTr("Save")
                    onClicked: chatWindow.saveMessage()
                }
            }
        }
    }

    FluentToast { id: toast; objectName: "chatToast" }

    // A 24 px round glyph button with a tool tip; it stays usable without a target.
    component MessageAction: FluentIconButton {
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

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../component"
import "../device"
import "../menu"

// A window of one phone: its second, higher-quality stream at a fixed size
// from the picture's ratio and the single-window scale, a title bar, and a
// tool column (portrait) or row (landscape) for keys, gestures and power.
// It is visible exactly while it shows a device.
FluentFramelessWindow {
    id: deviceWindow
    objectName: "singleWindow"

    property var manager: null
    property var mainWindow: null
    property var config: null
    property var model: null
    property bool alwaysOnTop: false
    property bool powerOn: true
    property bool screenOn: true
    property bool dragByCtrl: false
    property bool placed: false

    readonly property var geometry: WindowLayout.windowGeometry(widthHeightRatio, scaleRatio, enableFrameless)
    readonly property bool verticalScreen: geometry.verticalScreen
    readonly property int toolSize: 40
    readonly property var controller: model ? model.deviceControllerViewModel : null
    readonly property bool mirroring: model !== null && model.deviceState === DeviceViewModel.Mirroring
    readonly property bool isHost: model ? model.hostControl : false
    readonly property alias surface: deviceView
    readonly property alias toast: windowToast

    signal deviceChanged()
    signal systemCloseRequested()

    enableFrameless: false
    enableResize: false
    widthHeightRatio: 0.5
    scaleRatio: config ? config.singleWindowScaleRatio : 1.14
    deviceViewWidth: geometry.deviceViewWidth
    deviceViewHeight: geometry.deviceViewHeight
    toolViewWidth: geometry.toolColumn ? toolSize : 0
    titleBarHeight: geometry.titleBarHeight
    width: geometry.width
    height: geometry.height
    resizeFixedWidth: geometry.width
    resizeFixedHeight: geometry.height
    visible: false
    windowFlags: Qt.Window | (alwaysOnTop ? Qt.WindowStaysOnTopHint : 0)
    title: model ? String(model.number) : ""

    // The system close hides and detaches; the manager forgets the window in multi-window mode.
    closeEventFilter: function () {
        deviceWindow.closeByUser()
        deviceWindow.systemCloseRequested()
        return true
    }

    function getModel() { return model }

    function rendererOf(d) { return d ? d.deviceRendererViewModel : null }

    function followRatio() {
        var r = rendererOf(model)
        if (r && r.widthHeightRatio > 0)
            widthHeightRatio = r.widthHeightRatio
    }

    function setModel(d) {
        if (model === d)
            return
        if (model)
            model.singleWindow = false
        var r = rendererOf(d)
        if (r) {
            r.getLastFrame(true)
            if (r.widthHeightRatio > 0)
                widthHeightRatio = r.widthHeightRatio
        }
        model = d
        visible = d !== null
        if (!d) {
            deviceChanged()
            return
        }
        d.singleWindow = true
        if (r)
            r.getLastFrame(true)
        followRatio()
        deviceChanged()
        if (!placed) {
            placed = true
            Qt.callLater(centreOnScreen)
        }
    }

    function centreOnScreen() {
        var p = WindowLayout.centredIn(WindowLayout.availableAreaOf(deviceWindow), width, height)
        x = p.x
        y = p.y
    }

    function rotateWindow() {
        if (widthHeightRatio > 0)
            widthHeightRatio = 1 / widthHeightRatio
    }

    function copySerialToClipboard() {
        if (!model)
            return
        clipboardWriter.text = model.serial
        clipboardWriter.selectAll()
        clipboardWriter.copy()
        clipboardWriter.text = ""
        windowToast.showInfo(qsTr("Copied to clipboard"))
    }

    // The close button and the system close: detach, then let the quick message window come forward.
    function closeByUser() {
        var serial = model ? model.serial : ""
        setModel(null)
        if (manager && serial)
            manager.clearVarelChatTarget(serial)
        if (manager)
            Qt.callLater(manager.raiseVarelChatWindow)
    }

    function pictureSize() { return Qt.size(deviceView.width, deviceView.height) }

    function inputPassword() {
        if (!controller)
            return
        if (!controller.executePassword())
            windowToast.showWarning(qsTr("Not sent: the device is unavailable or busy"))
    }

    // The tool buttons: glyph, tip, shortcut, action and the tip's delay.
    readonly property var tools: [
        { name: "host", code: 0xE902, shortcut: "" },
        { name: "upDrag", code: 0xE74A, tip: qsTr("Up drag") + " (Alt+▲)", shortcut: "Alt+Up" },
        { name: "downDrag", code: 0xE74B, tip: qsTr("Down drag") + " (Alt+▼)", shortcut: "Alt+Down" },
        { name: "leftDrag", code: 0xE72B, tip: qsTr("Left drag") + " (Alt+◀)", shortcut: "Alt+Left" },
        { name: "rightDrag", code: 0xE72A, tip: qsTr("Right drag") + " (Alt+▶)", shortcut: "Alt+Right" },
        { name: "volumeUp", code: 0xE995, tip: qsTr("Volumel increase") + " (Ctrl+▲)", shortcut: "Ctrl+Up" },
        { name: "volumeDown", code: 0xE993, tip: qsTr("Volumel decrease") + " (Ctrl+▼)", shortcut: "Ctrl+Down" },
        { name: "power", code: 0xE7E8, shortcut: "Ctrl+P" },
        { name: "screen", code: 0xEA80, shortcut: "Ctrl+O" },
        { name: "screenshot", code: 0xE8C6, tip: qsTr("Screenshot"), shortcut: "" },
        { name: "appSwitch", code: 0xE7C4, tip: qsTr("Task") + " (Ctrl+s)", shortcut: "Ctrl+S" },
        { name: "home", code: 0xE80F, tip: qsTr("Home") + " (Ctrl+h)", shortcut: "Ctrl+H" },
        { name: "back", code: 0xE751, tip: qsTr("Back") + " (Ctrl+b)", shortcut: "Ctrl+B" },
        { name: "chat", code: 0xE8BD, tip: qsTr("Varel chat"), shortcut: "", late: true },
        { name: "removeTasks", code: 0xF5E7, tip: qsTr("Remove timed tasks"), shortcut: "", late: true },
        { name: "password", code: 0xE92E, shortcut: "", late: true }
    ]

    function toolTip(name, fixed) {
        switch (name) {
        case "host": return isHost ? qsTr("Host") : (model && model.select ? qsTr("Client") : qsTr("Free"))
        case "power": return (powerOn ? qsTr("Power off") : qsTr("Power on")) + " (Ctrl+p)"
        case "screen": return (screenOn ? qsTr("Screen off") : qsTr("Screen on")) + " (Ctrl+o)"
        case "password":
            return qsTr("Input password: %1").arg(controller && controller.defaultPasswordProfileName
                                                   ? controller.defaultPasswordProfileName : qsTr("Not set"))
        }
        return fixed || ""
    }

    function toolEnabled(name) {
        if (name === "password")
            return mirroring && controller !== null && !controller.passwordBusy
                    && controller.defaultPasswordProfileId !== ""
        return model !== null
    }

    function toolColour(name) {
        if (name === "host")
            return isHost ? "red" : (model && model.select ? FluentTheme.controlAccent : FluentTheme.text)
        if (name === "power")
            return powerOn ? FluentTheme.controlAccent : FluentTheme.text
        return FluentTheme.text
    }

    function runTool(name) {
        var ctl = controller
        if (!model)
            return
        switch (name) {
        case "host":
            if (mainWindow && mirroring)
                mainWindow.deviceGridView.toggleHost(model)
            return
        case "power":
            powerOn = !powerOn
            if (ctl) { if (powerOn) ctl.powerOn(); else ctl.powerOff() }
            return
        case "screen":
            screenOn = !screenOn
            if (ctl)
                ctl.screenSwitch(screenOn)
            return
        case "screenshot":
            if (ctl)
                ctl.screenshot()
            windowToast.showInfo(qsTr("Operation completed"))
            return
        case "chat":
            if (manager)
                manager.showVarelChatBesideWindow(deviceWindow)
            return
        case "removeTasks":
            DeviceListViewModel.removeTasksForDevices([model.serial])
            windowToast.showInfo(qsTr("Operation completed"))
            return
        case "password":
            inputPassword()
            return
        }
        if (!ctl)
            return
        if (name.indexOf("Drag") > 0)
            ctl[name](pictureSize())
        else
            ctl[name]()
    }

    onActiveChanged: {
        if (active) {
            if (manager)
                manager.windowActivated(deviceWindow)
            Qt.callLater(deviceView.grabFocus)
        } else {
            dragByCtrl = false
        }
    }

    Connections {
        target: deviceWindow.rendererOf(deviceWindow.model)
        ignoreUnknownSignals: true
        function onWidthHeightRatioChanged() { deviceWindow.followRatio() }
    }
    Connections {
        target: deviceWindow.controller
        ignoreUnknownSignals: true
        function onSignalScreenshotCopiedToClipboard() { windowToast.showInfo(qsTr("Copied to clipboard")) }
        function onPasswordOperationFinished(serial, success, message) {
            if (!success)
                windowToast.showWarning(message ? message : qsTr("Not sent: the device is unavailable or busy"))
        }
    }

    Shortcut { sequences: ["Ctrl+=", "Ctrl++"]; onActivated: if (deviceWindow.mainWindow) deviceWindow.mainWindow.singleWindowZoom(true) }
    Shortcut { sequence: "Ctrl+-"; onActivated: if (deviceWindow.mainWindow) deviceWindow.mainWindow.singleWindowZoom(false) }
    Shortcut { sequence: "Ctrl+Left"; onActivated: deviceWindow.moveTo(false) }
    Shortcut { sequence: "Ctrl+Right"; onActivated: deviceWindow.moveTo(true) }
    Repeater {
        model: deviceWindow.tools
        Item {
            Shortcut {
                enabled: modelData.shortcut !== "" && deviceWindow.toolEnabled(modelData.name)
                sequence: modelData.shortcut
                onActivated: deviceWindow.runTool(modelData.name)
            }
        }
    }

    function moveTo(forward) {
        if (mainWindow && model)
            mainWindow.moveSingleWindow(forward, model)
    }

    // ---- title bar
    Rectangle {
        id: titleBar
        objectName: "singleWindowTitleBar"
        visible: !deviceWindow.enableFrameless
        width: parent.width
        height: deviceWindow.titleBarHeight
        color: FluentTheme.titleBar

        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: FluentTheme.divider }

        FluentDragMoveWindowArea {
            anchors.fill: parent
            dragWindow: deviceWindow
            enableDoubleClickedShowMax: false
        }

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            DeviceNumberBadge {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                number: deviceWindow.model ? deviceWindow.model.number : 0
                isRemote: deviceWindow.model ? deviceWindow.model.isRemote : false
            }
            FluentText {
                id: nameText
                objectName: "singleWindowName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.min(210, Math.max(40, titleBar.width - badge.width - 30 - 28 - 28 - 30
                                                                          - 24 - 28 - 28 - 40)))
                elide: Text.ElideRight
                font.bold: true
                text: {
                    var d = deviceWindow.model
                    if (!d)
                        return ""
                    return d.name && d.name !== d.serial ? d.name : d.serial
                }
            }
            FluentIconButton {
                id: connectionButton
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                iconSize: 16
                iconCode: FluentIconGlyph.fromCodePoint(deviceWindow.model && deviceWindow.model.connectType === DeviceViewModel.USB
                                                        ? 0xE88E : 0xE701)
                onClicked: deviceWindow.copySerialToClipboard()
                FluentToolTip {
                    visible: connectionButton.hovered
                    delay: 500
                    text: deviceWindow.model && deviceWindow.model.connectType === DeviceViewModel.USB ? qsTr("USB") : qsTr("Wireless")
                }
            }
            RecordingMark {
                anchors.verticalCenter: parent.verticalCenter
                maxWidth: 150
                wrapNotice: false
                serial: deviceWindow.model ? deviceWindow.model.serial : ""
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            FluentIconButton {
                id: previousButton
                objectName: "previousButton"
                width: 28
                height: 28
                iconSize: 16
                iconCode: FluentIconGlyph.fromCodePoint(0xE892)
                onClicked: deviceWindow.moveTo(false)
                FluentToolTip { visible: previousButton.hovered; delay: 500; text: qsTr("Previous") + " (Ctrl+◀)" }
            }
            FluentIconButton {
                id: nextButton
                objectName: "nextButton"
                width: 28
                height: 28
                iconSize: 16
                iconCode: FluentIconGlyph.fromCodePoint(0xE893)
                onClicked: deviceWindow.moveTo(true)
                FluentToolTip { visible: nextButton.hovered; delay: 500; text: qsTr("Next") + " (Ctrl+▶)" }
            }
            FluentIconButton {
                id: filesButton
                objectName: "singleWindowFilesButton"
                width: 28
                height: 28
                iconSize: 16
                iconCode: FluentIconGlyph.folderOpenGlyph
                onClicked: if (deviceWindow.mainWindow) deviceWindow.mainWindow.toolWindows.window("fileManager").openFor(deviceWindow.model)
                FluentToolTip { visible: filesButton.hovered; delay: 500; text: qsTr("Files") }
            }
            FluentIconButton {
                id: recordButton
                objectName: "windowRecordButton"
                readonly property bool recording: Recording.revision >= 0 && deviceWindow.model !== null
                                                  && Recording.isRecording(deviceWindow.model.serial)
                width: 28
                height: 28
                iconSize: 16
                enabled: deviceWindow.mirroring || recording
                iconColor: recording ? "#e81123" : (enabled ? FluentTheme.text : FluentTheme.textDisabled)
                iconCode: FluentIconGlyph.fromCodePoint(recording ? 0xE71A : 0xE714)
                onClicked: if (deviceWindow.model) Recording.toggleInWindow(deviceWindow.model.serial)
                FluentToolTip {
                    visible: recordButton.hovered
                    delay: 500
                    text: recordButton.recording ? qsTr("Stop recording") : qsTr("Record screen")
                }
            }
            FluentIconButton {
                id: passwordMenuButton
                objectName: "passwordMenuButton"
                width: 28
                height: 28
                iconSize: 16
                iconCode: FluentIconGlyph.fromCodePoint(0xE8D7)
                onClicked: passwordActions.popup(passwordMenuButton, 0, passwordMenuButton.height)
                FluentToolTip { visible: passwordMenuButton.hovered; delay: 500; text: qsTr("Varel password") }
            }
            FluentIconButton {
                id: closeButton
                objectName: "singleWindowCloseButton"
                width: 28
                height: 28
                iconSize: 16
                hoveredColor: "#e81123"
                iconCode: FluentIconGlyph.fromCodePoint(0xE8BB)
                onClicked: deviceWindow.closeByUser()
            }
        }
    }

    Connections {
        target: Recording
        function onRefused(serial, text) {
            if (deviceWindow.model && serial === deviceWindow.model.serial)
                windowToast.showError(text)
        }
    }

    PasswordActions {
        id: passwordActions
        device: deviceWindow.model
        mainWindow: deviceWindow.mainWindow
        onTipRequested: function (msg) { windowToast.showInfo(msg) }
    }

    // ---- the picture
    DeviceView {
        id: deviceView
        objectName: "singleWindowSurface"
        x: 0
        y: titleBar.visible ? titleBar.height : 0
        width: deviceWindow.deviceViewWidth
        height: deviceWindow.deviceViewHeight
        deviceViewModel: deviceWindow.model
        primaryHost: false
        singleStream: true
        forwardShortcut: false
        targetOrientation: deviceWindow.verticalScreen ? 1 : 2
        onCtrlKey: function (press) { deviceWindow.dragByCtrl = press }

        MouseArea {
            anchors.fill: parent
            z: 20
            visible: deviceWindow.dragByCtrl
            acceptedButtons: Qt.LeftButton
            cursorShape: Qt.SizeAllCursor
            onPressed: deviceWindow.startSystemMove()
        }
    }

    // ---- tools: a column for portrait pictures, a row for landscape ones
    ListView {
        id: toolView
        objectName: "singleWindowTools"
        visible: deviceWindow.geometry.toolColumn || deviceWindow.geometry.toolRow
        orientation: deviceWindow.geometry.toolRow ? ListView.Horizontal : ListView.Vertical
        x: deviceWindow.geometry.toolColumn ? deviceView.width : 0
        y: deviceWindow.geometry.toolColumn ? deviceView.y : deviceView.y + deviceView.height
        width: deviceWindow.geometry.toolColumn ? deviceWindow.toolSize : deviceView.width
        height: deviceWindow.geometry.toolColumn ? deviceView.height : deviceWindow.toolSize
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: deviceWindow.tools
        delegate: FluentIconButton {
            objectName: "tool_" + modelData.name
            width: deviceWindow.toolSize
            height: deviceWindow.toolSize
            iconSize: 20
            enabled: deviceWindow.toolEnabled(modelData.name)
            iconCode: FluentIconGlyph.fromCodePoint(modelData.code)
            iconColor: enabled ? deviceWindow.toolColour(modelData.name) : FluentTheme.textDisabled
            onClicked: deviceWindow.runTool(modelData.name)
            FluentToolTip {
                visible: parent.hovered
                delay: modelData.late ? 300 : 500
                text: deviceWindow.toolTip(modelData.name, modelData.tip)
            }
        }
    }

    TextEdit { id: clipboardWriter; visible: false }

    FluentToast {
        id: windowToast
        objectName: "singleWindowToast"
    }
}

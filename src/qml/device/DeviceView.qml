import QtQuick 2.15
import QtQml 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "GridLogic.js" as GridLogic

// The surface of one phone, shared by grid tiles and device windows: the
// live picture or the state, touch and keyboard turned into controller
// calls, and files dropped on it pushed to the phone.
Item {
    id: surface

    property var deviceViewModel: null
    property bool primaryHost: true
    property bool gridPreview: false
    property bool singleStream: false
    property bool renderingEnabled: true
    property int targetOrientation: 0
    property bool forwardShortcut: true
    // Degrees; grid tiles and device windows keep 0.
    property int surfaceRotation: 0

    enum Orientation { Unknown, Portrait, Landscape }

    signal clicked(var mouse)
    signal doubleClicked(var mouse)
    signal ctrlKey(bool press)

    // What is attached now; kept for 50 ms after the device goes so a
    // reused tile does not flash black.
    property var attachedDevice: null
    property var renderer: null
    property var controller: null

    readonly property var config: typeof settingWindow !== "undefined" && settingWindow
                                  ? settingWindow.configViewModel : null
    readonly property bool directControl: config ? config.clientDirectControl : true
    readonly property bool mirroring: attachedDevice !== null && deviceViewModel !== null
                                      && deviceViewModel.deviceState === DeviceViewModel.Mirroring
    readonly property alias rendererVisible: rendererView.visible
    readonly property bool thumbnail: !singleStream && renderer !== null && renderer.thumbnail
    readonly property bool switchingQuality: !singleStream && attachedDevice !== null && renderer !== null
                                             && renderer.switchingQuality
    readonly property alias touchLayer: touchArea
    readonly property alias controllerInput: keyInput

    function grabFocus() { keyInput.forceActiveFocus() }

    function surfaceSize() { return Qt.size(Math.round(width), Math.round(height)) }

    function mapped(x, y) {
        var p = GridLogic.rotatePoint(x, y, width, height, surfaceRotation)
        return Qt.point(p.x, p.y)
    }

    // Pointer buttons that press a phone button: the controller's method, or "".
    function buttonAction(button) {
        switch (button) {
        case Qt.MiddleButton: return "home"
        case Qt.RightButton: return "back"
        case Qt.BackButton: return "appSwitch"
        case Qt.ForwardButton: return "expandNotificationPanel"
        }
        return ""
    }

    // Ctrl+key shortcuts the controller carries out itself (its method, or "");
    // neither their presses nor their releases reach the phone as keys.
    function ctrlShortcutAction(key) {
        switch (key) {
        case Qt.Key_X: return "cut"
        case Qt.Key_C: return "copy"
        case Qt.Key_V: return "setDeviceClipboard"
        case Qt.Key_Up: return "volumeUp"
        case Qt.Key_Down: return "volumeDown"
        case Qt.Key_S: return "appSwitch"
        case Qt.Key_H: return "home"
        case Qt.Key_B: return "back"
        }
        return ""
    }

    // Ctrl or Shift held: the pointer acts on the grid (selection), not on the phone.
    function held(mouse) { return (mouse.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)) !== 0 }

    // Both pointer areas cover the whole surface, so the wheel's own position is the surface's.
    function forwardWheel(wheel, point) {
        if (!controller)
            return
        controller.wheelEvent(surfaceSize(), point, mapToGlobal(wheel.x, wheel.y),
                              wheel.pixelDelta, wheel.angleDelta, wheel.buttons, wheel.modifiers, wheel.inverted)
    }

    function toast(kind, msg) {
        if (typeof mainWindow === "undefined" || !mainWindow)
            return
        if (kind === "error")
            mainWindow.showToastError(msg)
        else
            mainWindow.showToastInfo(msg)
    }

    // Local paths of dropped URLs; Windows drive paths lose the slash before the drive.
    function localPathsOf(urls) {
        var files = []
        for (var i = 0; i < urls.length; ++i) {
            var text = String(urls[i])
            if (text.indexOf("file://") === 0) {
                text = decodeURIComponent(text.substring(7))
                if (/^\/[A-Za-z]:\//.test(text))
                    text = text.substring(1)
            }
            if (text.length > 0)
                files.push(text)
        }
        return files
    }

    // Returns the number of files handed to the controller.
    function pushDroppedUrls(urls) {
        if (!deviceViewModel || !urls || urls.length === 0)
            return 0
        var ctl = deviceViewModel.deviceControllerViewModel
        var files = localPathsOf(urls)
        if (!ctl || files.length === 0)
            return 0
        toast("info", qsTr("Start push file"))
        ctl.pushFiles(files)
        return files.length
    }

    function attach() {
        detachTimer.stop()
        attachedDevice = deviceViewModel
        renderer = singleStream ? deviceViewModel.singleWindowRendererViewModel
                                : deviceViewModel.deviceRendererViewModel
        controller = deviceViewModel.deviceControllerViewModel
        if (!primaryHost)
            Qt.callLater(grabFocus)
    }

    function detach() {
        attachedDevice = null
        renderer = null
        controller = null
    }

    onDeviceViewModelChanged: {
        if (deviceViewModel)
            attach()
        else
            detachTimer.restart()
    }
    Component.onCompleted: if (deviceViewModel) attach()

    Timer {
        id: detachTimer
        interval: 50
        onTriggered: if (!surface.deviceViewModel) surface.detach()
    }

    // The renderer follows the surface: full decoded size, paused off screen,
    // touches scaled by the size shown.
    Binding { target: surface.renderer; property: "previewPixelSize"; value: Qt.size(0, 0); when: surface.renderer !== null; restoreMode: Binding.RestoreNone }
    Binding { target: surface.renderer; property: "renderingEnabled"; value: surface.renderingEnabled; when: surface.renderer !== null; restoreMode: Binding.RestoreNone }
    Binding { target: surface.renderer; property: "viewportSize"; value: surface.surfaceSize(); when: surface.renderer !== null; restoreMode: Binding.RestoreNone }

    // A drop's outcome, with the phone's own words for what failed.
    Connections {
        target: surface.controller
        function onSignalDropFinished(success, hadApk, message) {
            if (success)
                surface.toast("info", hadApk ? qsTr("Install apk finished") : qsTr("Push file finish"))
            else
                surface.toast("error", message)
        }
    }

    DeviceRendererView {
        id: rendererView
        objectName: "rendererView"
        anchors.fill: parent
        renderer: surface.renderer
        // A restart at another quality keeps the last picture meanwhile.
        visible: surface.mirroring || surface.switchingQuality
    }

    // The stream's health figures, over grid tiles while the tool bar's switch is on.
    Rectangle {
        id: healthOverlay
        objectName: "healthOverlay"
        readonly property var h: surface.renderer ? surface.renderer.health : ({})
        visible: surface.gridPreview && rendererView.visible && MirrorStreams.healthOverlay
                 && h.receivedFps !== undefined
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 4
        width: Math.min(surface.width - 8, healthText.implicitWidth + 8)
        height: healthText.implicitHeight + 6
        radius: 3
        color: h.behind || !h.controlUp ? "#cc8a1c1c" : "#aa000000"
        z: 20
        Text {
            id: healthText
            objectName: "healthText"
            x: 4
            y: 3
            width: surface.width - 16
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: 10
            text: healthOverlay.visible ? surface.healthLines(healthOverlay.h).join("\n") : ""
        }
    }
    function healthLines(h) {
        var latency = h.latencyMs >= 0 ? qsTr("%1 ms").arg(h.latencyMs) : "–"
        return [qsTr("In %1 / shown %2 fps").arg(Math.round(h.receivedFps)).arg(Math.round(h.shownFps)),
                qsTr("Skipped %1").arg(h.skipped),
                qsTr("Latency %1").arg(latency),
                qsTr("%1 Mbit/s").arg((h.bitRate / 1000000).toFixed(2)),
                qsTr("Restarts %1").arg(h.restarts),
                h.controlUp ? qsTr("Control up") : qsTr("Control down")]
    }

    // A small mark on a tile whose phone streams a thumbnail.
    Rectangle {
        id: thumbnailMark
        objectName: "thumbnailMark"
        visible: surface.gridPreview && rendererView.visible && surface.thumbnail
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 4
        width: thumbnailLabel.implicitWidth + 8
        height: thumbnailLabel.implicitHeight + 4
        radius: 3
        color: "#cc000000"
        z: 20
        Text {
            id: thumbnailLabel
            anchors.centerIn: parent
            color: "white"
            font.pixelSize: 10
            text: qsTr("Thumbnail")
        }
        FluentToolTip {
            visible: thumbnailHover.containsMouse
            delay: 500
            text: qsTr("Out of view: lower quality")
        }
        MouseArea {
            id: thumbnailHover
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
    }

    // Keyboard capture and the fallback pointer input the touch layer lets through.
    Item {
        id: controllerView
        anchors.fill: parent
        visible: rendererView.visible

        TextInput {
            id: keyInput
            objectName: "deviceKeyInput"
            anchors.fill: parent
            opacity: 0
            cursorVisible: false
            activeFocusOnPress: false
            onTextChanged: {
                if (text.length === 0)
                    return
                var committed = text
                text = ""
                if (!surface.controller)
                    return
                if (surface.config && surface.config.adbKeyboard)
                    surface.controller.postAdbTextInput(committed)
                else
                    surface.controller.clipboardPasteText(committed)
            }

            Keys.onPressed: function (event) {
                event.accepted = true
                var ctl = surface.controller
                if (event.key === Qt.Key_Control && !event.isAutoRepeat)
                    surface.ctrlKey(true)
                if (!ctl)
                    return
                if (event.modifiers === Qt.ControlModifier) {
                    var shortcut = surface.ctrlShortcutAction(event.key)
                    if (shortcut) {
                        ctl[shortcut]()
                        return
                    }
                    if (event.key === Qt.Key_A && surface.forwardShortcut && typeof mainWindow !== "undefined" && mainWindow)
                        mainWindow.triggerSelectAllShortcut()
                }
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                        && (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
                        && surface.config && surface.config.adbKeyboard && surface.config.enterAsSend) {
                    ctl.postAdbEditorCode(4)
                    return
                }
                ctl.keyEvent(surface.surfaceSize(), DeviceControllerViewModel.KeyPress, event.key, event.modifiers,
                             event.text, event.isAutoRepeat, event.count)
            }
            Keys.onReleased: function (event) {
                event.accepted = true
                if (event.key === Qt.Key_Control && !event.isAutoRepeat)
                    surface.ctrlKey(false)
                var ctl = surface.controller
                if (!ctl)
                    return
                if (event.modifiers === Qt.ControlModifier && surface.ctrlShortcutAction(event.key))
                    return
                ctl.keyEvent(surface.surfaceSize(), DeviceControllerViewModel.KeyRelease, event.key, event.modifiers,
                             event.text, event.isAutoRepeat, event.count)
            }
        }

        MouseArea {
            id: fallbackArea
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            preventStealing: true
            cursorShape: Qt.PointingHandCursor
            property bool forwarding: false

            onClicked: function (mouse) {
                keyInput.forceActiveFocus()
                surface.clicked(mouse)
            }
            onDoubleClicked: function (mouse) {
                surface.doubleClicked(mouse)
                if (surface.controller)
                    surface.controller.mouseEvent(surface.surfaceSize(), DeviceControllerViewModel.MouseButtonDblClick,
                                                  surface.mapped(mouse.x, mouse.y), mouse.button, mouse.buttons, mouse.modifiers)
            }
            onPressed: function (mouse) {
                forwarding = false
                var ctl = surface.controller
                if (surface.held(mouse) || !ctl)
                    return
                var action = surface.buttonAction(mouse.button)
                if (action) {
                    ctl[action]()
                    return
                }
                forwarding = true
                ctl.mouseEvent(surface.surfaceSize(), DeviceControllerViewModel.MouseButtonPress,
                               surface.mapped(mouse.x, mouse.y), mouse.button, mouse.buttons, mouse.modifiers)
            }
            onReleased: function (mouse) {
                if (!forwarding || !surface.controller)
                    return
                forwarding = false
                surface.controller.mouseEvent(surface.surfaceSize(), DeviceControllerViewModel.MouseButtonRelease,
                                              surface.mapped(mouse.x, mouse.y), mouse.button, mouse.buttons, mouse.modifiers)
            }
            onPositionChanged: function (mouse) {
                if (forwarding && surface.controller)
                    surface.controller.mouseEvent(surface.surfaceSize(), DeviceControllerViewModel.MouseMove,
                                                  surface.mapped(mouse.x, mouse.y), Qt.NoButton, mouse.buttons, mouse.modifiers)
            }
            onWheel: function (wheel) { surface.forwardWheel(wheel, surface.mapped(wheel.x, wheel.y)) }
        }
    }

    // Direct touch on the picture.
    MouseArea {
        id: touchArea
        objectName: "touchLayer"
        anchors.fill: parent
        visible: rendererView.visible && (!surface.gridPreview || surface.directControl)
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.PointingHandCursor
        property bool touching: false

        onPressed: function (mouse) {
            if (surface.held(mouse)) {
                mouse.accepted = false
                return
            }
            var action = surface.buttonAction(mouse.button)
            if (action) {
                if (surface.controller)
                    surface.controller[action]()
                return
            }
            touching = true
            if (surface.renderer)
                surface.renderer.injectTouch(0, mouse.x, mouse.y)
        }
        onPositionChanged: function (mouse) {
            if (touching && (mouse.buttons & Qt.LeftButton) && surface.renderer)
                surface.renderer.injectTouch(2, mouse.x, mouse.y)
        }
        onReleased: function (mouse) {
            if (surface.held(mouse) && !touching) {
                mouse.accepted = false
                return
            }
            if (touching && mouse.button === Qt.LeftButton && surface.renderer)
                surface.renderer.injectTouch(1, mouse.x, mouse.y)
            touching = false
        }
        onClicked: function (mouse) {
            if (surface.held(mouse)) {
                mouse.accepted = false
                return
            }
            keyInput.forceActiveFocus()
        }
        onDoubleClicked: function (mouse) {
            if (surface.held(mouse)) {
                if (mouse.modifiers & Qt.ControlModifier)
                    surface.doubleClicked(mouse)
                mouse.accepted = false
            }
        }
        onWheel: function (wheel) { surface.forwardWheel(wheel, Qt.point(wheel.x, wheel.y)) }
    }

    // The state of a phone without a picture.
    Column {
        id: stateView
        objectName: "stateView"
        anchors.centerIn: parent
        visible: !rendererView.visible
        spacing: 6

        readonly property var stateInfo: surface.stateInfo()

        FluentIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            iconSize: 40
            iconCode: FluentIconGlyph.fromCodePoint(stateView.stateInfo.code)
        }
        FluentText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: stateView.stateInfo.text
        }
        FluentText {
            objectName: "stateDetail"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, surface.width - 12)
            visible: text !== ""
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 11
            text: stateView.stateInfo.detail || ""
        }
    }

    function stateInfo() {
        var d = deviceViewModel
        if (!d)
            return { code: 0xE9CE, text: qsTr("Unknown") }
        switch (d.deviceState) {
        case DeviceViewModel.Offline: return { code: 0xEB55, text: qsTr("Offline") }
        case DeviceViewModel.Unauthorized: return { code: 0xE815, text: qsTr("Unauthorized") }
        case DeviceViewModel.Connected:
            // Automatic starts that keep failing wait longer each time; say so instead of "Connected".
            if (d.mirrorFailures > 0) {
                return { code: 0xE7BA,
                         text: d.mirrorFailureKind === DeviceViewModel.EndedAtOnce ? qsTr("Mirroring ended at once")
                                                                                   : qsTr("Mirroring did not start"),
                         detail: qsTr("Failed %1 times in a row; trying again later").arg(d.mirrorFailures) }
            }
            return { code: d.connectType === DeviceViewModel.USB ? 0xE839 : 0xEE77, text: qsTr("Connected") }
        case DeviceViewModel.Starting: return { code: 0xF16A, text: qsTr("Starting") }
        case DeviceViewModel.Mirroring:
            return d.hostControl ? { code: 0xE961, text: qsTr("HostControl") } : { code: 0xEA6C, text: qsTr("Mirroring") }
        }
        return { code: 0xE9CE, text: qsTr("Unknown") }
    }

    DropArea {
        anchors.fill: parent
        onDropped: function (drop) {
            if (!drop.hasUrls || !surface.deviceViewModel)
                return
            surface.pushDroppedUrls(drop.urls)
            drop.acceptProposedAction()
        }
    }
}

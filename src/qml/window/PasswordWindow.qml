import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../popup"

// The unlock pattern editor of one phone: each click on the live picture is
// tapped on the phone and, once the tap went through, kept as a numbered
// marker. A movable number-pad guide helps placing taps; its delete key
// undoes the last digit on the phone too. Profiles are named, saved, made
// the default and deleted here.
FluentFramelessWindow {
    id: editor
    objectName: "passwordWindow"

    readonly property int maxPoints: 9
    property var device: null
    readonly property var controller: device ? device.deviceControllerViewModel : null
    readonly property var renderer: visible && device ? device.deviceRendererViewModel : null
    readonly property bool busy: controller ? controller.passwordBusy : false

    property string originalId: ""
    property string originalName: ""
    property string baselineName: ""
    property var baselinePoints: []
    property var points: []
    property string pendingAction: ""
    property bool deleteLit: false
    property bool saving: false
    property bool deleting: false
    property var pendingRequest: null

    property bool showKeyboard: true
    property real keyboardLeft: 0
    property real keyboardTop: 0.72
    property real keyboardWidth: 1
    property real keyboardHeight: 0.27

    readonly property bool dirty: nameField.text !== baselineName || !PasswordGeometry.samePoints(points, baselinePoints)
    readonly property bool confirming: discardConfirm.opened || deleteConfirm.opened
    readonly property bool isDefaultProfile: controller !== null && originalId !== ""
                                             && controller.defaultPasswordProfileId === originalId
    readonly property bool canSave: points.length >= 1 && points.length <= maxPoints
                                    && nameField.text.trim().length > 0 && !busy

    readonly property real ratio: renderer && renderer.widthHeightRatio > 0 ? renderer.widthHeightRatio : 0.5
    readonly property real contentHeight: height - titleBar.height - 32
    readonly property real previewWidth: Math.min(contentHeight * ratio, Math.max(120, 0.9 * Screen.width - 300 - 16 - 32))
    readonly property real previewHeight: previewWidth / ratio

    readonly property alias toast: editorToast

    title: qsTr("Manage passwords — %1").arg(device ? (device.name ? device.name : device.serial) : "")
    width: Math.max(468, Math.ceil(previewWidth + 300 + 16 + 2 * 16))
    height: Math.max(560, Math.min(850, 0.9 * Screen.height))
    minimumWidth: 468
    minimumHeight: 560
    enableResize: false
    resizeFixedWidth: width
    resizeFixedHeight: height
    titleBarHeight: 40
    visible: false
    closeEventFilter: function () {
        if (!editor.busy)
            editor.requestNavigation({ type: "close" })
        return true
    }

    function openManager(d) {
        if (!d || !d.deviceControllerViewModel)
            return
        if (visible && d === device) {
            raise()
            requestActivate()
            return
        }
        requestNavigation({ type: "open", device: d })
    }

    function requestNavigation(request) {
        if ((visible && busy) || confirming)
            return
        if (request.type === "switch" && request.id === originalId)
            return
        if (visible && dirty) {
            pendingRequest = request
            discardConfirm.open()
            return
        }
        performNavigation(request)
    }

    function performNavigation(request) {
        pendingRequest = null
        switch (request.type) {
        case "open":
            if (visible && request.device !== device)
                hide()
            saveGuide()
            device = request.device
            loadProfile(controller ? controller.defaultPasswordProfileId : "")
            loadGuide()
            show()
            raise()
            requestActivate()
            break
        case "switch":
            loadProfile(request.id)
            break
        case "new":
            loadProfile("")
            break
        case "close":
            hide()
            break
        }
        syncSelector()
    }

    function profileName(id) {
        var list = controller ? controller.passwordProfiles : []
        for (var i = 0; i < list.length; ++i) {
            if (list[i].id === id)
                return list[i].name
        }
        return ""
    }
    function profileExists(id) {
        var list = controller ? controller.passwordProfiles : []
        for (var i = 0; i < list.length; ++i) {
            if (list[i].id === id)
                return true
        }
        return false
    }

    function loadProfile(id) {
        pendingAction = ""
        deleteLit = false
        litTimer.stop()
        originalId = id && profileExists(id) ? id : ""
        originalName = originalId ? profileName(originalId) : ""
        nameField.text = originalName
        baselineName = originalName
        var loaded = originalId && controller ? controller.passwordPoints(originalId) : []
        var copy = []
        for (var i = 0; i < loaded.length; ++i)
            copy.push([Number(loaded[i][0]), Number(loaded[i][1])])
        points = copy
        baselinePoints = copy.slice()
        if (copy.length > maxPoints)
            editorToast.showWarning(qsTr("This profile has more than 9 points. Undo extra markers or clear them and record again."))
        syncSelector()
    }

    // ---- live recording

    function recordTap(fx, fy) {
        if (busy || !controller)
            return
        if (points.length >= maxPoints) {
            editorToast.showWarning(qsTr("Up to 9 points. Undo or clear markers first."))
            return
        }
        var p = PasswordGeometry.framePoint(fx, fy, 0)
        if (!controller.recordPasswordPoint(Qt.point(p.x, p.y))) {
            editorToast.showError(qsTr("Not sent. Check the device connection and control status."))
            return
        }
        points = points.concat([[p.x, p.y]])
        pendingAction = "append"
    }

    function undo() {
        if (busy || points.length === 0 || !controller)
            return
        if (!showKeyboard) {
            points = points.slice(0, points.length - 1)
            return
        }
        var key = PasswordGeometry.keyPoint(11, keyboardLeft, keyboardTop, keyboardWidth, keyboardHeight)
        var p = PasswordGeometry.framePoint(key.x, key.y, 0)
        if (!controller.recordPasswordPoint(Qt.point(p.x, p.y))) {
            editorToast.showError(qsTr("Delete tap not sent. Check the device connection and try again."))
            return
        }
        deleteLit = true
        litTimer.restart()
        pendingAction = "undo"
    }

    function clearMarkers() {
        if (busy)
            return
        points = []
    }

    function pointFinished(success) {
        var action = pendingAction
        pendingAction = ""
        if (action === "append" && !success) {
            points = points.slice(0, points.length - 1)
            editorToast.showError(qsTr("Tap failed; marker removed. Check the phone and try again."))
        } else if (action === "undo") {
            if (success && points.length > 0) {
                points = points.slice(0, points.length - 1)
            } else if (!success) {
                deleteLit = false
                litTimer.stop()
                editorToast.showError(qsTr("Delete tap failed; marker kept. Check the phone and try again."))
            }
        }
    }

    // ---- profiles

    function save() {
        if (!canSave || !controller)
            return
        saving = true
        var name = nameField.text.trim()
        var result = controller.savePasswordProfile(originalId, name, points)
        saving = false
        if (!result || result.error) {
            editorToast.showError(result && result.error ? result.error : qsTr("Save failed. Please try again"))
            return
        }
        originalId = result.id
        originalName = name
        nameField.text = name
        baselineName = name
        baselinePoints = points.slice()
        syncSelector()
        editorToast.showInfo(qsTr("Operation completed"))
    }

    function setAsDefault() {
        if (!controller || busy || dirty || originalId === "" || isDefaultProfile)
            return
        if (!controller.setDefaultPasswordProfile(originalId))
            editorToast.showError(qsTr("Save failed. Please try again"))
    }

    function deleteProfile() {
        if (!controller || originalId === "")
            return
        deleting = true
        var ok = controller.removePasswordProfile(originalId)
        deleting = false
        if (!ok) {
            editorToast.showError(qsTr("Delete failed. Please try again"))
            return
        }
        loadProfile(controller.defaultPasswordProfileId)
    }

    // ---- the guide

    function loadGuide() {
        if (!controller)
            return
        var g = controller.passwordKeyboardSettings()
        showKeyboard = g.showKeyboard !== undefined ? !!g.showKeyboard : true
        keyboardLeft = g.left !== undefined ? Number(g.left) : 0
        keyboardTop = g.top !== undefined ? Number(g.top) : 0.72
        keyboardWidth = g.width !== undefined ? Number(g.width) : 1
        keyboardHeight = g.height !== undefined ? Number(g.height) : 0.27
        guideTimer.stop()
    }
    function saveGuide() {
        guideTimer.stop()
        if (controller)
            controller.savePasswordKeyboardSettings({ showKeyboard: showKeyboard, left: keyboardLeft, top: keyboardTop,
                                                      width: keyboardWidth, height: keyboardHeight })
    }
    function guideChanged() { guideTimer.restart() }
    function setKeyboardHeight(v) {
        keyboardHeight = v
        keyboardTop = Math.min(keyboardTop, 1 - v)
        guideChanged()
    }
    function setKeyboardWidth(v) {
        keyboardWidth = v
        keyboardLeft = Math.min(keyboardLeft, 1 - v)
        guideChanged()
    }

    function syncSelector() {
        var list = profileModel()
        var index = -1
        for (var i = 0; i < list.length; ++i) {
            if (list[i].id === originalId)
                index = i
        }
        profileSelector.currentIndex = index
    }
    function profileModel() { return controller ? controller.passwordProfiles : [] }
    readonly property var profileEntries: (controller ? controller.passwordProfiles : []).map(function (p) {
        return { id: p.id, label: p.isDefault ? qsTr("%1 (Default)").arg(p.name) : p.name }
    })

    onVisibleChanged: {
        if (visible)
            return
        saveGuide()
        loadProfile("")
    }
    Component.onDestruction: saveGuide()

    Timer { id: guideTimer; interval: 150; onTriggered: editor.saveGuide() }
    Timer { id: litTimer; interval: 220; onTriggered: if (editor.pendingAction !== "undo") editor.deleteLit = false }
    onPendingActionChanged: if (pendingAction === "" && !litTimer.running) deleteLit = false

    Connections {
        target: editor.controller
        ignoreUnknownSignals: true
        function onPasswordPointFinished(success) { editor.pointFinished(success) }
        function onPasswordProfilesChanged() {
            if (!editor.visible || editor.saving || editor.deleting || editor.originalId === "" || editor.dirty) {
                editor.syncSelector()
                return
            }
            editor.loadProfile(editor.profileExists(editor.originalId) ? editor.originalId
                                                                       : editor.controller.defaultPasswordProfileId)
        }
    }

    FluentTitleBar {
        id: titleBar
        objectName: "passwordTitleBar"
        width: parent.width
        title: editor.title
        dragWindow: editor
        enableDoubleClickedShowMax: false
        onCloseClicked: if (!editor.busy) editor.requestNavigation({ type: "close" })
    }

    // ---- the picture, the guide and the markers
    Rectangle {
        id: preview
        objectName: "passwordPreview"
        x: 16
        y: titleBar.height + 16
        width: editor.previewWidth
        height: editor.previewHeight
        color: "black"
        clip: true

        DeviceRendererView {
            anchors.fill: parent
            renderer: editor.renderer
        }

        Rectangle {
            id: guide
            objectName: "passwordGuide"
            visible: editor.showKeyboard
            x: editor.keyboardLeft * preview.width
            y: editor.keyboardTop * preview.height
            width: editor.keyboardWidth * preview.width
            height: editor.keyboardHeight * preview.height
            color: FluentTheme.windowBackground
            opacity: 0.85
            border.width: 1
            border.color: FluentTheme.controlAccent

            Grid {
                anchors.fill: parent
                anchors.margins: 2
                columns: 3
                rows: 4
                Repeater {
                    model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "del"]
                    Rectangle {
                        readonly property bool isDelete: modelData === "del"
                        width: (guide.width - 4) / 3
                        height: (guide.height - 4) / 4
                        color: FluentTheme.divider
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 1
                            color: parent.isDelete && editor.deleteLit
                                   ? (deleteArea.pressed ? FluentTheme.controlAccentPressed : FluentTheme.controlAccent)
                                   : FluentTheme.filledButton
                            visible: modelData !== ""
                        }
                        FluentText {
                            anchors.centerIn: parent
                            visible: !parent.isDelete
                            text: modelData
                            font.pointSize: Math.max(10, Math.min(18, parent.height * 0.3))
                        }
                        FluentIcon {
                            anchors.centerIn: parent
                            visible: parent.isDelete
                            iconSize: Math.max(16, Math.min(28, parent.height * 0.45))
                            iconCode: FluentIconGlyph.fromCodePoint(0xE750)
                        }
                    }
                }
            }
        }

        Repeater {
            id: markers
            model: editor.maxPoints
            Item {
                id: marker
                objectName: "passwordMarker_" + (index + 1)
                readonly property var point: index < editor.points.length ? editor.points[index] : null
                readonly property var offsets: PasswordGeometry.markerOffsets(editor.points)
                readonly property var shift: point && index < offsets.length ? offsets[index] : ({ x: 0, y: 0 })
                readonly property var shown: point ? PasswordGeometry.displayPoint(point[0], point[1], 0) : Qt.point(0, 0)
                readonly property real realX: shown.x * preview.width
                readonly property real realY: shown.y * preview.height
                readonly property real tipX: Math.max(16, Math.min(preview.width - 16, realX + shift.x))
                readonly property real tipY: Math.max(42, Math.min(preview.height, realY + shift.y))
                visible: point !== null
                anchors.fill: parent

                Rectangle {
                    readonly property real dx: marker.tipX - marker.realX
                    readonly property real dy: marker.tipY - marker.realY
                    visible: dx !== 0 || dy !== 0
                    x: marker.realX
                    y: marker.realY
                    width: Math.sqrt(dx * dx + dy * dy)
                    height: 1
                    color: FluentTheme.controlAccent
                    transformOrigin: Item.Left
                    rotation: Math.atan2(dy, dx) * 180 / Math.PI
                }
                Canvas {
                    id: pin
                    x: marker.tipX - 16
                    y: marker.tipY - 42
                    width: 32
                    height: 42
                    readonly property color fill: FluentTheme.controlAccent
                    readonly property color outline: FluentTheme.controlAccentPressed
                    onFillChanged: requestPaint()
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        ctx.beginPath()
                        ctx.moveTo(16, 41)
                        ctx.bezierCurveTo(10, 30, 1, 24, 1, 15)
                        ctx.arc(16, 15, 15, Math.PI, 0, false)
                        ctx.bezierCurveTo(31, 24, 22, 30, 16, 41)
                        ctx.closePath()
                        ctx.fillStyle = fill
                        ctx.strokeStyle = outline
                        ctx.lineWidth = 1.5
                        ctx.fill()
                        ctx.stroke()
                    }
                    Text {
                        x: 0
                        y: 4
                        width: 32
                        height: 22
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: "white"
                        font.bold: true
                        font.pointSize: 11
                        text: index + 1
                    }
                }
            }
        }

        Rectangle {
            x: 12
            y: 12
            width: parent.width - 24
            height: 32
            radius: 4
            color: "#99000000"
            FluentText {
                anchors.centerIn: parent
                width: parent.width - 8
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                color: "white"
                text: qsTr("Click the screen to record live")
            }
        }

        MouseArea {
            id: clickSurface
            objectName: "passwordClickSurface"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onClicked: function (mouse) { editor.recordTap(mouse.x / width, mouse.y / height) }
            onWheel: function (wheel) { wheel.accepted = true }
        }

        // Over the delete key only: its clicks are never recorded as points.
        MouseArea {
            id: deleteArea
            objectName: "passwordDeleteKey"
            visible: editor.showKeyboard
            readonly property var centre: PasswordGeometry.keyPoint(11, editor.keyboardLeft, editor.keyboardTop,
                                                                    editor.keyboardWidth, editor.keyboardHeight)
            width: editor.keyboardWidth * preview.width / 3
            height: editor.keyboardHeight * preview.height / 4
            x: centre.x * preview.width - width / 2
            y: centre.y * preview.height - height / 2
            onClicked: editor.undo()
        }
    }

    // ---- controls
    Flickable {
        x: preview.x + preview.width + 16
        y: titleBar.height + 16
        width: 300
        height: editor.height - y - 16
        contentHeight: controls.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: controls
            width: 300
            spacing: 12
            enabled: !editor.busy

            FluentComboBox {
                id: profileSelector
                objectName: "profileSelector"
                width: parent.width
                model: editor.profileEntries
                enabled: !editor.busy && count > 0
                textRole: "label"
                displayText: currentIndex < 0 ? qsTr("New profile") : currentText
                Component.onCompleted: editor.syncSelector()
                onActivated: function (index) {
                    var list = editor.profileModel()
                    if (index >= 0 && index < list.length)
                        editor.requestNavigation({ type: "switch", id: list[index].id })
                }
            }

            Row {
                spacing: 8
                FluentFilledButton {
                    objectName: "newProfileButton"
                    width: 90
                    text: qsTr("New")
                    shrinkToFit: true
                    onClicked: editor.requestNavigation({ type: "new" })
                }
                FluentFilledButton {
                    objectName: "setDefaultButton"
                    width: 110
                    shrinkToFit: true
                    text: editor.isDefaultProfile ? qsTr("Default") : qsTr("Set as default")
                    enabled: !editor.busy && !editor.dirty && editor.originalId !== "" && !editor.isDefaultProfile
                    onClicked: editor.setAsDefault()
                }
                FluentFilledButton {
                    objectName: "deleteProfileButton"
                    width: 84
                    shrinkToFit: true
                    text: qsTr("Delete")
                    enabled: editor.originalId !== ""
                    onClicked: {
                        deleteConfirm.message = qsTr("Delete profile %1?").arg(editor.originalName)
                        deleteConfirm.open()
                    }
                }
            }

            FluentTextField {
                id: nameField
                objectName: "profileNameField"
                width: parent.width
                placeholderText: qsTr("Profile name, e.g. WeChat")
            }

            FluentSwitch {
                objectName: "showKeyboardSwitch"
                text: qsTr("Show keyboard")
                checked: editor.showKeyboard
                onToggled: {
                    editor.showKeyboard = checked
                    editor.guideChanged()
                }
            }

            Column {
                width: parent.width
                spacing: 4
                visible: editor.showKeyboard
                FluentText { text: qsTr("Keyboard height") }
                FluentSlider {
                    objectName: "keyboardHeightSlider"
                    width: parent.width
                    from: 0.12; to: 0.8
                    value: editor.keyboardHeight
                    onMoved: editor.setKeyboardHeight(value)
                }
                FluentText { text: qsTr("Keyboard width") }
                FluentSlider {
                    objectName: "keyboardWidthSlider"
                    width: parent.width
                    from: 0.4; to: 1
                    value: editor.keyboardWidth
                    onMoved: editor.setKeyboardWidth(value)
                }
                FluentText { text: qsTr("Horizontal position") }
                FluentSlider {
                    objectName: "keyboardLeftSlider"
                    width: parent.width
                    from: 0; to: Math.max(0.0001, 1 - editor.keyboardWidth)
                    enabled: editor.keyboardWidth < 0.999
                    value: editor.keyboardLeft
                    onMoved: {
                        editor.keyboardLeft = value
                        editor.guideChanged()
                    }
                }
                FluentText { text: qsTr("Vertical position") }
                FluentSlider {
                    objectName: "keyboardTopSlider"
                    width: parent.width
                    from: 0; to: 1 - editor.keyboardHeight
                    value: editor.keyboardTop
                    onMoved: {
                        editor.keyboardTop = value
                        editor.guideChanged()
                    }
                }
            }

            FluentText {
                objectName: "recordedText"
                text: qsTr("Recorded: %1 / %2 points").arg(editor.points.length).arg(editor.maxPoints)
            }

            Row {
                spacing: 8
                FluentFilledButton {
                    objectName: "undoButton"
                    width: 140
                    shrinkToFit: true
                    text: qsTr("Undo")
                    enabled: editor.points.length > 0 && !editor.busy
                    onClicked: editor.undo()
                }
                FluentFilledButton {
                    objectName: "clearMarkersButton"
                    width: 140
                    shrinkToFit: true
                    text: qsTr("Clear markers")
                    enabled: editor.points.length > 0 && !editor.busy
                    onClicked: editor.clearMarkers()
                }
            }

            FluentFilledButton {
                objectName: "saveProfileButton"
                width: parent.width
                accent: true
                text: qsTr("Save")
                enabled: editor.canSave
                onClicked: editor.save()
            }
            FluentFilledButton {
                objectName: "closeEditorButton"
                width: parent.width
                text: qsTr("Close")
                onClicked: editor.requestNavigation({ type: "close" })
            }
        }
    }

    ConfirmPopup {
        id: discardConfirm
        objectName: "discardConfirm"
        title: qsTr("Confirm")
        message: qsTr("Discard unsaved changes?")
        okText: qsTr("Confirm")
        cancelText: qsTr("Cancel")
        property bool answered: false
        onAboutToShow: answered = false
        onConfirmed: {
            answered = true
            var request = editor.pendingRequest
            if (request)
                editor.performNavigation(request)
        }
        // Closed without confirming (Cancel, Escape, a click outside): the request is dropped.
        onClosed: Qt.callLater(function () {
            if (discardConfirm.answered)
                return
            editor.pendingRequest = null
            editor.syncSelector()
        })
    }

    ConfirmPopup {
        id: deleteConfirm
        objectName: "deleteConfirm"
        title: qsTr("Confirm")
        okText: qsTr("Confirm")
        cancelText: qsTr("Cancel")
        onConfirmed: editor.deleteProfile()
    }

    FluentToast {
        id: editorToast
        objectName: "passwordToast"
    }
}

import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "settings"

// "Send file" pushes any files to the selected phones' download folder;
// "Install apk" (installApk) pushes APKs to a temporary folder and installs
// them there. Each phone's outcome shows beside it, the failed ones are
// listed with the phone's own words and can be run again alone. Closing the
// window only hides it, and stops a running job.
FluentFramelessWindow {
    id: window

    property var mainWindow: null
    property bool installApk: false
    readonly property bool isRunning: viewModel.running
    readonly property alias viewModel: viewModel
    // Chosen files as URL texts, in the order chosen.
    property var fileUrls: []
    // Phones of the next start: the selection when the window was shown or files were chosen.
    property var targetSerials: []

    width: 710
    height: 490
    visible: false
    enableResize: false
    resizeFixedWidth: 710
    resizeFixedHeight: 490
    titleBarHeight: 32
    title: installApk ? qsTr("Install apk") : qsTr("Send file")
    closeEventFilter: function () {
        window.hide()
        return true
    }

    onVisibleChanged: {
        if (visible) {
            // The setting may have changed in the settings window meanwhile.
            viewModel.phonesAtOnceChanged()
            if (!viewModel.running)
                rebuildTargets()
        } else {
            stop()
        }
    }

    PushFileViewModel {
        id: viewModel
        installApk: window.installApk
        onSignalPushFileFinished: function (progress, isFinal) {
            // Never below the start mark while the job runs.
            progressBar.value = isFinal ? 1 : Math.max(0.01, progress / 100)
            if (!isFinal || !window.mainWindow)
                return
            var failed = viewModel.results.failedCount
            var total = viewModel.results.count
            if (window.installApk)
                window.mainWindow.showToastInfo(qsTr("Install apk finished"))
            else if (failed > 0)
                window.mainWindow.showToastError(qsTr("Send file finished, %1 of %2 devices failed").arg(failed).arg(total))
            else
                window.mainWindow.showToastInfo(qsTr("Send file finished"))
        }
        onSignalInstallApkFinished: function (success, msg) {
            if (!success && window.mainWindow)
                window.mainWindow.showToastError(qsTr("Install apk finished, %1 of %2 devices failed")
                                                 .arg(viewModel.results.failedCount).arg(viewModel.results.count))
        }
    }

    function rebuildTargets() {
        targetSerials = DeviceListViewModel.selectedSerials
        viewModel.setTargets(targetSerials)
    }

    // "file:" URL texts as the local paths the user knows.
    function localPath(url) {
        var text = String(url)
        text = text.replace(Qt.platform.os === "windows" ? /^file:\/\/\// : /^file:\/\//, "")
        try {
            return decodeURIComponent(text)
        } catch (e) {
            return text
        }
    }

    // Only local files are taken (a dropped web link is not a file); cancelling keeps the old choice.
    function setFiles(urls) {
        var list = []
        for (var i = 0; i < urls.length; ++i) {
            var url = String(urls[i])
            if (url.indexOf("file:") === 0)
                list.push(url)
        }
        if (list.length === 0)
            return
        rebuildTargets()
        fileUrls = list
    }

    function start() {
        if (isRunning || fileUrls.length === 0 || targetSerials.length === 0)
            return
        viewModel.stopPushFiles()
        progressBar.value = 0.01
        viewModel.startPushFiles(targetSerials, fileUrls)
    }

    function stop() {
        viewModel.stopPushFiles()
        progressBar.value = 0
    }

    function retryFailed() {
        if (isRunning || viewModel.results.failedCount === 0)
            return
        progressBar.value = 0.01
        viewModel.retryFailed()
    }

    function stateText(state) {
        switch (state) {
        case BatchResultModel.Waiting: return qsTr("Waiting")
        case BatchResultModel.Running: return installApk ? qsTr("Installing") : qsTr("Sending")
        case BatchResultModel.Succeeded: return qsTr("Done")
        case BatchResultModel.Failed: return qsTr("Failed")
        case BatchResultModel.Cancelled: return qsTr("Stopped")
        default: return ""
        }
    }
    function stateGlyph(state) {
        switch (state) {
        case BatchResultModel.Waiting: return FluentIconGlyph.clockGlyph
        case BatchResultModel.Running: return FluentIconGlyph.syncGlyph
        case BatchResultModel.Succeeded: return FluentIconGlyph.checkMarkGlyph
        case BatchResultModel.Failed: return FluentIconGlyph.cancelGlyph
        case BatchResultModel.Cancelled: return FluentIconGlyph.removeGlyph
        default: return ""
        }
    }
    function stateColor(state) {
        switch (state) {
        case BatchResultModel.Succeeded: return "#0f7b0f"
        case BatchResultModel.Failed: return "#c42b1c"
        case BatchResultModel.Running: return FluentTheme.controlAccent
        default: return FluentTheme.textDisabled
        }
    }

    function openFileDialog() {
        rebuildTargets()
        if (!fileDialog.active)
            fileDialog.active = true
        if (fileDialog.status !== Loader.Ready) {
            if (mainWindow)
                mainWindow.showToastError(qsTr("No file dialog here; drop the files on this window instead"))
            return
        }
        fileDialog.item.title = qsTr("Select file")
        fileDialog.item.nameFilters = installApk ? [qsTr("Apk files (*.apk)")] : [qsTr("All files (*)")]
        fileDialog.item.open()
    }

    Loader {
        id: fileDialog
        active: false
        source: "../popup/FileChoiceDialog.qml"
    }
    Connections {
        target: fileDialog.item
        ignoreUnknownSignals: true
        function onChosen(urls) { window.setFiles(urls) }
    }

    FluentTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: window.titleBarHeight
        title: window.title
        dragWindow: window
        onCloseClicked: window.hide()
    }

    DropArea {
        objectName: "fileDropArea"
        anchors.fill: content
        enabled: !window.isRunning
        onDropped: function (drop) {
            if (drop.hasUrls)
                window.setFiles(drop.urls)
        }
    }

    Column {
        id: content
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 6

        Item {
            width: parent.width
            height: 30
            FluentText {
                objectName: "fileCountText"
                anchors.verticalCenter: parent.verticalCenter
                text: (window.installApk ? qsTr("Selected apk: ") : qsTr("Selected files: ")) + window.fileUrls.length
            }
            FluentFilledButton {
                objectName: "chooseFilesButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 72
                height: 30
                accent: true
                bold: false
                leftPadding: 4
                rightPadding: 4
                shrinkToFit: true
                enabled: !window.isRunning
                text: window.installApk ? qsTr("Select apk") : qsTr("Select file")
                onClicked: window.openFileDialog()
            }
        }

        FluentScrollView {
            width: parent.width
            height: 76
            FluentTextArea {
                objectName: "fileListText"
                readOnly: true
                wrapMode: TextEdit.NoWrap
                placeholderText: qsTr("Choose files, or drop them here")
                text: window.fileUrls.map(window.localPath).join("\n")
            }
        }

        FluentText {
            objectName: "deviceCountText"
            text: qsTr("Selected devices: ") + viewModel.results.count
        }

        Rectangle {
            width: parent.width
            height: 76
            radius: 2
            color: "transparent"
            border.width: 1
            border.color: FluentTheme.divider

            Flickable {
                anchors.fill: parent
                anchors.margins: 3
                clip: true
                contentWidth: width
                contentHeight: cells.height
                Flow {
                    id: cells
                    width: parent.width
                    spacing: 2
                    Repeater {
                        objectName: "deviceCells"
                        model: viewModel.results
                        delegate: Item {
                            id: cell
                            required property string serial
                            required property int number
                            required property int phoneState
                            required property string message
                            objectName: "deviceCell"
                            width: 44
                            height: 45
                            FluentIcon {
                                anchors.centerIn: parent
                                iconCode: FluentIconGlyph.cellPhoneGlyph
                                iconSize: 36
                            }
                            Text {
                                anchors.centerIn: parent
                                color: "#e81123"
                                font.bold: true
                                font.pointSize: 10 - String(cell.number).length / 2
                                text: cell.number
                            }
                            Rectangle {
                                anchors.right: parent.right
                                anchors.top: parent.top
                                width: 16
                                height: 16
                                radius: 8
                                visible: cell.phoneState !== BatchResultModel.Idle
                                color: window.stateColor(cell.phoneState)
                                FluentIcon {
                                    anchors.centerIn: parent
                                    iconCode: window.stateGlyph(cell.phoneState)
                                    iconColor: "#ffffff"
                                    iconSize: 11
                                }
                            }
                            MouseArea {
                                id: cellHover
                                anchors.fill: parent
                                hoverEnabled: true
                                acceptedButtons: Qt.NoButton
                            }
                            FluentToolTip {
                                visible: cellHover.containsMouse
                                text: cell.serial + (cell.phoneState !== BatchResultModel.Idle
                                                      ? "\n" + window.stateText(cell.phoneState) : "")
                                      + (cell.message.length > 0 ? "\n" + cell.message : "")
                            }
                        }
                    }
                }
            }
        }

        FluentProgressBar {
            id: progressBar
            objectName: "pushProgressBar"
            width: parent.width
            height: 4
            from: 0
            to: 1
            value: 0
        }

        Item {
            width: parent.width
            height: 30
            FluentText {
                objectName: "failedCountText"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Failed devices: ") + viewModel.results.failedCount
            }
            FluentFilledButton {
                objectName: "retryFailedButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 100
                height: 30
                bold: false
                leftPadding: 4
                rightPadding: 4
                shrinkToFit: true
                enabled: !window.isRunning && viewModel.results.failedCount > 0
                text: qsTr("Retry failed")
                onClicked: window.retryFailed()
            }
        }

        Rectangle {
            width: parent.width
            height: 84
            radius: 2
            color: "transparent"
            border.width: 1
            border.color: FluentTheme.divider

            ListView {
                id: failureList
                objectName: "failureList"
                anchors.fill: parent
                anchors.margins: 4
                clip: true
                model: viewModel.results
                delegate: Item {
                    id: failureRow
                    required property string serial
                    required property int number
                    required property int phoneState
                    required property string message
                    readonly property bool failed: phoneState === BatchResultModel.Failed
                    width: failureList.width
                    height: failed ? 22 : 0
                    visible: failed
                    Row {
                        anchors.fill: parent
                        spacing: 8
                        FluentText {
                            width: 40
                            height: parent.height
                            color: "#c42b1c"
                            font.bold: true
                            text: failureRow.number
                        }
                        FluentText {
                            width: 150
                            height: parent.height
                            elide: Text.ElideMiddle
                            text: failureRow.serial
                        }
                        FluentText {
                            width: parent.width - 206
                            height: parent.height
                            elide: Text.ElideRight
                            text: failureRow.message.replace(/\n/g, "; ")
                            MouseArea {
                                id: messageHover
                                anchors.fill: parent
                                hoverEnabled: true
                                acceptedButtons: Qt.NoButton
                            }
                            FluentToolTip {
                                visible: messageHover.containsMouse && parent.truncated
                                text: failureRow.message
                            }
                        }
                    }
                }
                FluentText {
                    anchors.centerIn: parent
                    visible: viewModel.results.failedCount === 0
                    color: FluentTheme.textDisabled
                    text: qsTr("Phones that fail are listed here with the reason")
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            Row {
                spacing: 6
                height: 30
                FluentText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Phones at once")
                }
                PhonesAtOnceField {
                    anchors.verticalCenter: parent.verticalCenter
                    height: 30
                    value: viewModel.phonesAtOnce
                    onEdited: function (phones) {
                        viewModel.phonesAtOnce = phones
                        // The settings window's copy of the same setting.
                        if (window.mainWindow && window.mainWindow.config)
                            window.mainWindow.config.phonesAtOnce = phones
                    }
                }
            }
            FluentFilledButton {
                objectName: "startButton"
                width: 100
                height: 30
                accent: true
                bold: false
                leftPadding: 4
                rightPadding: 4
                shrinkToFit: true
                enabled: !window.isRunning && window.fileUrls.length > 0
                         && (progressBar.value === 0 || progressBar.value >= 1)
                text: window.installApk ? qsTr("Start install") : qsTr("Start send")
                onClicked: window.start()
            }
            FluentFilledButton {
                objectName: "stopButton"
                width: 100
                height: 30
                accent: true
                bold: false
                leftPadding: 4
                rightPadding: 4
                shrinkToFit: true
                enabled: window.isRunning
                text: qsTr("Stop")
                onClicked: window.stop()
            }
        }
    }
}

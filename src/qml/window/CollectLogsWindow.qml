import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// Collecting the logs of the selected phones into one new folder, a file a
// phone: each phone's row says where it stands and, when it failed, why in
// its own words. Closing only hides it; the run goes on.
FluentFramelessWindow {
    id: window

    property var mainWindow: null
    readonly property alias viewModel: viewModel
    readonly property bool isRunning: viewModel.running

    width: 640
    height: 480
    visible: false
    enableResize: false
    resizeFixedWidth: 640
    resizeFixedHeight: 480
    titleBarHeight: 40
    title: qsTr("Collect logs")
    color: FluentTheme.checkBoxBackground
    closeEventFilter: function () {
        window.hide()
        return true
    }

    // Starts a run on `serials` and shows the window; false (with a notice) when none could start.
    function collect(serials) {
        if (!viewModel.collect(serials)) {
            if (mainWindow)
                mainWindow.showToastError(viewModel.error)
            return false
        }
        show()
        raise()
        return true
    }

    CollectLogsViewModel {
        id: viewModel
        onFinished: function (succeeded, failed) {
            if (!window.mainWindow)
                return
            var text = qsTr("Collect logs: %1 succeeded, %2 failed").arg(succeeded).arg(failed)
            if (failed > 0)
                window.mainWindow.showToastError(text)
            else
                window.mainWindow.showToastInfo(text)
        }
    }

    function stateText(state) {
        switch (state) {
        case BatchResultModel.Waiting: return qsTr("Waiting")
        case BatchResultModel.Running: return qsTr("Collecting")
        case BatchResultModel.Succeeded: return qsTr("Saved")
        case BatchResultModel.Failed: return qsTr("Failed")
        case BatchResultModel.Cancelled: return qsTr("Stopped")
        default: return ""
        }
    }
    function stateColor(state) {
        switch (state) {
        case BatchResultModel.Succeeded: return FluentTheme.isDark ? "#6ccb5f" : "#0f7b0f"
        case BatchResultModel.Failed: return FluentTheme.isDark ? "#ff99a4" : "#c42b1c"
        case BatchResultModel.Running: return FluentTheme.controlAccent
        default: return FluentTheme.textDisabled
        }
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

    Column {
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        spacing: 8

        FluentText {
            id: folderText
            objectName: "collectFolderText"
            width: parent.width
            height: 24
            elide: Text.ElideMiddle
            text: qsTr("Folder: %1").arg(viewModel.folder)
        }

        Rectangle {
            width: parent.width
            height: parent.height - folderText.height - progressBar.height - actions.height - 3 * 8
            color: "transparent"
            border.width: 1
            border.color: FluentTheme.divider

            ListView {
                id: rows
                objectName: "collectRows"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: viewModel.results
                delegate: Rectangle {
                    required property string serial
                    required property int number
                    required property string name
                    required property int phoneState
                    required property string message
                    width: rows.width
                    height: 30
                    color: "transparent"
                    Row {
                        x: 8
                        width: parent.width - 16
                        height: parent.height
                        FluentText { width: 50; height: parent.height; elide: Text.ElideRight; text: number > 0 ? number : "" }
                        FluentText { width: 170; height: parent.height; elide: Text.ElideLeft; text: serial }
                        FluentText {
                            objectName: "collectState_" + serial
                            width: 90
                            height: parent.height
                            color: window.stateColor(phoneState)
                            text: window.stateText(phoneState)
                        }
                        FluentText {
                            width: parent.width - 50 - 170 - 90
                            height: parent.height
                            elide: Text.ElideRight
                            color: window.stateColor(phoneState)
                            text: message
                        }
                    }
                }
            }
        }

        FluentProgressBar {
            id: progressBar
            objectName: "collectProgressBar"
            width: parent.width
            height: 4
            from: 0
            to: 1
            value: viewModel.progress
        }

        Row {
            id: actions
            anchors.right: parent.right
            height: 30
            spacing: 8
            FitButton {
                objectName: "collectStopButton"
                height: 30
                enabled: viewModel.running
                text: qsTr("Stop")
                onClicked: viewModel.cancel()
            }
            FitButton {
                objectName: "collectOpenFolderButton"
                height: 30
                accent: true
                enabled: viewModel.folder.length > 0
                text: qsTr("Open folder")
                onClicked: viewModel.openFolder()
            }
        }
    }
}

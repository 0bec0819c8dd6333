import QtQuick 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The download of an update with its progress; a verified package is handed
// to the installer and the program quits so that it can be replaced.
// Cancelling (or closing) deletes the partial file and brings the main window back.
FluentFramelessWindow {
    id: window
    objectName: "upgradeWindow"

    // What a started install does; the program quits so the script can replace it.
    property var quitForInstall: function () { Qt.quit() }
    property string url: ""
    property real received: 0
    property real total: 0
    readonly property bool downloading: cancelButton.enabled

    signal cancelled()

    width: 450
    height: 150
    visible: false
    enableResize: false
    resizeFixedWidth: 450
    resizeFixedHeight: 150
    titleBarHeight: 40
    windowFlags: Qt.Window | Qt.WindowStaysOnTopHint
    title: qsTr("Upgrade")
    color: FluentTheme.checkBoxBackground
    closeEventFilter: function () {
        window.cancel()
        return true
    }

    function resetBar() {
        received = 0
        total = 0
    }
    function startDownload(address) {
        url = address
        retryButton.enabled = false
        cancelButton.enabled = true
        resetBar()
        UpdateBridge.startDownload(address)
    }
    function cancel() {
        UpdateBridge.cancelDownload()
        resetBar()
        cancelButton.enabled = false
        retryButton.enabled = false
        messageBox.hide()
        window.hide()
        window.cancelled()
    }
    function fail(text) {
        resetBar()
        cancelButton.enabled = false
        messageBox.message = text
        messageBox.show()
        messageBox.raise()
    }

    Connections {
        target: UpdateBridge
        enabled: window.visible
        function onDownloadProgress(bytesReceived, bytesTotal) {
            window.received = bytesReceived
            window.total = bytesTotal
        }
        function onDownloadFinished(success, error) {
            if (!success) {
                window.fail(qsTr("Download failed") + (error.length > 0 ? "\n" + error : ""))
                return
            }
            if (UpdateBridge.startInstall())
                window.quitForInstall()
            else
                window.fail(qsTr("Install failed"))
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
        onCloseClicked: window.cancel()
    }

    Item {
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right

        FluentProgressBar {
            objectName: "upgradeProgress"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            height: 8
            from: 0
            to: window.total > 0 ? window.total : 1
            value: window.total > 0 ? window.received : 0
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            spacing: 12
            FluentFilledButton {
                id: cancelButton
                objectName: "upgradeCancelButton"
                width: 96
                text: qsTr("Cancel")
                onClicked: window.cancel()
            }
            FluentFilledButton {
                id: retryButton
                objectName: "upgradeRetryButton"
                width: 96
                accent: true
                enabled: false
                text: qsTr("Retry")
                onClicked: window.startDownload(window.url)
            }
        }
    }

    // The failure message; closing it allows a retry.
    FluentFramelessWindow {
        id: messageBox
        objectName: "upgradeMessageBox"
        property string message: ""
        width: 380
        height: 180
        visible: false
        enableResize: false
        resizeFixedWidth: 380
        resizeFixedHeight: 180
        titleBarHeight: 40
        windowFlags: Qt.Window | Qt.WindowStaysOnTopHint
        title: qsTr("Upgrade")
        color: FluentTheme.checkBoxBackground
        closeEventFilter: function () {
            messageBox.dismiss()
            return true
        }
        function dismiss() {
            messageBox.hide()
            retryButton.enabled = true
        }
        onVisibleChanged: {
            if (visible) {
                x = window.x + Math.round((window.width - width) / 2)
                y = window.y + Math.round((window.height - height) / 2)
            }
        }

        FluentTitleBar {
            id: boxTitle
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 40
            title: messageBox.title
            dragWindow: messageBox
            onCloseClicked: messageBox.dismiss()
        }
        FluentText {
            objectName: "upgradeMessageText"
            anchors.top: boxTitle.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: messageBox.message
        }
        FluentFilledButton {
            objectName: "upgradeMessageOk"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            width: 96
            accent: true
            text: qsTr("OK")
            onClicked: messageBox.dismiss()
        }
    }
}

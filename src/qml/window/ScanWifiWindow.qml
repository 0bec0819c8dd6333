import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The LAN scan: keeps the list of address and port ranges (ScanWifiViewModel
// stores and probes them), starts and stops the scan of the selected ones,
// shows its progress and connects adb to every endpoint that answered.
// Hiding the window stops a scan. Closing only hides it.
FluentFramelessWindow {
    id: window

    property var mainWindow: null
    property bool scaning: false
    property int foundCount: 0
    property int connectedCount: 0
    readonly property string connectTagPrefix: "wifi-scan-found-"

    width: 688
    height: 360
    visible: false
    enableResize: false
    resizeFixedWidth: 688
    resizeFixedHeight: 360
    titleBarHeight: 40
    title: qsTr("Scan wifi")
    color: FluentTheme.checkBoxBackground
    closeEventFilter: function () {
        window.hide()
        return true
    }

    onVisibleChanged: {
        if (!visible)
            stop()
    }

    // Shows the window and scans every range, a second after start.
    function delayAutoScan() { autoScanTimer.restart() }

    Timer {
        id: autoScanTimer
        interval: 1000
        onTriggered: {
            window.show()
            window.raise()
            ScanWifiViewModel.selectAllIpRange(true)
            window.scan()
        }
    }

    function toastInfo(msg) {
        if (mainWindow)
            mainWindow.showToastInfo(msg)
    }

    function scan() {
        if (scaning)
            return
        if (!ScanWifiViewModel.selectIpRangeIsValid()) {
            toastInfo(qsTr("Invalid ip or port range or scope too large"))
            return
        }
        foundCount = 0
        connectedCount = 0
        // Before the start: a scan with nothing to probe reports its end at once.
        scaning = true
        ScanWifiViewModel.startScanWifi()
    }

    function stop() {
        ScanWifiViewModel.stopScanWifi()
        scaning = false
        progressBar.value = 0
    }

    function saveRange() {
        if (!saveButton.enabled)
            return
        ScanWifiViewModel.addIpRange(startIpField.text.trim(), stopIpField.text.trim(),
                                     startPortField.text.trim(), stopPortField.text.trim())
    }

    function editRange(startIp, stopIp, startPort, stopPort) {
        startIpField.text = startIp
        stopIpField.text = stopIp
        startPortField.text = String(startPort)
        stopPortField.text = String(stopPort)
    }

    Connections {
        target: ScanWifiViewModel
        function onSignalScanWifiStarted(totalCount) {
            progressBar.to = Math.max(1, totalCount)
            progressBar.value = 0
        }
        function onSignalScanWifiProgress(currentCount, totalCount) {
            progressBar.value = currentCount
        }
        function onSignalScanWifiFinished(findCount) {
            window.scaning = false
            progressBar.value = progressBar.to
            window.toastInfo(qsTr("Scan wifi finished, found %1 devices").arg(findCount))
        }
        function onWifiDeviceFound(ip, port) {
            window.foundCount += 1
            var endpoint = ip + ":" + port
            AdbCommandBridge.runAsync(window.connectTagPrefix + endpoint, [], ["connect", endpoint])
        }
    }

    Connections {
        target: AdbCommandBridge
        function onCommandResult(tag, serial, output, success) {
            if (tag.indexOf(window.connectTagPrefix) !== 0)
                return
            if (success && /connected to|already connected/.test(output))
                window.connectedCount += 1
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

    RegularExpressionValidator { id: ipValidator; regularExpression: /^(\d{1,3}\.){3}\d{1,3}$/ }
    RegularExpressionValidator { id: portValidator; regularExpression: /^\d{1,5}$/ }

    Item {
        id: content
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.top
        anchors.margins: 10

        Column {
            id: inputs
            width: 266
            height: parent.height
            spacing: 10

            Row {
                spacing: 8
                FluentText { width: 90; height: 30; text: qsTr("Start ip:") }
                FluentTextField {
                    id: startIpField
                    objectName: "startIpField"
                    width: 120
                    height: 30
                    text: "192.168.1.1"
                    validator: ipValidator
                    onTextEdited: stopIpField.text = text
                }
            }
            Row {
                spacing: 8
                FluentText { width: 90; height: 30; text: qsTr("End ip:") }
                FluentTextField {
                    id: stopIpField
                    objectName: "stopIpField"
                    width: 120
                    height: 30
                    text: "192.168.1.1"
                    validator: ipValidator
                }
            }
            Row {
                spacing: 8
                FluentText { width: 90; height: 30; text: qsTr("Start port:") }
                FluentTextField {
                    id: startPortField
                    objectName: "startPortField"
                    width: 60
                    height: 30
                    text: "5555"
                    validator: portValidator
                    onTextEdited: stopPortField.text = text
                }
            }
            Row {
                spacing: 8
                FluentText { width: 90; height: 30; text: qsTr("Stop port:") }
                FluentTextField {
                    id: stopPortField
                    objectName: "stopPortField"
                    width: 60
                    height: 30
                    text: "5555"
                    validator: portValidator
                }
            }

            FluentFilledButton {
                id: saveButton
                objectName: "saveRangeButton"
                width: 96
                height: 30
                accent: true
                bold: false
                leftPadding: 4
                rightPadding: 4
                shrinkToFit: true
                enabled: startIpField.acceptableInput && stopIpField.acceptableInput
                         && startPortField.acceptableInput && stopPortField.acceptableInput
                text: qsTr("Save")
                onClicked: window.saveRange()
            }

            FluentText {
                objectName: "foundText"
                visible: window.foundCount > 0 || window.scaning
                color: FluentTheme.textDisabled
                text: qsTr("Found: %1, connected: %2").arg(window.foundCount).arg(window.connectedCount)
            }
        }

        Column {
            anchors.left: inputs.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            height: parent.height
            spacing: 6

            Row {
                height: 30
                spacing: 10
                FluentText { height: parent.height; text: qsTr("Ip list:") }
                FluentCheckBox {
                    id: allBox
                    objectName: "allRangesBox"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: ScanWifiViewModel.selectedAllIpRange
                    text: checked ? qsTr("Unselect all") : qsTr("Select all")
                    onToggled: {
                        ScanWifiViewModel.selectAllIpRange(checked)
                        checked = Qt.binding(function () { return ScanWifiViewModel.selectedAllIpRange })
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: parent.height - 36
                color: "transparent"
                border.width: 1
                border.color: FluentTheme.divider
                ListView {
                    id: rangeList
                    objectName: "rangeList"
                    anchors.fill: parent
                    anchors.margins: 5
                    clip: true
                    spacing: 5
                    model: ScanWifiViewModel
                    delegate: Rectangle {
                        width: rangeList.width
                        height: 25
                        color: rangeHover.containsMouse ? FluentTheme.listViewHovered : "transparent"
                        MouseArea {
                            id: rangeHover
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: window.editRange(model.startIp, model.stopIp, model.startPort, model.stopPort)
                        }
                        FluentCheckBox {
                            objectName: "rangeCheckBox"
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 120 - 30
                            text: model.startIp + "-" + model.stopIp
                            checked: model.select
                            onToggled: {
                                ScanWifiViewModel.selectIpRange(model.ipRangeId, checked)
                                checked = Qt.binding(function () { return model.select })
                            }
                        }
                        FluentText {
                            anchors.right: deleteButton.left
                            anchors.rightMargin: 6
                            width: 120
                            height: parent.height
                            text: model.startPort + "-" + model.stopPort
                        }
                        Rectangle {
                            id: deleteButton
                            objectName: "deleteRangeButton"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            radius: 9
                            color: deleteMouse.containsMouse ? "#e81123" : "#c42b1c"
                            FluentIcon {
                                anchors.centerIn: parent
                                iconSize: 10
                                iconColor: "#ffffff"
                                iconCode: FluentIconGlyph.cancelGlyph
                            }
                            MouseArea {
                                id: deleteMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: ScanWifiViewModel.removeIpRange(model.ipRangeId)
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        spacing: 10

        FluentProgressBar {
            id: progressBar
            objectName: "scanProgressBar"
            width: parent.width
            height: 4
            from: 0
            to: 1
            value: 0
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            FluentFilledButton {
                objectName: "scanButton"
                width: 96
                height: 30
                accent: true
                bold: false
                leftPadding: 4
                rightPadding: 4
                shrinkToFit: true
                enabled: ScanWifiViewModel.selectedIpRange && !window.scaning
                text: qsTr("Scan")
                onClicked: window.scan()
            }
            FluentFilledButton {
                objectName: "stopScanButton"
                width: 96
                height: 30
                accent: true
                bold: false
                leftPadding: 4
                rightPadding: 4
                shrinkToFit: true
                enabled: window.scaning
                text: qsTr("Stop")
                onClicked: window.stop()
            }
        }
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.folderlistmodel 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// A script menu of the tool bar: "Stop all scripts", the Auto.js engine's
// install button (Auto.js menu only), and one button per script file of the
// scripts folder, re-read whenever the folder changes. A file runs on every
// selected phone.
Popup {
    id: menu

    // true: the Auto.js menu (JS files and the engine's install); false: the adb script menu.
    property bool autoJs: false
    property url folder: NativeDialog.scriptsFolderUrl()
    // How many phones are selected now (file buttons and the install need one).
    property int selectedCount: DeviceListViewModel.selectedDevicesCount
    signal selectTipRequested()

    // Read me files of the folder explain it; they are not scripts.
    function isScript(baseName) {
        return baseName !== "说明" && !baseName.toLowerCase().startsWith("readme")
    }
    function runFile(fileUrl) {
        if (selectedCount === 0) {
            selectTipRequested()
            return
        }
        DeviceListViewModel.runScriptSelectDevice(fileUrl)
    }

    width: 320
    padding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: 6; color: FluentTheme.menuBackground; border.width: 1; border.color: FluentTheme.divider }

    FolderListModel {
        id: files
        folder: menu.folder
        showDirs: false
        showDotAndDotDot: false
        caseSensitive: false
        sortField: FolderListModel.Name
        nameFilters: menu.autoJs ? ["*.js"]
                                 : (Qt.platform.os === "windows" ? ["*.bat", "*.cmd", "*.txt"] : ["*.sh", "*.txt"])
    }

    contentItem: Column {
        spacing: 8

        GuardedButton {
            objectName: "installEngineButton"
            visible: menu.autoJs
            width: menu.availableWidth
            height: 30
            accent: true
            text: qsTr("Install JS engine (Auto.js)")
            tip: qsTr("Install Auto.js engine on selected devices (first-time setup for JS scripts)")
            onClicked: {
                if (menu.selectedCount === 0) {
                    menu.selectTipRequested()
                    return
                }
                DeviceListViewModel.installVarelMirrorSelectDevice()
                menu.close()
            }
        }
        GuardedButton {
            objectName: "stopAllScriptsButton"
            width: menu.availableWidth
            height: 30
            text: qsTr("Stop all scripts")
            tip: qsTr("Stop all Adb scripts and Auto.js scripts on selected devices")
            onClicked: {
                DeviceListViewModel.stopAllScriptSelectDevice()
                menu.close()
            }
        }
        FluentScrollView {
            id: scroll
            width: menu.availableWidth
            // At least one row high; taller lists scroll inside the window.
            height: Math.max(32, Math.min(flow.implicitHeight,
                                          (menu.parent ? menu.parent.height : 600) * 0.6))
            contentWidth: availableWidth
            contentHeight: flow.implicitHeight
            Flow {
                id: flow
                objectName: "scriptFileFlow"
                width: scroll.availableWidth
                spacing: 6
                Repeater {
                    model: files
                    FluentFilledButton {
                        id: fileButton
                        objectName: "scriptFile_" + fileName
                        visible: menu.isScript(fileBaseName)
                        // As wide as its name (the label's own width follows the button's).
                        width: Math.min(Math.ceil(nameMetrics.width) + leftPadding + rightPadding + 2, flow.width)
                        height: 30
                        TextMetrics {
                            id: nameMetrics
                            font: fileButton.font
                            text: fileButton.text
                        }
                        accent: true
                        bold: false
                        text: fileBaseName
                        onClicked: menu.runFile(fileURL)
                    }
                }
            }
            FluentText {
                anchors.centerIn: parent
                visible: flow.implicitHeight < 1
                text: menu.autoJs ? qsTr("No JS scripts in the scripts folder") : qsTr("No scripts in the scripts folder")
                color: FluentTheme.textDisabled
            }
        }
    }
}

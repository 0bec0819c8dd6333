import QtQuick 2.15
import QtQuick.Controls 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../popup"
import "settings"
import "files"

// One phone's files: a path bar with back, up and refresh, the folder's
// entries with size, date and permissions, and pull, push (a button or files
// dropped on the list), new folder, rename and delete. Every operation is a
// job of the operations core; each file's outcome is shown beside it.
// Closing hides the window and stops what still runs.
FluentFramelessWindow {
    id: window
    objectName: "fileManagerWindow"

    property var mainWindow: null
    property var device: null
    readonly property alias viewModel: viewModel
    readonly property var entries: viewModel.entries
    // Where pulls go; the download folder's one for this phone until the user picks another.
    property string pullFolder: ""
    readonly property var selectedNames: selectionTick >= 0 ? viewModel.entries.selectedNames() : []
    property int selectionTick: 0
    property int anchorRow: -1

    width: 960
    height: 620
    minimumWidth: 720
    minimumHeight: 420
    visible: false
    titleBarHeight: 32
    title: device ? qsTr("Files of %1").arg(device.name && device.name !== device.serial ? device.name : device.serial)
                  : qsTr("Files")
    closeEventFilter: function () {
        window.hide()
        return true
    }

    // Shows the window for `dev` (a device view model), on its storage at first.
    function openFor(dev) {
        if (!dev)
            return
        if (device !== dev) {
            device = dev
            viewModel.serial = dev.serial
            pullFolder = viewModel.defaultPullFolder()
        }
        show()
        raise()
        requestActivate()
    }

    onVisibleChanged: {
        if (!visible) {
            viewModel.cancel()
        } else if (!device && DeviceListViewModel.selectedSerials.length > 0) {
            var d = DeviceListViewModel.getDeviceViewModelBySerial(DeviceListViewModel.selectedSerials[0])
            if (d)
                openFor(d)
            else
                viewModel.serial = DeviceListViewModel.selectedSerials[0]
            if (pullFolder.length === 0)
                pullFolder = viewModel.defaultPullFolder()
        }
    }

    // A line feed in a name shows as a mark, so a name stays on one line.
    function shownName(name) { return String(name).replace(/\n/g, "\u23ce") }
    function toastInfo(text) { if (mainWindow) mainWindow.showToastInfo(text) }
    function toastError(text) { if (mainWindow) mainWindow.showToastError(text) }
    // Refusals come back as text; an empty one means the job started.
    function report(refusal) { if (refusal && refusal.length > 0) toastError(refusal) }

    function pullSelected() { report(viewModel.pull(selectedNames, pullFolder)) }
    function pushFiles(urls) {
        var list = []
        for (var i = 0; i < urls.length; ++i)
            list.push(String(urls[i]))
        report(viewModel.push(list))
    }
    function askNewFolder() { newFolderPopup.openWith("") }
    function askRename() {
        if (selectedNames.length === 1)
            renamePopup.openWith(selectedNames[0])
    }
    function askDelete() {
        if (selectedNames.length === 0)
            return
        deletePopup.message = selectedNames.length === 1
                ? qsTr("Delete \"%1\" from the phone? This cannot be undone.").arg(shownName(selectedNames[0]))
                : qsTr("Delete %1 items from the phone? This cannot be undone.").arg(selectedNames.length)
        deletePopup.open()
    }
    function choosePullFolder() {
        var title = qsTr("Please choose a directory")
        var chosen = (typeof NativeDialog !== "undefined" && NativeDialog && NativeDialog.hasFolderPicker())
                ? NativeDialog.getExistingDirectory(title, pullFolder) : null
        if (chosen === null) {
            qtFolderDialog.choose(title, pullFolder, function (path) { window.pullFolder = path })
            return
        }
        if (chosen && chosen.length > 0)
            pullFolder = chosen
    }

    FileManagerViewModel {
        id: viewModel
        onOperationFinished: function (operation, succeeded, failed, where) {
            if (failed > 0)
                window.toastError(qsTr("%1 done, %2 failed").arg(succeeded).arg(failed))
            else if (operation === "pull")
                window.toastInfo(qsTr("Pulled to %1").arg(where))
        }
    }
    Connections {
        target: viewModel.entries
        function onSelectionChanged() { window.selectionTick++ }
        function onModelReset() { window.anchorRow = -1 }
    }

    QtFolderDialog { id: qtFolderDialog }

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

    // ---- path bar and actions
    Row {
        id: pathBar
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        height: 34
        spacing: 4

        FileToolButton {
            objectName: "fileBackButton"
            glyph: FluentIconGlyph.backGlyph
            tip: qsTr("Back")
            enabled: viewModel.canGoBack
            onClicked: viewModel.back()
        }
        FileToolButton {
            objectName: "fileUpButton"
            glyph: FluentIconGlyph.upGlyph
            tip: qsTr("Up")
            enabled: viewModel.path !== "/"
            onClicked: viewModel.up()
        }
        FileToolButton {
            objectName: "fileRefreshButton"
            glyph: FluentIconGlyph.refreshGlyph
            tip: qsTr("Refresh")
            onClicked: viewModel.refresh()
        }
        FluentTextField {
            id: pathField
            objectName: "filePathField"
            width: pathBar.width - 3 * 38 - actions.width - 4 * pathBar.spacing
            height: 32
            text: viewModel.path
            selectByMouse: true
            onAccepted: viewModel.open(text)
            Connections {
                target: viewModel
                function onPathChanged() { pathField.text = viewModel.path }
            }
        }
        Row {
            id: actions
            spacing: 4
            FileActionButton {
                objectName: "fileNewFolderButton"
                text: qsTr("New folder")
                enabled: !viewModel.busy && viewModel.error.length === 0
                onClicked: window.askNewFolder()
            }
            FileActionButton {
                objectName: "filePushButton"
                text: qsTr("Push files")
                enabled: !viewModel.busy && viewModel.error.length === 0
                onClicked: window.openFileDialog()
            }
            FileActionButton {
                objectName: "filePullButton"
                accent: true
                text: qsTr("Pull")
                enabled: !viewModel.busy && window.selectedNames.length > 0
                onClicked: window.pullSelected()
            }
            FileActionButton {
                objectName: "fileRenameButton"
                text: qsTr("Rename")
                enabled: !viewModel.busy && window.selectedNames.length === 1
                onClicked: window.askRename()
            }
            FileActionButton {
                objectName: "fileDeleteButton"
                text: qsTr("Delete")
                enabled: !viewModel.busy && window.selectedNames.length > 0
                onClicked: window.askDelete()
            }
        }
    }

    function openFileDialog() {
        if (!fileDialog.active)
            fileDialog.active = true
        if (fileDialog.status !== Loader.Ready) {
            toastError(qsTr("No file dialog here; drop the files on this window instead"))
            return
        }
        fileDialog.item.title = qsTr("Select file")
        fileDialog.item.nameFilters = [qsTr("All files (*)")]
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
        function onChosen(urls) { window.pushFiles(urls) }
    }

    // ---- the folder's entries
    FileListHeader {
        id: header
        anchors.top: pathBar.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
    }

    ListView {
        id: list
        objectName: "fileList"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: transfersPanel.top
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        clip: true
        model: viewModel.entries
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: FluentScrollBar {}
        delegate: FileEntryRow {
            width: list.width
            columns: header
            onPressedRow: function (mouse) {
                if (mouse.modifiers & Qt.ShiftModifier && window.anchorRow >= 0) {
                    viewModel.entries.selectRange(window.anchorRow, index)
                } else if (mouse.modifiers & Qt.ControlModifier) {
                    viewModel.entries.setSelected(index, !model.selected)
                    window.anchorRow = index
                } else {
                    viewModel.entries.selectOnly(index)
                    window.anchorRow = index
                }
            }
            onOpened: viewModel.openEntry(model.name)
        }

        DropArea {
            objectName: "fileDropArea"
            anchors.fill: parent
            enabled: !viewModel.busy
            onDropped: function (drop) {
                if (drop.hasUrls)
                    window.pushFiles(drop.urls)
            }
            Rectangle {
                anchors.fill: parent
                visible: parent.containsDrag
                color: "transparent"
                border.color: FluentTheme.textAccent
                border.width: 2
                radius: 4
            }
        }

        FluentText {
            objectName: "fileListState"
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, implicitWidth)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            visible: text.length > 0
            color: viewModel.error.length > 0 ? (FluentTheme.isDark ? "#ff6b6b" : "#e81123") : FluentTheme.textDisabled
            text: viewModel.loading && list.count === 0 ? qsTr("Loading…")
                  : viewModel.error.length > 0 ? viewModel.error
                  : list.count === 0 && viewModel.serial.length > 0 ? qsTr("This folder is empty") : ""
        }
    }

    // ---- the last operation's files and the status line
    FileTransfersPanel {
        id: transfersPanel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: statusBar.top
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        transfers: viewModel.transfers
        busy: viewModel.busy
        progress: viewModel.progress
        onCancelRequested: viewModel.cancel()
    }

    Rectangle {
        id: statusBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 30
        color: FluentTheme.titleBar
        Rectangle { width: parent.width; height: 1; color: FluentTheme.divider }

        FluentText {
            id: countText
            objectName: "fileCountText"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width * 0.4)
            elide: Text.ElideRight
            text: {
                var t = qsTr("%n item(s)", "", list.count)
                if (window.selectedNames.length > 0)
                    t += "  ·  " + qsTr("%n selected", "", window.selectedNames.length)
                if (viewModel.problems.length > 0)
                    t += "  ·  " + viewModel.problems[0]
                return t
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            FluentText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, statusBar.width * 0.6 - 180)
                elide: Text.ElideMiddle
                color: FluentTheme.textDisabled
                text: qsTr("Pull to: %1").arg(window.pullFolder)
            }
            FileActionButton {
                objectName: "filePullFolderButton"
                height: 24
                text: qsTr("Change…")
                onClicked: window.choosePullFolder()
            }
            FileActionButton {
                height: 24
                text: qsTr("Open")
                onClicked: if (typeof NativeDialog !== "undefined" && NativeDialog) NativeDialog.openPath(window.pullFolder)
            }
        }
    }

    // ---- questions
    InputPopup {
        id: newFolderPopup
        objectName: "fileNewFolderPopup"
        title: qsTr("New folder")
        placeholderText: qsTr("Folder name")
        onAccepted: function (text) { window.report(viewModel.makeFolder(text)) }
    }
    InputPopup {
        id: renamePopup
        objectName: "fileRenamePopup"
        property string from: ""
        title: qsTr("Rename")
        onOpened: from = window.selectedNames.length === 1 ? window.selectedNames[0] : ""
        onAccepted: function (text) { window.report(viewModel.rename(from, text)) }
    }
    ConfirmPopup {
        id: deletePopup
        objectName: "fileDeletePopup"
        title: qsTr("Delete")
        okText: qsTr("Delete")
        onConfirmed: window.report(viewModel.remove(window.selectedNames))
    }

    Shortcut { sequence: "F5"; enabled: window.active; onActivated: viewModel.refresh() }
    Shortcut { sequence: "Backspace"; enabled: window.active && !pathField.activeFocus; onActivated: viewModel.up() }
    Shortcut { sequences: [StandardKey.Delete]; enabled: window.active && !pathField.activeFocus; onActivated: window.askDelete() }
    Shortcut { sequence: "F2"; enabled: window.active; onActivated: window.askRename() }
}

import QtQuick 2.15
import VarelGroupControl 1.0

// Qt's own folder dialog, for desktops without a folder picker of their own.
// The dialog document is loaded on first use: where Qt Quick Dialogs is
// missing, only this way of choosing is lost, with a line in the log.
Item {
    id: root
    objectName: "qtFolderDialog"

    property var onChosen: null
    readonly property var dialog: loader.item

    function choose(title, startPath, chosen) {
        onChosen = chosen
        loader.active = true
        if (!loader.item) {
            console.warn("[settings] Qt Quick Dialogs missing: no folder dialog")
            return
        }
        loader.item.title = title
        if (startPath && startPath.length > 0)
            loader.item.folder = "file://" + startPath
        loader.item.open()
    }

    Loader {
        id: loader
        active: false
        source: "FolderChoiceDialog.qml"
    }
    Connections {
        target: loader.item
        function onChosen(url) {
            var path = NativeDialog.localPathOf(url.toString())
            if (path.length > 0 && root.onChosen)
                root.onChosen(path)
        }
    }
}

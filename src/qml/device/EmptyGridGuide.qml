import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// What to do when the grid has nothing to drive: with no phone at all, how to
// connect one; with phones that are all unauthorized or offline, what their
// screens ask for. It sits in the grid's free space below the tiles, or over
// the grid's bottom when the tiles leave none.
Item {
    id: guide

    // The top of the grid's free space (below the last row of tiles).
    property real freeTop: 0

    property int phones: 0
    property int unauthorized: 0
    property int offline: 0
    // "none", "waiting" or "" (some phone can be used: nothing to say)
    readonly property string mode: phones === 0 ? "none"
                                                : unauthorized + offline === phones ? "waiting" : ""

    function recount() {
        var n = DeviceListViewModel.rowCount()
        var u = 0, o = 0
        for (var i = 0; i < n; ++i) {
            var d = DeviceListViewModel.data(DeviceListViewModel.index(i, 0), DeviceListViewModel.DeviceViewModelRole)
            if (!d)
                continue
            if (d.deviceState === DeviceViewModel.Unauthorized)
                ++u
            else if (d.deviceState === DeviceViewModel.Offline || d.deviceState === DeviceViewModel.Unknown)
                ++o
        }
        phones = n
        unauthorized = u
        offline = o
    }
    Connections {
        target: DeviceListViewModel
        function onCountsChanged() { guide.recount() }
    }
    Component.onCompleted: recount()

    visible: mode !== ""

    readonly property var steps: {
        if (mode === "none")
            return [qsTr("Turn on USB debugging on the phone: Settings → About phone → tap \"Build number\" seven times, then Settings → System → Developer options → \"USB debugging\"."),
                    qsTr("Connect the phone by USB. When it asks \"Allow USB debugging?\", tick \"Always allow from this computer\" and tap Allow."),
                    qsTr("For Wi-Fi adb: with the phone on USB, press \"Scan wifi\" in the sidebar; the phone and this computer must be on the same network.")]
        var list = []
        if (unauthorized > 0)
            list.push(qsTr("Unauthorized: unlock the phone. Its screen asks \"Allow USB debugging?\" and shows this computer's key fingerprint; tick \"Always allow from this computer\" and tap Allow."))
        if (offline > 0)
            list.push(qsTr("Offline: unlock the phone and answer any prompt on its screen; if it stays offline, plug the cable in again (Wi-Fi adb: connect again through \"Scan wifi\")."))
        return list
    }

    Rectangle {
        id: card
        objectName: "emptyGridGuide"
        readonly property bool roomBelow: guide.height - guide.freeTop >= height + 24
        width: Math.min(560, guide.width - 24)
        height: column.implicitHeight + 2 * 16
        x: (guide.width - width) / 2
        y: guide.mode === "none" ? Math.max(12, (guide.height - height) / 2)
                                 : roomBelow ? guide.freeTop + 12 : guide.height - height - 12
        radius: 6
        color: FluentTheme.windowBackground
        border.width: 1
        border.color: FluentTheme.divider

        Column {
            id: column
            x: 16
            y: 16
            width: card.width - 32
            spacing: 8

            FluentText {
                objectName: "emptyGridTitle"
                width: parent.width
                wrapMode: Text.Wrap
                font.bold: true
                size: FluentTheme.textSize + 3
                text: guide.mode === "none" ? qsTr("No phone is connected") : qsTr("No phone can be used yet")
            }
            FluentText {
                objectName: "emptyGridCounts"
                visible: guide.mode === "waiting"
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("Unauthorized: %1, offline: %2").arg(guide.unauthorized).arg(guide.offline)
            }
            Repeater {
                model: guide.steps
                FluentText {
                    objectName: "emptyGridStep"
                    width: column.width
                    wrapMode: Text.Wrap
                    text: (index + 1) + ". " + modelData
                }
            }
            FluentText {
                objectName: "emptyGridGuideWhere"
                width: parent.width
                wrapMode: Text.Wrap
                color: FluentTheme.textDisabled
                text: qsTr("The whole guide: \"Real phones\" in the README's operator's guide (README.md).")
            }
        }
    }
}

import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// What an unauthorized or offline phone needs, on its tile: one line at the
// foot of the picture, and the steps in the tool tip while the tile is pointed at.
Rectangle {
    id: hint

    property var device: null
    property bool hovered: false

    readonly property int phoneState: device ? device.deviceState : DeviceViewModel.Unknown
    readonly property bool shown: device !== null
                                  && (phoneState === DeviceViewModel.Unauthorized || phoneState === DeviceViewModel.Offline)
    readonly property string line: phoneState === DeviceViewModel.Unauthorized ? qsTr("Allow USB debugging on the phone's screen")
                                   : phoneState === DeviceViewModel.Offline ? qsTr("Unlock the phone or plug it in again") : ""
    readonly property string tip: phoneState === DeviceViewModel.Unauthorized
        ? qsTr("The phone has not allowed this computer yet. Unlock it: its screen asks \"Allow USB debugging?\" and shows this computer's key fingerprint. Tick \"Always allow from this computer\" and tap Allow. No question on the screen? Plug the cable in again, or turn USB debugging off and on.")
        : phoneState === DeviceViewModel.Offline
          ? qsTr("adb sees the phone but gets no answer from it. Unlock it and answer any prompt on its screen; if it stays offline, plug the cable in again, or for Wi-Fi adb connect it again through \"Scan wifi\".")
          : ""
    readonly property alias label: label

    objectName: "tileStateHint"
    visible: shown
    height: label.implicitHeight + 8
    radius: 3
    color: "#cc000000"

    Text {
        id: label
        objectName: "tileStateLine"
        x: 4
        y: 4
        width: hint.width - 8
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
        color: "white"
        font.family: FluentTheme.fontFamily
        font.pointSize: FluentTheme.textSize - 1
        text: hint.line
    }

    FluentToolTip {
        objectName: "tileStateTip"
        visible: hint.shown && hint.hovered
        delay: 500
        text: hint.tip
    }
}

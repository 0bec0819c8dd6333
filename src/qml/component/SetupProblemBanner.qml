import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The set-up problems of this machine (no adb, an adb whose server does not
// start, no phone-side server file, the stand-in server file refused by a
// phone), one line each, over the bottom of the main window's grid until
// the operator closes them. The program attaches it to the main window.
Column {
    id: banner
    objectName: "setupProblemBanner"

    // Kinds as SetupCheck.Problem numbers them.
    function problemText(problem) {
        switch (problem.kind) {
        case 0:
            return qsTr("adb was not found, so no phone can be found. Looked in: %1. Install the adb package (Debian: apt install adb) or put adb beside the program.").arg(problem.where)
        case 1:
            return qsTr("adb (%1) could not start its server (%2). Run \"adb start-server\" in a terminal to see why; another adb server on the same port is a common cause.").arg(problem.where).arg(problem.detail)
        case 2:
            return qsTr("The phone-side server file \"scrcpy-server\" is missing, so no phone can be mirrored. Looked for: %1.").arg(problem.where)
        case 3:
            return qsTr("Phone %1 did not start the mirroring server: the server file in use is the stand-in for simulated phones. Put the real phone-side server file \"scrcpy-server\" (version %2) in %3.").arg(problem.detail).arg(SetupCheck.serverVersion).arg(problem.where)
        }
        return ""
    }

    // Above the status bar, across the grid.
    x: 12
    width: parent ? parent.width - 24 : 0
    y: parent ? parent.height - height - 36 : 0
    spacing: 4
    visible: SetupCheck.problems.length > 0
    z: 1000

    Repeater {
        model: SetupCheck.problems
        delegate: Rectangle {
            objectName: "setupProblem"
            property string message: banner.problemText(modelData)
            width: banner.width
            height: Math.max(36, messageText.implicitHeight + 16)
            radius: 4
            color: FluentTheme.isDark ? "#442726" : "#fde7e9"
            border.color: FluentTheme.isDark ? "#8a3b36" : "#e8a3a8"
            // The log says what the operator was shown, in the window's language.
            Component.onCompleted: console.info("[setup] window shows:", message)

            FluentIcon {
                id: errorIcon
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                iconCode: "\ue876"
                iconColor: FluentTheme.isDark ? "#ff99a4" : "#c42b1c"
                iconSize: 18
            }
            FluentText {
                id: messageText
                objectName: "setupProblemText"
                anchors.left: errorIcon.right
                anchors.leftMargin: 10
                anchors.right: closeButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                text: parent.message
            }
            FluentIconButton {
                id: closeButton
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                iconCode: FluentIconGlyph.glyph("chromeClose")
                iconSize: 12
                onClicked: SetupCheck.dismiss(index)
            }
        }
    }
}

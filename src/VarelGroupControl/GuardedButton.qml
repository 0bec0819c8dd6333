import QtQuick 2.15
import UIBase 1.0

// A filled button that can be switched off with a reason: while it is not
// available it is disabled and pointing at it shows why.
Item {
    id: control

    property alias text: button.text
    property alias accent: button.accent
    property alias bold: button.bold
    property alias radius: button.radius
    property alias textPixelSize: button.textPixelSize
    property alias leftPadding: button.leftPadding
    property alias rightPadding: button.rightPadding
    property alias shrinkToFit: button.shrinkToFit
    property alias button: button
    property bool available: true
    // Shown while available (optional) and while not (the reason).
    property string tip: ""
    property string unavailableTip: ""
    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: 30

    FluentFilledButton {
        id: button
        anchors.fill: parent
        enabled: control.available
        onClicked: control.clicked()
    }

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    FluentToolTip {
        visible: hover.containsMouse && text.length > 0
        text: control.available ? control.tip : control.unavailableTip
    }
}

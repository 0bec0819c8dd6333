import QtQuick 2.15
import UIBase 1.0

// A fixed-width button of the main tool bar. One that is not available yet
// is disabled and says why when pointed at; only then does the hover area
// cover it, so an available button keeps its own hover colour.
Item {
    id: control

    property alias text: button.text
    property bool available: true
    property string unavailableTip: ""
    signal clicked()

    implicitWidth: 78
    implicitHeight: 30

    FluentFilledButton {
        id: button
        anchors.fill: parent
        enabled: control.available
        bold: false
        textPixelSize: 12
        leftPadding: 2
        rightPadding: 2
        shrinkToFit: true
        onClicked: control.clicked()
    }

    MouseArea {
        id: hover
        anchors.fill: parent
        visible: !control.available
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    FluentToolTip {
        visible: hover.containsMouse && text.length > 0
        text: control.unavailableTip
    }
}

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A horizontal slider: a thin groove filled with the accent up to a round handle.
T.Slider {
    id: control

    implicitWidth: 200
    implicitHeight: 20
    padding: 0
    hoverEnabled: true

    background: Rectangle {
        x: control.leftPadding + 7
        y: (control.height - height) / 2
        width: control.availableWidth - 14
        height: 4
        radius: 2
        color: FluentTheme.sliderBackground

        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: FluentTheme.controlAccent
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: (control.height - height) / 2
        width: 14
        height: 14
        radius: 7
        color: "#d8d8d8"
        border.width: 1
        border.color: FluentTheme.sliderHandleBorder
    }
}

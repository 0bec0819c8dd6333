import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// A thin progress bar: the accent fill over a neutral track.
T.ProgressBar {
    id: control

    implicitWidth: 200
    implicitHeight: 6

    contentItem: Item {
        Rectangle {
            width: control.indeterminate ? parent.width / 3 : control.visualPosition * parent.width
            height: parent.height
            radius: 3
            color: FluentTheme.controlAccent
        }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 6
        radius: 3
        color: FluentTheme.progressBar
    }
}

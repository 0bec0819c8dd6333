import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// The base of the input and confirm popups: centred over its window on a
// transparent background, not modal, closed by Escape or a click outside.
// The popups draw their own panel of panelWidth x panelHeight.
T.Popup {
    id: popup

    property int panelWidth: 460
    property int panelHeight: 300
    property string title: ""
    property string message: ""
    property string okText: qsTr("Ok")
    property string cancelText: qsTr("Cancel")

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: Math.max(460, panelWidth)
    height: Math.max(300, panelHeight)
    padding: 0
    modal: false
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    background: Item {}
}

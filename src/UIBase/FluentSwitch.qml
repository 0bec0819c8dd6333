import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../qml/theme"

// An on/off switch: a 40 x 20 pill with a sliding knob, its text on the
// right of the pill or, with indicatorOnLeft false, on its left.
T.Switch {
    id: control

    property bool indicatorOnLeft: false

    implicitWidth: Math.max(implicitBackgroundWidth,
                            (text.length > 0 ? implicitContentWidth + spacing : 0) + 40 + leftPadding + rightPadding)
    implicitHeight: 28
    padding: 0
    spacing: 8
    hoverEnabled: true
    font.family: FluentTheme.fontFamily
    font.pointSize: FluentTheme.textSize

    indicator: Rectangle {
        objectName: "pill"
        width: 40
        height: 20
        radius: 10
        x: control.indicatorOnLeft || control.text.length === 0 ? control.leftPadding
                                                               : control.width - width - control.rightPadding
        y: (control.height - height) / 2
        color: control.checked ? (control.enabled ? FluentTheme.controlAccent : FluentTheme.controlAccentDisabled)
                               : "#ffffff"
        border.width: control.checked ? 0 : 1
        border.color: "#6f6f6f"
        opacity: control.enabled || control.checked ? 1.0 : 0.5

        Rectangle {
            objectName: "knob"
            width: 12
            height: 12
            radius: 6
            y: (parent.height - height) / 2
            x: control.checked ? parent.width - width - 4 : 4
            color: control.checked ? "#ffffff" : "#3b3b3b"
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? FluentTheme.text : FluentTheme.textDisabled
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        leftPadding: control.indicatorOnLeft ? 48 : 0
        rightPadding: control.indicatorOnLeft || control.text.length === 0 ? 0 : 40 + control.spacing
    }
}

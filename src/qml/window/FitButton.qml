import QtQuick 2.15
import UIBase 1.0

// A filled button as wide as its label needs, between minimumWidth and
// maximumWidth: the control's own implicit width does not follow its label.
FluentFilledButton {
    id: control

    property int minimumWidth: 60
    property int maximumWidth: 100000

    width: Math.min(maximumWidth, Math.max(minimumWidth, Math.ceil(probe.implicitWidth) + leftPadding + rightPadding
                                                         + (iconCode.length > 0 ? 22 : 0) + 2))

    // Laid out like the label, fallback fonts for Chinese included.
    Text {
        id: probe
        visible: false
        font: control.font
        text: control.text
    }
}

import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// A square icon button of the file manager's path bar, with its tool tip.
FluentIconButton {
    id: button
    property string glyph: ""
    property string tip: ""
    width: 34
    height: 32
    iconSize: 16
    iconCode: glyph
    FluentToolTip { visible: button.hovered && button.tip.length > 0; delay: 500; text: button.tip }
}

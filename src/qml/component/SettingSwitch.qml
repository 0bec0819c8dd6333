import QtQuick 2.15
import UIBase 1.0

// A switch bound to one key of the configuration object in both directions:
// it shows the stored value and writes every toggle back.
FluentSwitch {
    id: control

    property var target: null
    property string key: ""

    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    checked: target && key.length > 0 ? target[key] : false
    onToggled: {
        if (target && key.length > 0)
            target[key] = checked
    }
}

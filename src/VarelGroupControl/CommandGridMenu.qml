import QtQuick 2.15
import QtQuick.Controls 2.15
import UIBase 1.0

// A popup menu of accent buttons in a grid; a click closes it and reports the entry's id.
Popup {
    id: menu

    // [{ text, id, enabled (default true), tip }]
    property var commands: []
    property int columns: 4
    signal commandTriggered(string commandId)

    width: 440
    padding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 6
        color: FluentTheme.menuBackground
        border.width: 1
        border.color: FluentTheme.divider
    }

    contentItem: Grid {
        id: grid
        columns: menu.columns
        spacing: 8
        Repeater {
            model: menu.commands
            GuardedButton {
                objectName: "command_" + modelData.id
                accent: true
                height: 30
                width: (menu.width - 16 - (menu.columns - 1) * 8) / menu.columns
                text: modelData.text
                available: modelData.enabled !== false
                unavailableTip: modelData.tip ? modelData.tip : ""
                onClicked: {
                    menu.close()
                    menu.commandTriggered(modelData.id)
                }
            }
        }
    }
}

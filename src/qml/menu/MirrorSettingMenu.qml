import QtQuick 2.15
import QtQuick.Controls 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../component"

// Rotation, direct control and the two window sizes.
Popup {
    id: menu

    property var config: null
    property var grid: null
    signal manageSingleWindowRequested()
    signal rotateSingleWindowRequested()

    width: 180
    padding: 6
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        radius: 6
        color: FluentTheme.menuBackground
        border.width: 1
        border.color: FluentTheme.divider
    }

    readonly property bool rotateGroupEnabled: config ? (!config.followSingleRotate || config.multiSingleWindow) : true
    onRotateGroupEnabledChanged: if (rotateGroupEnabled && grid && config) grid.verticalScreen = config.groupWindowVerticalScreen

    contentItem: Column {
        spacing: 4
        GuardedButton {
            objectName: "manageSingleWindowButton"
            width: parent.width
            text: qsTr("Manage single window")
            onClicked: {
                menu.close()
                menu.manageSingleWindowRequested()
            }
        }
        GuardedButton {
            objectName: "rotateSingleWindowButton"
            width: parent.width
            text: qsTr("Rotate single window")
            onClicked: menu.rotateSingleWindowRequested()
        }
        GuardedButton {
            objectName: "rotateGroupButton"
            width: parent.width
            text: qsTr("Rotate group window")
            available: menu.rotateGroupEnabled
            onClicked: {
                if (!menu.grid || !menu.config)
                    return
                menu.grid.verticalScreen = !menu.grid.verticalScreen
                menu.config.groupWindowVerticalScreen = menu.grid.verticalScreen
            }
        }
        FluentCheckBox {
            text: qsTr("Follow single rotate")
            enabled: menu.config ? !menu.config.multiSingleWindow : false
            checked: menu.config ? (menu.config.multiSingleWindow ? false : menu.config.followSingleRotate) : false
            onClicked: if (menu.config) menu.config.followSingleRotate = checked
        }
        FluentCheckBox {
            objectName: "directControlBox"
            text: qsTr("Direct control")
            checked: menu.config ? menu.config.clientDirectControl : true
            onClicked: if (menu.config) menu.config.clientDirectControl = checked
        }
        FluentText { text: qsTr("Single window size:") }
        FluentSlider {
            id: singleSlider
            width: parent.width
            from: 60; to: 135; stepSize: 0.5
            Binding on value { value: menu.config ? menu.config.singleWindowScaleRatio * 100 : 114; when: !singleSlider.pressed }
            onMoved: if (menu.config) menu.config.singleWindowScaleRatio = value / 100
            FluentToolTip {
                visible: singleSlider.hovered || singleSlider.pressed
                text: Math.round(800 * singleSlider.value / 100)
            }
        }
        FluentText { text: qsTr("Group window size:") }
        FluentSlider {
            id: groupSlider
            objectName: "groupSizeSlider"
            width: parent.width
            from: 26; to: 180; stepSize: 0.5
            Binding on value { value: menu.config ? menu.config.groupWindowScaleRatio * 100 : 60; when: !groupSlider.pressed }
            onMoved: if (menu.config) menu.config.groupWindowScaleRatio = value / 100
            FluentToolTip {
                visible: groupSlider.hovered || groupSlider.pressed
                text: menu.grid ? Math.round(menu.grid.cellHeight) : ""
            }
        }
    }

    function stepGroupSize(plus) {
        var v = Math.max(groupSlider.from, Math.min(groupSlider.to, groupSlider.value + (plus ? 1 : -1) * groupSlider.stepSize))
        if (config)
            config.groupWindowScaleRatio = v / 100
    }
    function stepSingleSize(plus) {
        var v = Math.max(singleSlider.from, Math.min(singleSlider.to, singleSlider.value + (plus ? 1 : -1) * singleSlider.stepSize))
        if (config)
            config.singleWindowScaleRatio = v / 100
    }
}

import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0

// The search field with its results and the connection-type row, shared by
// both forms of the group panel. A chosen result is reported as deviceChosen.
Column {
    id: bar

    property bool expanded: true
    readonly property alias searchField: field
    signal deviceChosen(var device)

    spacing: 6
    visible: expanded
    height: expanded ? implicitHeight : 0

    Item {
        width: bar.width
        height: 30
        FluentTextField {
            id: field
            objectName: "groupSearchField"
            anchors.fill: parent
            placeholderText: qsTr("Search")
            rightPadding: 28
            onTextChanged: {
                DeviceListViewModel.setSearchKey(text)
                if (text.length > 0)
                    results.open()
                else
                    results.close()
            }
        }
        Rectangle {
            objectName: "groupSearchClear"
            visible: field.text.length > 0
            width: 18
            height: 18
            radius: 9
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            color: clearHover.containsMouse ? "#ff6666" : "#ff0000"
            FluentText { anchors.centerIn: parent; color: "white"; text: "×" }
            MouseArea {
                id: clearHover
                anchors.fill: parent
                hoverEnabled: true
                onClicked: field.text = ""
            }
        }
        Popup {
            id: results
            objectName: "groupSearchResults"
            y: parent.height + 2
            width: parent.width
            padding: 2
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
            readonly property real room: bar.Window.window ? bar.Window.window.height - field.mapToItem(null, 0, 0).y - 40 : 400
            height: Math.max(32, Math.min(resultList.contentHeight, room)) + 4
            background: Rectangle { radius: 4; color: FluentTheme.menuBackground; border.width: 1; border.color: FluentTheme.divider }
            contentItem: ListView {
                id: resultList
                clip: true
                model: DeviceListViewModel.searchProxy()
                delegate: Rectangle {
                    width: resultList.width
                    height: 32
                    color: resultHover.containsMouse ? FluentTheme.listViewHovered : "transparent"
                    Row {
                        anchors.fill: parent
                        FluentText { width: 50; height: 32; leftPadding: 6; verticalAlignment: Text.AlignVCenter; text: model.deviceViewModel ? model.deviceViewModel.number : "" }
                        FluentText {
                            width: parent.width - 50
                            height: 32
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideLeft
                            text: model.deviceViewModel ? model.deviceViewModel.name : ""
                        }
                    }
                    MouseArea {
                        id: resultHover
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            var d = model.deviceViewModel
                            field.text = ""
                            bar.deviceChosen(d)
                        }
                    }
                }
            }
        }
    }

    Row {
        objectName: "showTypeRow"
        spacing: 6
        height: 26
        FluentText { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Show type:") }
        Repeater {
            id: types
            model: [
                { text: QT_TR_NOOP("All"), type: "" },
                { text: QT_TR_NOOP("USB"), type: "usb" },
                { text: QT_TR_NOOP("Wireless"), type: "wifi" }
            ]
            FluentCheckBox {
                objectName: "showType_" + (modelData.type || "all")
                anchors.verticalCenter: parent.verticalCenter
                indicatorSize: 16
                text: qsTr(modelData.text)
                checked: modelData.type === ""
                onClicked: bar.setConnectType(modelData.type)
            }
        }
    }

    property string connectType: ""
    function setConnectType(type) {
        connectType = type
        DeviceListViewModel.setFilterConnectType(type)
        // Exclusive: a box clicked while ticked stays ticked.
        for (var i = 0; i < types.count; ++i) {
            var box = types.itemAt(i)
            if (box)
                box.checked = types.model[i].type === type
        }
    }
}

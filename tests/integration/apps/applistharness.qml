import QtQuick 2.15

// Test harness: a phone's app list as rows of icon and name.
Rectangle {
    width: 360
    height: 40 * apps.length + 16
    color: "white"
    Column {
        x: 8
        y: 8
        spacing: 8
        Repeater {
            model: apps
            Row {
                spacing: 8
                Image {
                    objectName: "icon_" + modelData.packageName
                    width: 32
                    height: 32
                    source: appManager.appIconDataUrl(serial, modelData.packageName)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.displayName + "  (" + modelData.packageName + ", " + modelData.versionName + ")"
                }
            }
        }
    }
}

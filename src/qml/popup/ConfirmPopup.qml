import QtQuick 2.15
import UIBase 1.0

// A question with a confirming and a cancelling button.
FluentPopup {
    id: popup

    signal confirmed()
    signal cancelled()

    panelWidth: Math.max(380, titleText.implicitWidth + 64, messageText.implicitWidth + 48)
    panelHeight: 170

    FluentPanel {
        anchors.centerIn: parent
        width: popup.panelWidth
        height: popup.panelHeight
        normalColor: FluentTheme.windowBackground
        shadow: true
        margins: 16

        FluentText {
            id: titleText
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            height: 28
            font.bold: true
            text: popup.title
        }

        FluentText {
            id: messageText
            objectName: "messageText"
            anchors.top: titleText.bottom
            anchors.topMargin: 12
            anchors.horizontalCenter: parent.horizontalCenter
            text: popup.message
        }

        Row {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            FluentFilledButton {
                objectName: "okButton"
                width: Math.max(110, implicitWidth)
                accent: true
                text: popup.okText
                onClicked: {
                    popup.close()
                    popup.confirmed()
                }
            }
            FluentFilledButton {
                objectName: "cancelButton"
                width: Math.max(110, implicitWidth)
                text: popup.cancelText
                onClicked: {
                    popup.close()
                    popup.cancelled()
                }
            }
        }
    }
}

import QtQuick 2.15
import UIBase 1.0

// A one-line input with Ok and Cancel. It only reports the text; its owner
// decides what Ok does. The field is emptied after either button.
FluentPopup {
    id: popup

    property alias text: field.text
    property alias validator: field.validator
    property alias placeholderText: field.placeholderText
    signal accepted(string text)

    panelWidth: Math.max(360, titleText.implicitWidth + 64)
    panelHeight: 170

    function openWith(initialText) {
        field.text = initialText === undefined ? "" : String(initialText)
        open()
        field.forceActiveFocus()
        field.selectAll()
    }

    function accept() {
        if (!okButton.enabled)
            return
        var value = field.text
        field.text = ""
        close()
        accepted(value)
    }

    function cancel() {
        field.text = ""
        close()
    }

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

        FluentTextField {
            id: field
            objectName: "inputField"
            anchors.top: titleText.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            onAccepted: popup.accept()
        }

        Row {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            FluentFilledButton {
                id: okButton
                objectName: "okButton"
                width: Math.max(110, implicitWidth)
                accent: true
                enabled: field.text.length > 0 && field.acceptableInput
                text: popup.okText
                onClicked: popup.accept()
            }
            FluentFilledButton {
                objectName: "cancelButton"
                width: Math.max(110, implicitWidth)
                text: popup.cancelText
                onClicked: popup.cancel()
            }
        }
    }
}

import QtQuick 2.15
import UIBase 1.0

// The phone-parameters popup: a new resolution and density for the selected
// phones, or their own defaults back. It only reports the choice; the main
// window applies it to the selected devices.
FluentPopup {
    id: popup

    property int selectedCount: 0
    // width or 0, height or 0, restore defaults, dpi or 0
    signal resolutionChosen(int width, int height, bool originalResolution, int dpi)

    readonly property int minValue: 1
    readonly property int maxValue: 99999

    function fieldValue(field) {
        var n = parseInt(field.text, 10)
        return isNaN(n) ? 0 : n
    }
    function fieldValid(field) {
        var n = fieldValue(field)
        return field.text.length > 0 && n >= minValue && n <= maxValue
    }
    function stepDpi(delta) {
        var next = Math.max(minValue, Math.min(maxValue, fieldValue(dpiField) + delta))
        dpiField.text = String(next)
    }

    readonly property bool sizeFilled: widthField.text.length > 0 || heightField.text.length > 0
    readonly property bool canApply: (sizeFilled || dpiField.text.length > 0)
                                     && (!sizeFilled || (fieldValid(widthField) && fieldValid(heightField)))
                                     && (dpiField.text.length === 0 || fieldValid(dpiField))

    panelWidth: Math.max(420, titleText.implicitWidth + 64, buttonRow.implicitWidth + 48)
    panelHeight: 240

    onAboutToShow: {
        widthField.text = ""
        heightField.text = ""
        dpiField.text = ""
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
            text: qsTr("Phone parameters (%1 selected)").arg(popup.selectedCount)
            font.bold: true
            height: 28
        }

        Column {
            anchors.top: titleText.bottom
            anchors.topMargin: 12
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            Row {
                spacing: 8
                FluentText { width: 90; height: 28; text: qsTr("Resolution") }
                FluentTextField {
                    id: widthField
                    objectName: "widthField"
                    width: 100
                    placeholderText: qsTr("Width")
                    validator: IntValidator { bottom: popup.minValue; top: popup.maxValue }
                }
                FluentText { height: 28; text: "×" }
                FluentTextField {
                    id: heightField
                    objectName: "heightField"
                    width: 100
                    placeholderText: qsTr("Height")
                    validator: IntValidator { bottom: popup.minValue; top: popup.maxValue }
                }
            }
            Row {
                spacing: 8
                FluentText { width: 90; height: 28; text: qsTr("DPI") }
                FluentButton {
                    width: 28
                    height: 28
                    leftPadding: 0
                    rightPadding: 0
                    text: "−"
                    onClicked: popup.stepDpi(-1)
                }
                FluentTextField {
                    id: dpiField
                    objectName: "dpiField"
                    width: 124
                    placeholderText: qsTr("Enter value")
                    validator: IntValidator { bottom: popup.minValue; top: popup.maxValue }
                }
                FluentButton {
                    width: 28
                    height: 28
                    leftPadding: 0
                    rightPadding: 0
                    text: "+"
                    onClicked: popup.stepDpi(1)
                }
            }
        }

        Row {
            id: buttonRow
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            FluentFilledButton {
                objectName: "applyButton"
                width: Math.max(150, implicitWidth)
                accent: true
                enabled: popup.canApply
                text: qsTr("Apply changes")
                onClicked: {
                    popup.resolutionChosen(popup.fieldValue(widthField), popup.fieldValue(heightField),
                                           false, popup.fieldValue(dpiField))
                    popup.close()
                }
            }
            FluentFilledButton {
                objectName: "restoreButton"
                width: Math.max(150, implicitWidth)
                text: qsTr("Restore phone defaults")
                onClicked: {
                    popup.resolutionChosen(0, 0, true, 0)
                    popup.close()
                }
            }
        }
    }
}

import QtQuick 2.15
import UIBase 1.0

// "Phones worked on at once": a whole number from 1 to 64. Only a number in
// range is taken; anything else goes back to the value in force when the
// field is left.
FluentTextField {
    id: field

    property int value: 1
    readonly property int minimum: 1
    readonly property int maximum: 64
    signal edited(int value)

    objectName: "phonesAtOnceField"
    width: 48
    horizontalAlignment: Text.AlignHCenter
    validator: IntValidator { bottom: field.minimum; top: field.maximum }
    text: String(value)
    onTextEdited: {
        if (text.length > 0 && acceptableInput)
            field.edited(parseInt(text, 10))
    }
    onEditingFinished: text = String(value)
    onValueChanged: if (!activeFocus) text = String(value)
}

import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../../component"
import ".."

// Fleet health: how often each phone's vitals are read, the alert
// thresholds, whether a critically hot phone stops mirroring until it cools,
// and the recovery ladder for phones that stay stuck.
SettingSection {
    id: section
    objectName: "fleetSection"

    property var configViewModel: null

    // A whole-number field bound to one key, taking only values in range.
    component NumberField: FluentTextField {
        id: field
        property string key: ""
        property int minValue: 0
        property int maxValue: 999
        objectName: "fleetField_" + key
        anchors.verticalCenter: parent.verticalCenter
        width: 64
        validator: IntValidator { bottom: field.minValue; top: field.maxValue }
        text: section.configViewModel ? String(section.configViewModel[key]) : ""
        onTextEdited: {
            if (section.configViewModel && text.length > 0 && acceptableInput)
                section.configViewModel[key] = parseInt(text, 10)
        }
    }
    component UnitText: FluentText {
        anchors.verticalCenter: parent.verticalCenter
    }

    title: qsTr("Fleet health")

    SettingRow {
        label: qsTr("Read battery, heat and storage every")
        hint: qsTr("A few phones at a time, with cheap shell commands")
        NumberField { key: "fleetVitalsIntervalS"; minValue: 10; maxValue: 3600 }
        UnitText { text: qsTr("s") }
    }
    SettingRow {
        label: qsTr("Battery temperature warning / critical")
        NumberField { key: "fleetTempWarnC"; minValue: 20; maxValue: 90 }
        UnitText { text: "/" }
        NumberField { key: "fleetTempCriticalC"; minValue: 20; maxValue: 90 }
        UnitText { text: qsTr("°C") }
    }
    SettingRow {
        label: qsTr("Battery low when not charging, at or under")
        NumberField { key: "fleetLowBatteryPct"; minValue: 1; maxValue: 99 }
        UnitText { text: "%" }
    }
    SettingRow {
        label: qsTr("Storage nearly full under")
        NumberField { key: "fleetMinFreeMb"; minValue: 10; maxValue: 100000 }
        UnitText { text: qsTr("MB free") }
    }
    SettingRow {
        label: qsTr("Battery wear: held at 100 % on a charger for over")
        NumberField { key: "fleetFullHoldHours"; minValue: 1; maxValue: 720 }
        UnitText { text: qsTr("h") }
    }
    SettingRow {
        label: qsTr("Stop mirroring a critically hot phone until it cools")
        SettingSwitch { target: section.configViewModel; key: "fleetStopHotMirror" }
    }
    SettingRow {
        label: qsTr("Recover a stuck phone after")
        hint: qsTr("Offline, unauthorized or failing to mirror: reconnect first, then (if allowed) reboot, then mark it as needing attention")
        NumberField { key: "fleetStuckMinutes"; minValue: 1; maxValue: 600 }
        UnitText { text: qsTr("min") }
    }
    SettingRow {
        label: qsTr("Recovery may reboot a phone")
        hint: qsTr("Only a phone that answers but keeps failing to mirror")
        SettingSwitch { target: section.configViewModel; key: "fleetAllowReboot" }
    }
    SettingRow {
        label: qsTr("Recovery steps across the farm per minute, at most")
        NumberField { key: "fleetStepsPerMinute"; minValue: 1; maxValue: 600 }
    }
}

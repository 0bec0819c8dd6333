import QtQuick 2.15
import QtTest 1.2
import UIBase 1.0

// The phone-parameters popup: when "Apply changes" may be pressed, what each
// button reports, and the fields emptied on every opening.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        id: testCase
        name: "SetResolutionPopup"
        when: windowShown

        property var popup: null

        function openPopup() {
            var component = Qt.createComponent("qrc:/qml/popup/SetResolutionPopup.qml")
            compare(component.status, Component.Ready, component.errorString())
            popup = createTemporaryObject(component, root, { selectedCount: 3 })
            popup.open()
            tryCompare(popup, "opened", true)
            return popup
        }

        function field(name) {
            var item = findChild(popup.contentItem, name)
            verify(item !== null, name)
            return item
        }

        function test_applyRules_data() {
            return [
                { tag: "nothing filled", w: "", h: "", dpi: "", canApply: false },
                { tag: "size only", w: "720", h: "1280", dpi: "", canApply: true, emitted: [720, 1280, false, 0] },
                { tag: "dpi only", w: "", h: "", dpi: "320", canApply: true, emitted: [0, 0, false, 320] },
                { tag: "width without height", w: "720", h: "", dpi: "", canApply: false },
                { tag: "height without width", w: "", h: "1280", dpi: "320", canApply: false },
                { tag: "zero width", w: "0", h: "1280", dpi: "", canApply: false },
                { tag: "all filled", w: "1080", h: "2400", dpi: "480", canApply: true, emitted: [1080, 2400, false, 480] }
            ]
        }

        function test_applyRules(data) {
            openPopup()
            var spy = createTemporaryObject(spyComponent, testCase, { target: popup, signalName: "resolutionChosen" })
            field("widthField").text = data.w
            field("heightField").text = data.h
            field("dpiField").text = data.dpi
            var apply = field("applyButton")
            compare(apply.enabled, data.canApply)
            if (!data.canApply)
                return
            apply.clicked()
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], data.emitted[0])
            compare(spy.signalArguments[0][1], data.emitted[1])
            compare(spy.signalArguments[0][2], data.emitted[2])
            compare(spy.signalArguments[0][3], data.emitted[3])
            tryCompare(popup, "visible", false)
        }

        function test_restoreDefaults() {
            openPopup()
            var spy = createTemporaryObject(spyComponent, testCase, { target: popup, signalName: "resolutionChosen" })
            field("restoreButton").clicked()
            compare(spy.count, 1)
            compare(spy.signalArguments[0][2], true)
            compare(spy.signalArguments[0][0], 0)
            compare(spy.signalArguments[0][3], 0)
        }

        function test_fieldsEmptiedOnOpen() {
            openPopup()
            field("widthField").text = "720"
            field("dpiField").text = "99999"
            popup.stepDpi(1)
            compare(field("dpiField").text, "99999")
            popup.close()
            tryCompare(popup, "visible", false)
            popup.open()
            tryCompare(popup, "opened", true)
            compare(field("widthField").text, "")
            compare(field("dpiField").text, "")
            popup.stepDpi(-1)
            compare(field("dpiField").text, "1")
            verify(popup.width >= 460 && popup.height >= 300)
        }

        Component {
            id: spyComponent
            SignalSpy {}
        }
    }
}

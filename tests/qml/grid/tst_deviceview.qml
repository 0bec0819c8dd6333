import QtQuick 2.15
import QtTest 1.15
import VarelGroupControl 1.0
import "qrc:/qml/device"

// The device surface without a phone: state view, dropped files and the
// pointer mapping through its rotation.
TestCase {
    name: "DeviceView"
    width: 400
    height: 400
    when: windowShown

    Component {
        id: fakeController
        QtObject {
            property var pushed: []
            property var mouse: []
            function pushFiles(files) { pushed = pushed.concat([files]) }
            function mouseEvent(size, type, point, button, buttons, modifiers) { mouse = mouse.concat([{ type: type, point: point }]) }
            function home() {}
            function back() {}
        }
    }
    Component {
        id: fakeDevice
        QtObject {
            property string serial: "127.0.0.1:5555"
            property int deviceState: DeviceViewModel.Connected
            property int connectType: DeviceViewModel.USB
            property bool hostControl: false
            property var deviceRendererViewModel: null
            property var singleWindowRendererViewModel: null
            property var deviceControllerViewModel: null
        }
    }
    Component {
        id: surfaceComponent
        DeviceView { width: 200; height: 400 }
    }

    function stateText(view) {
        var stack = [view]
        while (stack.length) {
            var item = stack.pop()
            if (item.objectName === "stateView")
                return item.children[1].text
            for (var i = 0; i < item.children.length; ++i)
                stack.push(item.children[i])
        }
        return ""
    }

    function test_state_data() {
        return [
            { tag: "offline", state: DeviceViewModel.Offline, text: "Offline" },
            { tag: "unauthorized", state: DeviceViewModel.Unauthorized, text: "Unauthorized" },
            { tag: "connected", state: DeviceViewModel.Connected, text: "Connected" },
            { tag: "starting", state: DeviceViewModel.Starting, text: "Starting" },
            { tag: "unknown", state: DeviceViewModel.Unknown, text: "Unknown" },
            { tag: "out of range", state: 42, text: "Unknown" }
        ]
    }
    function test_state(data) {
        var device = createTemporaryObject(fakeDevice, null, { deviceState: data.state })
        var view = createTemporaryObject(surfaceComponent, this, { deviceViewModel: device })
        compare(stateText(view), data.text)
        verify(!view.rendererVisible)
    }
    function test_state_without_device() {
        var view = createTemporaryObject(surfaceComponent, this)
        compare(stateText(view), "Unknown")
    }

    function test_drop_data() {
        return [
            { tag: "local path", urls: ["file:///tmp/a%20b.txt"], files: ["/tmp/a b.txt"] },
            { tag: "windows drive", urls: ["file:///C:/data/x.apk"], files: ["C:/data/x.apk"] },
            { tag: "two files", urls: ["file:///tmp/1.png", "file:///tmp/2.png"], files: ["/tmp/1.png", "/tmp/2.png"] },
            { tag: "no urls", urls: [], files: null }
        ]
    }
    function test_drop(data) {
        var controller = createTemporaryObject(fakeController, null)
        var device = createTemporaryObject(fakeDevice, null, { deviceControllerViewModel: controller })
        var view = createTemporaryObject(surfaceComponent, this, { deviceViewModel: device })
        compare(view.pushDroppedUrls(data.urls), data.files ? data.files.length : 0)
        compare(controller.pushed, data.files ? [data.files] : [])
    }
    function test_drop_without_device() {
        var view = createTemporaryObject(surfaceComponent, this)
        compare(view.pushDroppedUrls(["file:///tmp/x"]), 0)
    }

    function test_detach_waits() {
        var device = createTemporaryObject(fakeDevice, null)
        var view = createTemporaryObject(surfaceComponent, this, { deviceViewModel: device })
        compare(view.attachedDevice, device)
        view.deviceViewModel = null
        compare(view.attachedDevice, device)
        view.deviceViewModel = device
        wait(80)
        compare(view.attachedDevice, device)
        view.deviceViewModel = null
        tryCompare(view, "attachedDevice", null, 500)
    }

    function test_mapped_rotation() {
        var view = createTemporaryObject(surfaceComponent, this)
        view.surfaceRotation = 90
        var p = view.mapped(50, 100)
        compare([p.x, p.y], [50, 300])
        view.surfaceRotation = 0
        p = view.mapped(50, 100)
        compare([p.x, p.y], [50, 100])
    }
}

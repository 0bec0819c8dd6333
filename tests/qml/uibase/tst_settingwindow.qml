import QtQuick 2.15
import QtTest 1.2
import UIBase 1.0
import VarelGroupControl 1.0
import TestSupport 1.0

// The settings window over a prepared store: what a fresh or stale store
// shows, the rules between controls, the theme and folder choices, and the
// debounced mirror restart after quality changes.
TestCase {
    id: testCase
    name: "SettingWindow"
    when: windowShown

    property var window: null

    function openWindow(stored) {
        TestStore.clear()
        for (var key in stored)
            TestStore.setValue("VarelConfig/" + key, stored[key])
        var component = Qt.createComponent("qrc:/qml/window/SettingWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null)
        return window
    }

    function child(name) {
        var item = findChild(window.contentItem, name)
        verify(item !== null, name)
        return item
    }

    function cleanup() {
        if (window) {
            window.destroy()
            window = null
        }
        FluentTheme.setThemeStyle(FluentTheme.Dark)
        wait(0)
    }

    function test_freshStoreShows_data() {
        return [
            { tag: "single resolution", combo: "singleWindowResolutionRatioCombo", text: "原画" },
            { tag: "single fluency", combo: "singleWindowFpsCombo", text: "High" },
            { tag: "group resolution", combo: "groupWindowResolutionRatioCombo", text: "Medium" },
            { tag: "group fluency", combo: "groupWindowFpsCombo", text: "Medium" },
            { tag: "group definition", combo: "groupWindowBitRateCombo", text: "Low" },
            { tag: "screenshot quality", combo: "screenshotQualityCombo", text: "100" }
        ]
    }

    function test_freshStoreShows(data) {
        openWindow({})
        compare(window.width, 560)
        compare(window.height, 720)
        compare(window.visible, false)
        compare(child(data.combo).displayText, data.text)
        compare(FluentTheme.isDark, true)
    }

    function test_storedValueOutsideListShowsNoRow() {
        openWindow({ groupWindowResolutionRatio: 333 })
        compare(child("groupWindowResolutionRatioCombo").currentIndex, -1)
        compare(window.configViewModel.groupWindowResolutionRatio, 333)
    }

    function test_choosingARowStoresItsValue() {
        openWindow({})
        window.show()
        var combo = child("groupWindowFpsCombo")
        combo.currentIndex = 0
        combo.activated(0)
        compare(window.configViewModel.groupWindowFps, 25)
        tryVerify(function () { return String(TestStore.value("VarelConfig/groupWindowFps")) === "25" }, 3000)
    }

    function test_adbServerAddressRules() {
        openWindow({ adbServerIpAddr: "" })
        var field = child("adbServerIpAddrField")
        var toggle = child("adbServerIpAddrEnableSwitch")
        compare(field.text, "")
        compare(toggle.enabled, false)
        field.text = "10.1.2"
        compare(field.acceptableInput, false)
        compare(toggle.enabled, false)
        field.text = "10.1.2.3"
        compare(toggle.enabled, true)
        window.configViewModel.adbServerIpAddrEnable = true
        compare(field.enabled, false)
        compare(toggle.checked, true)
    }

    function test_screenshotQualityFollowsAdbScreenshot() {
        openWindow({ adbScreenshot: true })
        var combo = child("screenshotQualityCombo")
        compare(combo.enabled, false)
        window.configViewModel.adbScreenshot = false
        compare(combo.enabled, true)
    }

    function test_storedLightThemeIsAppliedAtCreation() {
        openWindow({ darkTheme: false })
        compare(FluentTheme.isDark, false)
        var toggle = child("darkThemeSwitch")
        compare(toggle.checked, false)
        toggle.toggle()
        toggle.toggled()
        compare(window.configViewModel.darkTheme, true)
        compare(FluentTheme.isDark, true)
    }

    function test_screenshotFolderChoice_data() {
        return [
            { tag: "cancelled", answer: "", expected: "/keep/this" },
            { tag: "chosen", answer: "/new/folder", expected: "/new/folder" }
        ]
    }

    function test_screenshotFolderChoice(data) {
        openWindow({ screenshotPath: "/keep/this" })
        var asked = null
        window.folderPicker = function (title, start) {
            asked = start
            return data.answer
        }
        window.chooseScreenshotFolder()
        compare(asked, "/keep/this")
        compare(window.configViewModel.screenshotPath, data.expected)
    }

    function test_closeOnlyHides() {
        openWindow({})
        window.show()
        tryCompare(window, "visible", true)
        window.close()
        compare(window.visible, false)
        verify(window.configViewModel !== null)
    }

    function test_mirrorRestartIsDebounced_data() {
        return [
            { tag: "quality burst restarts once", changes: { groupWindowFps: 5, groupWindowResolutionRatio: 480, singleWindowFps: 30, closeReverse: true }, restarts: 1 },
            { tag: "screen-off restarts", changes: { autoScreenOff: true }, restarts: 1 },
            { tag: "bit rate restarts nothing", changes: { groupWindowBitRate: 800000, singleWindowBitRate: 8000000 }, restarts: 0 }
        ]
    }

    function test_mirrorRestartIsDebounced(data) {
        openWindow({})
        var restarts = 0
        window.mirrorRestartScheduler.restartAction = function () { ++restarts }
        window.show()
        tryCompare(window, "visible", true)
        for (var key in data.changes)
            window.configViewModel[key] = data.changes[key]
        compare(restarts, 0)
        // A loaded machine fires the timer late, never early: wait for it, then a
        // while longer, so that a second restart would show.
        if (data.restarts > 0)
            tryVerify(function () { return restarts >= data.restarts }, 10000)
        wait(1000)
        compare(restarts, data.restarts)
    }

    function test_hiddenWindowRestartsNothing() {
        openWindow({})
        var restarts = 0
        window.mirrorRestartScheduler.restartAction = function () { ++restarts }
        window.configViewModel.groupWindowFps = 5
        wait(1000)
        compare(restarts, 0)
    }
}

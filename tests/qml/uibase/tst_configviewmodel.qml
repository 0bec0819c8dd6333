import QtQuick 2.15
import QtTest 1.2
import VarelGroupControl 1.0
import TestSupport 1.0

// The "VarelConfig" catalogue as the store holds it: defaults on a fresh
// store, the start-up fix-ups and fallbacks for stale or out-of-range stored
// values, and changes written back under their own keys.
TestCase {
    id: testCase
    name: "ConfigViewModel"

    property var config: null

    function createConfig() {
        config = Qt.createQmlObject("import VarelGroupControl 1.0; ConfigViewModel {}", testCase)
        verify(config !== null)
        return config
    }

    function init() {
        TestStore.clear()
    }

    function cleanup() {
        if (config) {
            config.destroy()
            config = null
        }
        wait(0)
    }

    function test_freshStoreDefaults_data() {
        return [
            { tag: "singleWindowScaleRatio", value: 1.14 },
            { tag: "groupWindowScaleRatio", value: 0.6 },
            { tag: "groupWindowVerticalScreen", value: true },
            { tag: "followSingleRotate", value: false },
            { tag: "singleWindowAboveMainWindow", value: false },
            { tag: "singleWindowFrameless", value: false },
            { tag: "singleWindowAlwaysOnTop", value: false },
            { tag: "mouseFrameSelect", value: true },
            { tag: "multiSingleWindow", value: true },
            { tag: "multiGroupListEnabled", value: false },
            { tag: "singleSelectMode", value: true },
            { tag: "switchGroupClearSelect", value: true },
            { tag: "showHistoryDevices", value: true },
            { tag: "resetLastWindowRect", value: true },
            { tag: "groupSortByName", value: false },
            { tag: "darkTheme", value: true },
            { tag: "clientDirectControl", value: true },
            { tag: "menuScale", value: 100 },
            { tag: "windowScale", value: 100 },
            { tag: "sidebarWidth", value: 326 },
            { tag: "singleWindowResolutionRatio", value: 0 },
            { tag: "groupWindowResolutionRatio", value: 720 },
            { tag: "singleWindowFps", value: 60 },
            { tag: "groupWindowFps", value: 15 },
            { tag: "singleWindowBitRate", value: 4000000 },
            { tag: "groupWindowBitRate", value: 2000000 },
            { tag: "singleWindowPlayAudio", value: true },
            { tag: "autoMirror", value: true },
            { tag: "autoScreenOff", value: false },
            { tag: "closeReverse", value: false },
            { tag: "autoSyncClipboard", value: true },
            { tag: "delayControl", value: false },
            { tag: "delayControlRangeBegin", value: 0 },
            { tag: "delayControlRangeEnd", value: 300 },
            { tag: "singleWindowAutoHostControl", value: false },
            { tag: "adbKeyboard", value: false },
            { tag: "enterAsSend", value: false },
            { tag: "textDistributeMode", value: 0 },
            { tag: "textDistributeSeparator", value: "\n" },
            { tag: "textDistributeDeviceScope", value: 0 },
            { tag: "textDistributePartIndex", value: -1 },
            { tag: "adbServerIpAddrEnable", value: false },
            { tag: "adbServerIpAddr", value: "192.168.1.2" },
            { tag: "useSystemProxy", value: false },
            { tag: "scanWifiOnStart", value: false },
            { tag: "pushFilePath", value: "/sdcard/Download/" },
            { tag: "pushRandomMediaFileName", value: true },
            { tag: "screenshotQuality", value: 100 },
            { tag: "adbScreenshot", value: false },
            { tag: "legacyMigratedV3", value: true },
            { tag: "legacyMigratedV4", value: true },
            { tag: "bitrateV5Migrated", value: true },
            { tag: "legacyPathsMigrated", value: true }
        ]
    }

    function test_freshStoreDefaults(data) {
        createConfig()
        compare(config[data.tag], data.value)
    }

    // Whatever a fresh start puts into the store is the default the backend
    // also assumes.
    function test_freshStoreWritesOnlyDefaults() {
        createConfig()
        config.destroy()
        config = null
        wait(0)
        var rows = test_freshStoreDefaults_data()
        for (var i = 0; i < rows.length; ++i) {
            var key = "VarelConfig/" + rows[i].tag
            if (TestStore.contains(key))
                compare(String(TestStore.value(key)), String(rows[i].value), rows[i].tag)
        }
    }

    // Every stored property of the object is a key of the backend's settings
    // table, of the same kind, with the table's default on a fresh store.
    function test_defaultsAreTheTables() {
        createConfig()
        var defaults = ConfigTable.defaults
        var own = ["objectName", "category", "fileName"]
        // Fix-ups fill these two from the program's folders at start.
        var filledAtStart = ["localDataPath", "screenshotPath"]
        var checked = 0
        for (var name in config) {
            if (typeof config[name] === "function" || own.indexOf(name) >= 0)
                continue
            verify(defaults.hasOwnProperty(name), name + " has no entry in the settings table")
            compare(typeof config[name], typeof defaults[name], name)
            if (filledAtStart.indexOf(name) < 0)
                compare(config[name], defaults[name], name)
            ++checked
        }
        compare(checked, 71)
    }

    function test_freshStorePaths() {
        createConfig()
        compare(config.localDataPath, NativeDialog.localDataPath().replace(/\\/g, "/"))
        verify(config.localDataPath.indexOf("VarelMirror") >= 0)
        compare(config.screenshotPath, NativeDialog.screenshotPath().replace(/\\/g, "/"))
        verify(config.screenshotPath.length > 0)
    }

    // stored: key/value pairs put into the group before the object exists;
    // expected: property values right after creation.
    function test_storedValues_data() {
        return [
            { tag: "v3 fix-up of zero and legacy values",
              stored: { legacyMigratedV3: false, singleWindowFps: 0, groupWindowFps: 0, delayControlRangeEnd: 0,
                        adbServerIpAddr: "127.0.0.1", singleWindowBitRate: 2000000 },
              expected: { legacyMigratedV3: true, singleWindowFps: 60, groupWindowFps: 15, delayControlRangeEnd: 300,
                          adbServerIpAddr: "192.168.1.2", singleWindowBitRate: 4000000 } },
            { tag: "v3 fix-up leaves good values",
              stored: { legacyMigratedV3: false, singleWindowFps: 30, groupWindowFps: 5, delayControlRangeEnd: 120,
                        adbServerIpAddr: "10.0.0.7", singleWindowBitRate: 8000000 },
              expected: { singleWindowFps: 30, groupWindowFps: 5, delayControlRangeEnd: 120,
                          adbServerIpAddr: "10.0.0.7", singleWindowBitRate: 8000000 } },
            { tag: "no v3 fix-up once migrated",
              stored: { singleWindowFps: 0, delayControlRangeEnd: 0, adbServerIpAddr: "127.0.0.1" },
              expected: { singleWindowFps: 0, delayControlRangeEnd: 0, adbServerIpAddr: "127.0.0.1" } },
            { tag: "v5 bit rate reset",
              stored: { bitrateV5Migrated: false, groupWindowBitRate: 800000 },
              expected: { bitrateV5Migrated: true, groupWindowBitRate: 2000000 } },
            { tag: "v4 original group resolution becomes medium",
              stored: { legacyMigratedV4: false, groupWindowResolutionRatio: 0 },
              expected: { legacyMigratedV4: true, groupWindowResolutionRatio: 720 } },
            { tag: "v4 after v3 in the same start",
              stored: { legacyMigratedV3: false, legacyMigratedV4: false, groupWindowResolutionRatio: 0 },
              expected: { legacyMigratedV3: true, legacyMigratedV4: true, groupWindowResolutionRatio: 720 } },
            { tag: "v4 keeps a chosen group resolution",
              stored: { legacyMigratedV4: false, groupWindowResolutionRatio: 480 },
              expected: { groupWindowResolutionRatio: 480 } },
            { tag: "group resolution 0 stays without the v4 flag",
              stored: { groupWindowResolutionRatio: 0 },
              expected: { groupWindowResolutionRatio: 0 } },
            { tag: "user data path with backslashes",
              stored: { localDataPath: "C:\\Users\\me\\AppData\\Roaming\\VarelMirror" },
              expected: { localDataPath: "C:/Users/me/AppData/Roaming/VarelMirror" } },
            { tag: "user data path of an older layout is replaced",
              stored: { localDataPath: "/tmp/SomethingElse" },
              expected: { localDataPath: "@nativeLocalDataPath" } },
            { tag: "screenshot path with backslashes",
              stored: { screenshotPath: "D:\\shots\\phones" },
              expected: { screenshotPath: "D:/shots/phones" } },
            { tag: "scales of zero or less fall back",
              stored: { menuScale: 0, windowScale: -20, sidebarWidth: 99 },
              expected: { menuScale: 0, "effectiveMenuScale()": 100, "effectiveWindowScale()": 100, "effectiveSidebarWidth()": 326 } },
            { tag: "scales in range are kept",
              stored: { menuScale: 150, windowScale: 80, sidebarWidth: 100 },
              expected: { "effectiveMenuScale()": 150, "effectiveWindowScale()": 80, "effectiveSidebarWidth()": 100 } },
            { tag: "combo value outside the list stays in force",
              stored: { groupWindowResolutionRatio: 333, screenshotQuality: 95 },
              expected: { groupWindowResolutionRatio: 333, screenshotQuality: 95 } },
            { tag: "stored true of a hidden key",
              stored: { adbKeyboard: true, enterAsSend: true },
              expected: { adbKeyboard: true, enterAsSend: true } },
            { tag: "emptied texts stay empty",
              stored: { adbServerIpAddr: "", pushFilePath: "", textDistributeSeparator: "" },
              expected: { adbServerIpAddr: "", pushFilePath: "", textDistributeSeparator: "" } },
            { tag: "text distribution mode stored as true is paragraphs",
              stored: { textDistributeMode: true },
              expected: { textDistributeMode: 1 } },
            { tag: "text distribution mode true as the store file holds it",
              stored: { textDistributeMode: "true" },
              expected: { textDistributeMode: 1 } },
            { tag: "text distribution mode false as the store file holds it",
              stored: { textDistributeMode: "false" },
              expected: { textDistributeMode: 0 } },
            { tag: "text distribution mode numbered",
              stored: { textDistributeMode: 2 },
              expected: { textDistributeMode: 2 } },
            { tag: "reals and texts come back typed",
              stored: { singleWindowScaleRatio: 0.875, textDistributeSeparator: ",", pushFilePath: "/sdcard/Movies/" },
              expected: { singleWindowScaleRatio: 0.875, textDistributeSeparator: ",", pushFilePath: "/sdcard/Movies/" } }
        ]
    }

    function test_storedValues(data) {
        for (var key in data.stored)
            TestStore.setValue("VarelConfig/" + key, data.stored[key])
        createConfig()
        for (var name in data.expected) {
            var expected = data.expected[name]
            if (expected === "@nativeLocalDataPath")
                expected = NativeDialog.localDataPath().replace(/\\/g, "/")
            var actual = name.endsWith("()") ? config[name.slice(0, -2)]() : config[name]
            compare(actual, expected, name)
        }
        // Fix-ups are written back, so the next start sees the flags set.
        if (data.expected.legacyMigratedV3 === true)
            tryVerify(function () { return String(TestStore.value("VarelConfig/legacyMigratedV3")) === "true" })
    }

    function test_changeIsWrittenBack_data() {
        return [
            { tag: "bool", key: "autoMirror", value: false },
            { tag: "int", key: "groupWindowFps", value: 25 },
            { tag: "real", key: "groupWindowScaleRatio", value: 1.25 },
            { tag: "string", key: "pushFilePath", value: "/sdcard/DCIM/" },
            { tag: "theme", key: "darkTheme", value: false },
            { tag: "delay end", key: "delayControlRangeEnd", value: 800 }
        ]
    }

    function test_changeIsWrittenBack(data) {
        createConfig()
        var spy = Qt.createQmlObject("import QtTest 1.2; SignalSpy {}", testCase)
        spy.target = config
        spy.signalName = data.key + "Changed"
        config[data.key] = data.value
        compare(spy.count, 1)
        tryVerify(function () { return TestStore.contains("VarelConfig/" + data.key) }, 3000)
        compare(String(TestStore.value("VarelConfig/" + data.key)), String(data.value))
        spy.destroy()

        // A second object, as at the next start, reads the new value.
        config.destroy()
        config = null
        wait(0)
        createConfig()
        compare(config[data.key], data.value)
    }
}

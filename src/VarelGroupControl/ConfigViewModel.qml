import QtQuick 2.15
import Qt.labs.settings 1.1
import VarelGroupControl 1.0

// The "VarelConfig" group of the settings store as one persistent object.
// Every property is stored under the key of its own name; an absent key keeps
// the default below. The backend reads the same keys with the same defaults,
// so a default changed here must change there too.
Settings {
    id: config
    category: "VarelConfig"

    // Display and layout
    property real singleWindowScaleRatio: 1.14
    property real groupWindowScaleRatio: 0.6
    property bool groupWindowVerticalScreen: true
    property bool followSingleRotate: false
    property bool singleWindowAboveMainWindow: false
    property bool singleWindowFrameless: false
    property bool singleWindowAlwaysOnTop: false
    property bool mouseFrameSelect: true
    property bool multiSingleWindow: true
    property bool multiGroupListEnabled: false
    property bool singleSelectMode: true
    property bool switchGroupClearSelect: true
    property bool showHistoryDevices: true
    property bool resetLastWindowRect: true
    property bool groupSortByName: false
    property bool darkTheme: true
    property bool clientDirectControl: true
    property int menuScale: 100
    property int windowScale: 100
    property int sidebarWidth: 326

    // Picture quality, read when a stream starts
    property int singleWindowResolutionRatio: 0
    property int groupWindowResolutionRatio: 720
    property int singleWindowFps: 60
    property int groupWindowFps: 15
    property int singleWindowBitRate: 4000000
    property int groupWindowBitRate: 2000000
    property bool singleWindowPlayAudio: true

    // Mirroring and group control
    property bool autoMirror: true
    property bool autoScreenOff: false
    property bool closeReverse: false
    property bool autoSyncClipboard: true
    property bool delayControl: false
    property int delayControlRangeBegin: 0
    property int delayControlRangeEnd: 300
    property bool singleWindowAutoHostControl: false
    property bool adbKeyboard: false
    property bool enterAsSend: false

    // Text distribution
    // 0 single line, 1 paragraph, 2 numbered; older stores hold true/false.
    property int textDistributeMode: 0
    property string textDistributeSeparator: "\n"
    property int textDistributeDeviceScope: 0
    property int textDistributePartIndex: -1

    // ADB, network and paths
    property bool adbServerIpAddrEnable: false
    property string adbServerIpAddr: "192.168.1.2"
    property bool useSystemProxy: false
    property bool scanWifiOnStart: false
    property string pushFilePath: "/sdcard/Download/"
    property bool pushRandomMediaFileName: true
    property string screenshotPath: ""
    property int screenshotQuality: 100
    property bool adbScreenshot: false
    property string localDataPath: ""

    // One-time fix-ups: each runs only when the store holds false for it.
    property bool legacyMigratedV3: true
    property bool legacyMigratedV4: true
    property bool bitrateV5Migrated: true
    property bool legacyPathsMigrated: true

    // Helpers are functions, not properties: every property of this object
    // is a stored key.

    // Allowed values, for the controls and for callers that clamp.
    function singleWindowScaleRange() { return { min: 0.60, max: 1.35, step: 0.005 } }
    function groupWindowScaleRange() { return { min: 0.26, max: 1.80, step: 0.005 } }
    function screenshotQualities() { return [30, 40, 50, 60, 70, 80, 100] }

    function clampSingleWindowScaleRatio(value) {
        var range = singleWindowScaleRange()
        return Math.max(range.min, Math.min(range.max, value))
    }
    function clampGroupWindowScaleRatio(value) {
        var range = groupWindowScaleRange()
        return Math.max(range.min, Math.min(range.max, value))
    }

    // The layout values as the backend applies them: out-of-range stored
    // values fall back to the defaults.
    function effectiveMenuScale() { return menuScale <= 0 ? 100 : menuScale }
    function effectiveWindowScale() { return windowScale <= 0 ? 100 : windowScale }
    function effectiveSidebarWidth() { return sidebarWidth < 100 ? 326 : sidebarWidth }

    function nativeDialogValue(name) {
        if (typeof NativeDialog === "undefined" || !NativeDialog)
            return ""
        var value = NativeDialog[name]()
        return value ? String(value) : ""
    }

    // The store loader skips empty texts, which would bring a default back
    // over a field the user emptied; read those keys again.
    function restoreEmptyTexts() {
        var absent = "\u0001absent"
        var keys = ["adbServerIpAddr", "pushFilePath", "textDistributeSeparator"]
        for (var i = 0; i < keys.length; ++i) {
            var stored = value(keys[i], absent)
            if (stored !== absent && (stored === null || String(stored).length === 0))
                config[keys[i]] = ""
        }
    }

    // The mode was once stored as a bool: true meant paragraphs.
    function readLegacyTextDistributeMode() {
        var stored = value("textDistributeMode", textDistributeMode)
        if (stored === true || stored === "true")
            textDistributeMode = 1
        else if (stored === false || stored === "false")
            textDistributeMode = 0
    }

    // A user-data path without the program's folder name is from an older
    // layout and is replaced.
    function runStartupFixups() {
        if (localDataPath.length === 0 || localDataPath.indexOf("VarelMirror") < 0) {
            var dataPath = nativeDialogValue("localDataPath")
            if (dataPath.length > 0)
                localDataPath = dataPath
        }
        if (screenshotPath.length === 0)
            screenshotPath = nativeDialogValue("screenshotPath")
        localDataPath = localDataPath.replace(/\\/g, "/")
        screenshotPath = screenshotPath.replace(/\\/g, "/")
        if (!legacyPathsMigrated)
            legacyPathsMigrated = true

        if (!legacyMigratedV3) {
            if (singleWindowFps === 0)
                singleWindowFps = 60
            if (groupWindowFps === 0)
                groupWindowFps = 15
            if (delayControlRangeEnd === 0)
                delayControlRangeEnd = 300
            if (adbServerIpAddr === "127.0.0.1")
                adbServerIpAddr = "192.168.1.2"
            if (singleWindowBitRate === 2000000)
                singleWindowBitRate = 4000000
            legacyMigratedV3 = true
        }
        if (!bitrateV5Migrated) {
            groupWindowBitRate = 2000000
            bitrateV5Migrated = true
        }
        if (!legacyMigratedV4) {
            if (legacyMigratedV3 && groupWindowResolutionRatio === 0)
                groupWindowResolutionRatio = 720
            legacyMigratedV4 = true
        }
    }

    // Stored values are loaded before this runs.
    Component.onCompleted: {
        restoreEmptyTexts()
        readLegacyTextDistributeMode()
        runStartupFixups()
    }
}

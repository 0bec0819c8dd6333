import QtQuick 2.15
import Qt.labs.settings 1.1
import VarelGroupControl 1.0

// The "VarelConfig" group of the settings store as one persistent object.
// Every property is stored under the key of its own name; an absent key keeps
// its default, which comes from the settings table the backend reads too
// (ConfigTable, src/core/configtable.cpp).
Settings {
    id: config
    category: "VarelConfig"

    // Display and layout
    property real singleWindowScaleRatio: ConfigTable.defaults.singleWindowScaleRatio
    property real groupWindowScaleRatio: ConfigTable.defaults.groupWindowScaleRatio
    property bool groupWindowVerticalScreen: ConfigTable.defaults.groupWindowVerticalScreen
    property bool followSingleRotate: ConfigTable.defaults.followSingleRotate
    property bool singleWindowAboveMainWindow: ConfigTable.defaults.singleWindowAboveMainWindow
    property bool singleWindowFrameless: ConfigTable.defaults.singleWindowFrameless
    property bool singleWindowAlwaysOnTop: ConfigTable.defaults.singleWindowAlwaysOnTop
    property bool mouseFrameSelect: ConfigTable.defaults.mouseFrameSelect
    property bool multiSingleWindow: ConfigTable.defaults.multiSingleWindow
    property bool multiGroupListEnabled: ConfigTable.defaults.multiGroupListEnabled
    property bool singleSelectMode: ConfigTable.defaults.singleSelectMode
    property bool switchGroupClearSelect: ConfigTable.defaults.switchGroupClearSelect
    property bool showHistoryDevices: ConfigTable.defaults.showHistoryDevices
    property bool resetLastWindowRect: ConfigTable.defaults.resetLastWindowRect
    property bool groupSortByName: ConfigTable.defaults.groupSortByName
    property bool darkTheme: ConfigTable.defaults.darkTheme
    property bool clientDirectControl: ConfigTable.defaults.clientDirectControl
    property int menuScale: ConfigTable.defaults.menuScale
    property int windowScale: ConfigTable.defaults.windowScale
    property int sidebarWidth: ConfigTable.defaults.sidebarWidth

    // Picture quality, read when a stream starts
    property int singleWindowResolutionRatio: ConfigTable.defaults.singleWindowResolutionRatio
    property int groupWindowResolutionRatio: ConfigTable.defaults.groupWindowResolutionRatio
    property int singleWindowFps: ConfigTable.defaults.singleWindowFps
    property int groupWindowFps: ConfigTable.defaults.groupWindowFps
    property int singleWindowBitRate: ConfigTable.defaults.singleWindowBitRate
    property int groupWindowBitRate: ConfigTable.defaults.groupWindowBitRate
    property bool singleWindowPlayAudio: ConfigTable.defaults.singleWindowPlayAudio

    // Mirroring and group control
    property bool autoMirror: ConfigTable.defaults.autoMirror
    property bool autoScreenOff: ConfigTable.defaults.autoScreenOff
    property bool closeReverse: ConfigTable.defaults.closeReverse
    property bool autoSyncClipboard: ConfigTable.defaults.autoSyncClipboard
    property bool delayControl: ConfigTable.defaults.delayControl
    property int delayControlRangeBegin: ConfigTable.defaults.delayControlRangeBegin
    property int delayControlRangeEnd: ConfigTable.defaults.delayControlRangeEnd
    property bool singleWindowAutoHostControl: ConfigTable.defaults.singleWindowAutoHostControl
    property bool adbKeyboard: ConfigTable.defaults.adbKeyboard
    property bool enterAsSend: ConfigTable.defaults.enterAsSend

    // Text distribution
    // 0 single line, 1 paragraph, 2 numbered; older stores hold true/false.
    property int textDistributeMode: ConfigTable.defaults.textDistributeMode
    property string textDistributeSeparator: ConfigTable.defaults.textDistributeSeparator
    property int textDistributeDeviceScope: ConfigTable.defaults.textDistributeDeviceScope
    property int textDistributePartIndex: ConfigTable.defaults.textDistributePartIndex

    // ADB, network and paths
    property bool adbServerIpAddrEnable: ConfigTable.defaults.adbServerIpAddrEnable
    property string adbServerIpAddr: ConfigTable.defaults.adbServerIpAddr
    property bool useSystemProxy: ConfigTable.defaults.useSystemProxy
    property bool scanWifiOnStart: ConfigTable.defaults.scanWifiOnStart
    property string pushFilePath: ConfigTable.defaults.pushFilePath
    property bool pushRandomMediaFileName: ConfigTable.defaults.pushRandomMediaFileName
    property string screenshotPath: ConfigTable.defaults.screenshotPath
    property int screenshotQuality: ConfigTable.defaults.screenshotQuality
    property bool adbScreenshot: ConfigTable.defaults.adbScreenshot
    property string localDataPath: ConfigTable.defaults.localDataPath

    // One-time fix-ups: each runs only when the store holds false for it.
    property bool legacyMigratedV3: ConfigTable.defaults.legacyMigratedV3
    property bool legacyMigratedV4: ConfigTable.defaults.legacyMigratedV4
    property bool bitrateV5Migrated: ConfigTable.defaults.bitrateV5Migrated
    property bool legacyPathsMigrated: ConfigTable.defaults.legacyPathsMigrated
    property int phonesAtOnce: ConfigTable.defaults.phonesAtOnce
    property int logRingLines: ConfigTable.defaults.logRingLines
    property bool collectBugReport: ConfigTable.defaults.collectBugReport
    property string logFolder: ConfigTable.defaults.logFolder

    // Fleet health: vitals, alerts and the recovery ladder
    property int fleetVitalsIntervalS: ConfigTable.defaults.fleetVitalsIntervalS
    property int fleetTempWarnC: ConfigTable.defaults.fleetTempWarnC
    property int fleetTempCriticalC: ConfigTable.defaults.fleetTempCriticalC
    property int fleetLowBatteryPct: ConfigTable.defaults.fleetLowBatteryPct
    property int fleetMinFreeMb: ConfigTable.defaults.fleetMinFreeMb
    property int fleetFullHoldHours: ConfigTable.defaults.fleetFullHoldHours
    property bool fleetStopHotMirror: ConfigTable.defaults.fleetStopHotMirror
    property int fleetStuckMinutes: ConfigTable.defaults.fleetStuckMinutes
    property bool fleetAllowReboot: ConfigTable.defaults.fleetAllowReboot
    property int fleetStepsPerMinute: ConfigTable.defaults.fleetStepsPerMinute

    // Screen recordings: an empty path means the videos folder's own folder.
    property string recordPath: ConfigTable.defaults.recordPath
    property string recordFileFormat: ConfigTable.defaults.recordFileFormat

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
    function effectiveMenuScale() { return menuScale <= 0 ? ConfigTable.defaults.menuScale : menuScale }
    function effectiveWindowScale() { return windowScale <= 0 ? ConfigTable.defaults.windowScale : windowScale }
    function effectiveSidebarWidth() { return sidebarWidth < 100 ? ConfigTable.defaults.sidebarWidth : sidebarWidth }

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

        // Stale values of older versions go back to today's defaults.
        var defaults = ConfigTable.defaults
        if (!legacyMigratedV3) {
            if (singleWindowFps === 0)
                singleWindowFps = defaults.singleWindowFps
            if (groupWindowFps === 0)
                groupWindowFps = defaults.groupWindowFps
            if (delayControlRangeEnd === 0)
                delayControlRangeEnd = defaults.delayControlRangeEnd
            if (adbServerIpAddr === "127.0.0.1")
                adbServerIpAddr = defaults.adbServerIpAddr
            if (singleWindowBitRate === 2000000)
                singleWindowBitRate = defaults.singleWindowBitRate
            legacyMigratedV3 = true
        }
        if (!bitrateV5Migrated) {
            groupWindowBitRate = defaults.groupWindowBitRate
            bitrateV5Migrated = true
        }
        if (!legacyMigratedV4) {
            if (legacyMigratedV3 && groupWindowResolutionRatio === 0)
                groupWindowResolutionRatio = defaults.groupWindowResolutionRatio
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

import QtQuick 2.15
import QtQuick.Window 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../component"
import "settings"

// The settings window: every user preference of the configuration object,
// in five sections. It owns the configuration object the other documents
// reach as settingWindow.configViewModel, and closing it only hides it.
FluentFramelessWindow {
    id: settingWindow

    property ConfigViewModel configViewModel: ConfigViewModel {}
    readonly property alias mirrorRestartScheduler: restartScheduler
    property bool languageChosen: false

    readonly property var singleResolutionModel: [
        { text: QT_TR_NOOP("原画"), value: 0 },
        { text: QT_TR_NOOP("High"), value: 1080 },
        { text: QT_TR_NOOP("Medium"), value: 720 },
        { text: QT_TR_NOOP("Low"), value: 480 }
    ]
    readonly property var groupResolutionModel: [
        { text: QT_TR_NOOP("原画"), value: 0 },
        { text: QT_TR_NOOP("High"), value: 1080 },
        { text: QT_TR_NOOP("Medium"), value: 720 },
        { text: QT_TR_NOOP("Low"), value: 480 },
        { text: QT_TR_NOOP("Lowest"), value: 320 }
    ]
    readonly property var singleFpsModel: [
        { text: QT_TR_NOOP("Highest"), value: 180 },
        { text: QT_TR_NOOP("High"), value: 60 },
        { text: QT_TR_NOOP("Medium"), value: 30 },
        { text: QT_TR_NOOP("Low"), value: 20 }
    ]
    readonly property var groupFpsModel: [
        { text: QT_TR_NOOP("High"), value: 25 },
        { text: QT_TR_NOOP("Medium"), value: 15 },
        { text: QT_TR_NOOP("Low"), value: 5 },
        { text: QT_TR_NOOP("Lowest"), value: 1 }
    ]
    readonly property var singleBitRateModel: [
        { text: QT_TR_NOOP("High"), value: 20000000 },
        { text: QT_TR_NOOP("Medium"), value: 8000000 },
        { text: QT_TR_NOOP("Low"), value: 4000000 }
    ]
    readonly property var groupBitRateModel: [
        { text: QT_TR_NOOP("High"), value: 20000000 },
        { text: QT_TR_NOOP("Medium"), value: 4000000 },
        { text: QT_TR_NOOP("Low"), value: 2000000 },
        { text: QT_TR_NOOP("Lowest"), value: 800000 }
    ]
    readonly property var screenshotQualityModel: configViewModel.screenshotQualities().map(function (q) {
        return { text: String(q), value: q }
    })

    // The row holding a value, or -1: a stored value outside the list shows no row.
    function indexOfValue(model, value) {
        for (var i = 0; i < model.length; ++i) {
            if (model[i].value === value)
                return i
        }
        return -1
    }

    function languageModel() {
        if (typeof LanguageManage === "undefined" || !LanguageManage)
            return []
        return LanguageManage.getSupportLanguages().map(function (code) {
            return { text: LanguageManage.getLanguageName(code), value: code }
        })
    }

    function applyTheme() {
        FluentTheme.setThemeStyle(configViewModel.darkTheme ? FluentTheme.Dark : FluentTheme.Light)
    }

    // Opens a folder with the desktop's default handler.
    function openFolder(path) {
        if (!path || path.length === 0)
            return
        if (typeof NativeDialog !== "undefined" && NativeDialog)
            NativeDialog.openPath(path)
        else
            Qt.openUrlExternally((Qt.platform.os === "windows" ? "file:///" : "file://") + path)
    }

    // The desktop's folder dialog; an empty answer means cancelled, null that
    // the desktop has none (no portal), and Qt's own dialog is shown instead.
    property var folderPicker: function (title, startPath) {
        if (typeof NativeDialog === "undefined" || !NativeDialog)
            return ""
        if (!NativeDialog.hasFolderPicker())
            return null
        return NativeDialog.getExistingDirectory(title, startPath)
    }

    function chooseScreenshotFolder() {
        var title = qsTr("Please choose a directory")
        var chosen = folderPicker(title, configViewModel.screenshotPath)
        if (chosen === null) {
            qtFolderDialog.choose(title, configViewModel.screenshotPath, function (path) {
                configViewModel.screenshotPath = path
            })
            return
        }
        // Cancelled: the path stays as it was.
        if (chosen && chosen.length > 0)
            configViewModel.screenshotPath = chosen
    }

    // A folder chosen from `startPath`, handed to `onChosen`; a cancel changes nothing.
    function chooseFolder(startPath, onChosen) {
        var title = qsTr("Please choose a directory")
        var chosen = folderPicker(title, startPath)
        if (chosen === null) {
            qtFolderDialog.choose(title, startPath, onChosen)
            return
        }
        if (chosen && chosen.length > 0)
            onChosen(chosen)
    }

    QtFolderDialog { id: qtFolderDialog }

    width: 560
    height: 720
    visible: false
    enableResize: false
    resizeFixedWidth: 560
    resizeFixedHeight: 720
    titleBarHeight: 32
    title: qsTr("Settings")
    closeEventFilter: function () {
        settingWindow.hide()
        return true
    }

    Component.onCompleted: applyTheme()

    MirrorRestartScheduler {
        id: restartScheduler
        configViewModel: settingWindow.configViewModel
        // Only the user's changes restart mirroring, not start-up fix-ups.
        enabled: settingWindow.visible
    }

    FluentTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: settingWindow.titleBarHeight
        title: qsTr("Settings")
        dragWindow: settingWindow
        enableDoubleClickedShowMax: false
        onCloseClicked: settingWindow.hide()
    }

    FluentScrollView {
        id: scrollView
        objectName: "settingScrollView"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: availableWidth

        Column {
            id: sections
            x: 14
            width: scrollView.availableWidth - 28
            spacing: 10
            topPadding: 6
            bottomPadding: 16

            SettingSection {
                width: parent.width
                title: qsTr("Mirror")

                SettingRow {
                    label: qsTr("Single window resolution ratio")
                    FluentComboBox {
                        objectName: "singleWindowResolutionRatioCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        model: settingWindow.singleResolutionModel
                        textRole: "text"
                        translateText: true
                        translateContext: "SettingWindow"
                        currentIndex: settingWindow.indexOfValue(model, settingWindow.configViewModel.singleWindowResolutionRatio)
                        onActivated: settingWindow.configViewModel.singleWindowResolutionRatio = model[index].value
                    }
                }
                SettingRow {
                    label: qsTr("Single window fluency")
                    FluentComboBox {
                        objectName: "singleWindowFpsCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        model: settingWindow.singleFpsModel
                        textRole: "text"
                        translateText: true
                        translateContext: "SettingWindow"
                        currentIndex: settingWindow.indexOfValue(model, settingWindow.configViewModel.singleWindowFps)
                        onActivated: settingWindow.configViewModel.singleWindowFps = model[index].value
                    }
                }
                SettingRow {
                    // Present but hidden: the single-window bit rate is kept as stored.
                    visible: false
                    label: qsTr("Single window definition")
                    FluentComboBox {
                        objectName: "singleWindowBitRateCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        model: settingWindow.singleBitRateModel
                        textRole: "text"
                        translateText: true
                        translateContext: "SettingWindow"
                        currentIndex: settingWindow.indexOfValue(model, settingWindow.configViewModel.singleWindowBitRate)
                        onActivated: settingWindow.configViewModel.singleWindowBitRate = model[index].value
                    }
                }
                SettingRow {
                    label: qsTr("Group window resolution ratio")
                    FluentComboBox {
                        objectName: "groupWindowResolutionRatioCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        model: settingWindow.groupResolutionModel
                        textRole: "text"
                        translateText: true
                        translateContext: "SettingWindow"
                        currentIndex: settingWindow.indexOfValue(model, settingWindow.configViewModel.groupWindowResolutionRatio)
                        onActivated: settingWindow.configViewModel.groupWindowResolutionRatio = model[index].value
                    }
                }
                SettingRow {
                    label: qsTr("Group window fluency")
                    FluentComboBox {
                        objectName: "groupWindowFpsCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        model: settingWindow.groupFpsModel
                        textRole: "text"
                        translateText: true
                        translateContext: "SettingWindow"
                        currentIndex: settingWindow.indexOfValue(model, settingWindow.configViewModel.groupWindowFps)
                        onActivated: settingWindow.configViewModel.groupWindowFps = model[index].value
                    }
                }
                SettingRow {
                    label: qsTr("Group window definition")
                    FluentComboBox {
                        objectName: "groupWindowBitRateCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        model: settingWindow.groupBitRateModel
                        textRole: "text"
                        translateText: true
                        translateContext: "SettingWindow"
                        currentIndex: settingWindow.indexOfValue(model, settingWindow.configViewModel.groupWindowBitRate)
                        onActivated: settingWindow.configViewModel.groupWindowBitRate = model[index].value
                    }
                }
                SettingRow {
                    // Phones whose tiles are out of view stream thumbnails.
                    label: qsTr("Lower the quality of phones out of view")
                    SettingSwitch {
                        objectName: "lowerQualityOutOfViewSwitch"
                        target: MirrorStreams
                        key: "lowerQualityOutOfView"
                    }
                }
                SettingRow {
                    label: qsTr("Auto turn off the screen")
                    SettingSwitch { target: settingWindow.configViewModel; key: "autoScreenOff" }
                }
                SettingRow {
                    label: qsTr("Auto mirror")
                    SettingSwitch { target: settingWindow.configViewModel; key: "autoMirror" }
                }
                SettingRow {
                    label: qsTr("Close reverse")
                    SettingSwitch { target: settingWindow.configViewModel; key: "closeReverse" }
                }
                SettingRow {
                    label: qsTr("Set adb server addr")
                    FluentTextField {
                        id: adbServerField
                        objectName: "adbServerIpAddrField"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 130
                        placeholderText: "192.168.1.2"
                        enabled: !settingWindow.configViewModel.adbServerIpAddrEnable
                        validator: RegularExpressionValidator {
                            regularExpression: /^((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){3}(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)$/
                        }
                        text: settingWindow.configViewModel.adbServerIpAddr
                        // A half-typed address is not stored; an emptied field is.
                        onTextEdited: {
                            if (acceptableInput || text.length === 0)
                                settingWindow.configViewModel.adbServerIpAddr = text
                        }
                    }
                    SettingSwitch {
                        objectName: "adbServerIpAddrEnableSwitch"
                        target: settingWindow.configViewModel
                        key: "adbServerIpAddrEnable"
                        // Never on for an address other than the one shown.
                        enabled: checked || (adbServerField.text.length > 0 && adbServerField.acceptableInput)
                    }
                }
                SettingRow {
                    label: qsTr("Auto scan wifi")
                    hint: qsTr("Automatically show and scan wifi on app startup")
                    SettingSwitch { target: settingWindow.configViewModel; key: "scanWifiOnStart" }
                }
            }

            AdbServersSection { width: parent.width }
            AutomationSection { width: parent.width }
            FleetSection { width: parent.width; configViewModel: settingWindow.configViewModel }

            SettingSection {
                width: parent.width
                title: qsTr("Control")

                SettingRow {
                    label: qsTr("Random delay")
                    hint: qsTr("Random delay of mouse events on controlled devices during batch control")
                    FluentTextField {
                        objectName: "delayBeginField"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 64
                        placeholderText: qsTr("begin")
                        enabled: settingWindow.configViewModel.delayControl
                        validator: IntValidator { bottom: 0; top: 999999 }
                        text: String(settingWindow.configViewModel.delayControlRangeBegin)
                        onTextEdited: {
                            if (text.length > 0 && acceptableInput)
                                settingWindow.configViewModel.delayControlRangeBegin = parseInt(text, 10)
                        }
                    }
                    FluentText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "-"
                    }
                    FluentTextField {
                        objectName: "delayEndField"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 64
                        placeholderText: qsTr("end")
                        enabled: settingWindow.configViewModel.delayControl
                        validator: IntValidator { bottom: 0; top: 999999 }
                        text: String(settingWindow.configViewModel.delayControlRangeEnd)
                        onTextEdited: {
                            if (text.length > 0 && acceptableInput)
                                settingWindow.configViewModel.delayControlRangeEnd = parseInt(text, 10)
                        }
                    }
                    FluentText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("ms")
                    }
                    SettingSwitch { target: settingWindow.configViewModel; key: "delayControl" }
                }
                SettingRow {
                    label: qsTr("Automatically synchronize device clipboard to computer")
                    SettingSwitch { target: settingWindow.configViewModel; key: "autoSyncClipboard" }
                }
                SettingRow {
                    label: qsTr("Single window auto host control")
                    SettingSwitch { target: settingWindow.configViewModel; key: "singleWindowAutoHostControl" }
                }
            }

            SettingSection {
                width: parent.width
                title: qsTr("Network")

                SettingRow {
                    label: qsTr("Use system proxy")
                    SettingSwitch { target: settingWindow.configViewModel; key: "useSystemProxy" }
                }
            }

            SettingSection {
                width: parent.width
                title: qsTr("Habit")

                SettingRow {
                    label: qsTr("Language")
                    note: settingWindow.languageChosen ? qsTr("(Effective immediately)") : ""
                    FluentComboBox {
                        id: languageCombo
                        objectName: "languageCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        model: settingWindow.languageModel()
                        textRole: "text"
                        function showCurrent() {
                            if (typeof LanguageManage !== "undefined" && LanguageManage)
                                currentIndex = settingWindow.indexOfValue(model, LanguageManage.getCurrentLanguage())
                        }
                        Component.onCompleted: showCurrent()
                        Connections {
                            target: typeof LanguageManage !== "undefined" ? LanguageManage : null
                            function onLanguageChanged() { languageCombo.showCurrent() }
                        }
                        onActivated: {
                            LanguageManage.setCurrentLanguage(model[index].value)
                            settingWindow.languageChosen = true
                        }
                    }
                }
                SettingRow {
                    label: qsTr("Mouse frame select")
                    SettingSwitch { target: settingWindow.configViewModel; key: "mouseFrameSelect" }
                }
                SettingRow {
                    label: qsTr("Multi single window")
                    SettingSwitch { target: settingWindow.configViewModel; key: "multiSingleWindow" }
                }
                SettingRow {
                    label: qsTr("Switch group cleaning selection")
                    SettingSwitch { target: settingWindow.configViewModel; key: "switchGroupClearSelect" }
                }
                SettingRow {
                    label: qsTr("Show multi-group list")
                    SettingSwitch { target: settingWindow.configViewModel; key: "multiGroupListEnabled" }
                }
                SettingRow {
                    label: qsTr("Theme%1").arg(settingWindow.configViewModel.darkTheme ? qsTr("(Dark)") : qsTr("(Light)"))
                    SettingSwitch {
                        objectName: "darkThemeSwitch"
                        target: settingWindow.configViewModel
                        key: "darkTheme"
                        onToggled: settingWindow.applyTheme()
                    }
                }
                SettingRow {
                    label: qsTr("Single select mode")
                    hint: qsTr("Clicking the left mouse button to select will cancel the selection of other devices")
                    SettingSwitch { target: settingWindow.configViewModel; key: "singleSelectMode" }
                }
                SettingRow {
                    label: qsTr("Phones worked on at once")
                    hint: qsTr("Batch commands, file sends and installs run on this many phones at the same time, each phone's commands in order; 1 runs one command at a time")
                    PhonesAtOnceField {
                        anchors.verticalCenter: parent.verticalCenter
                        value: settingWindow.configViewModel.phonesAtOnce
                        onEdited: function (phones) { settingWindow.configViewModel.phonesAtOnce = phones }
                    }
                }
                SettingRow {
                    label: qsTr("Media file Send random name")
                    SettingSwitch { target: settingWindow.configViewModel; key: "pushRandomMediaFileName" }
                }
                SettingRow {
                    label: qsTr("Automatically restore the previous window position")
                    SettingSwitch { target: settingWindow.configViewModel; key: "resetLastWindowRect" }
                }
                SettingRow {
                    label: qsTr("Group sort by name")
                    SettingSwitch { target: settingWindow.configViewModel; key: "groupSortByName" }
                }
                SettingRow {
                    label: qsTr("Show history devices")
                    SettingSwitch {
                        objectName: "showHistoryDevicesSwitch"
                        target: settingWindow.configViewModel
                        key: "showHistoryDevices"
                        onToggled: {
                            if (typeof DeviceListViewModel !== "undefined" && DeviceListViewModel
                                    && typeof DeviceListViewModel.refreshHistoryDevices === "function")
                                DeviceListViewModel.refreshHistoryDevices()
                        }
                    }
                }
                SettingRow {
                    label: qsTr("Screenshot quality")
                    FluentComboBox {
                        objectName: "screenshotQualityCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        enabled: !settingWindow.configViewModel.adbScreenshot
                        model: settingWindow.screenshotQualityModel
                        textRole: "text"
                        currentIndex: settingWindow.indexOfValue(model, settingWindow.configViewModel.screenshotQuality)
                        onActivated: settingWindow.configViewModel.screenshotQuality = model[index].value
                    }
                }
                SettingRow {
                    label: qsTr("Adb screenshot")
                    SettingSwitch { objectName: "adbScreenshotSwitch"; target: settingWindow.configViewModel; key: "adbScreenshot" }
                }
                SettingRow {
                    label: qsTr("Play phone audio in single window")
                    SettingSwitch { target: settingWindow.configViewModel; key: "singleWindowPlayAudio" }
                }
            }

            SettingSection {
                width: parent.width
                title: qsTr("Save")

                SettingRow {
                    label: qsTr("File sending path")
                    FluentTextField {
                        objectName: "pushFilePathField"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 220
                        textPixelSize: Math.round(FluentTheme.textSize * 0.8 * 4 / 3)
                        text: settingWindow.configViewModel.pushFilePath
                        onTextEdited: settingWindow.configViewModel.pushFilePath = text
                    }
                }
                SettingRow {
                    label: qsTr("Screenshot path")
                    hint: settingWindow.configViewModel.screenshotPath
                    FluentButton {
                        objectName: "screenshotPathChangeButton"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 60
                        height: 28
                        leftPadding: 4
                        rightPadding: 4
                        text: qsTr("Change")
                        onClicked: settingWindow.chooseScreenshotFolder()
                    }
                    FluentButton {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 60
                        height: 28
                        leftPadding: 4
                        rightPadding: 4
                        text: qsTr("Open")
                        onClicked: settingWindow.openFolder(settingWindow.configViewModel.screenshotPath)
                    }
                }
                SettingRow {
                    label: qsTr("User data")
                    hint: settingWindow.configViewModel.localDataPath
                    FluentButton {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 60
                        height: 28
                        leftPadding: 4
                        rightPadding: 4
                        text: qsTr("Open")
                        onClicked: settingWindow.openFolder(settingWindow.configViewModel.localDataPath)
                    }
                }
            }

            LogsSection { width: parent.width; configViewModel: settingWindow.configViewModel }

            RecordingSection {
                width: parent.width
                configViewModel: settingWindow.configViewModel
                chooseFolder: settingWindow.chooseFolder
                openFolder: settingWindow.openFolder
            }

            SetupSection { width: parent.width }
        }
    }
}

/*
 * Builds the one table of settings entries, indexed by Key, and reads and writes their values in
 * the settings store under the group path. Small helpers make an Entry for each value type.
 * buildTable places each row at its key's index, so the row order need not follow the enum, and
 * entries() builds the table once, on first use. read() takes the stored value or the entry's
 * fallback, passes it through the entry's converter if it has one, and then converts it to the
 * entry's type.
 */
#include "configtable.h"

#include "settingsstore.h"

#include <QStringList>

namespace config {
namespace {

// The helpers fill Entry in member order: key, name, type, fallback and, for number only, a
// converter for older stored forms. The converter defaults to null.
Entry flag(Key key, const char *name, bool fallback)
{
    return {key, name, QMetaType::Bool, fallback};
}

Entry number(Key key, const char *name, int fallback, QVariant (*fromStored)(const QVariant &) = nullptr)
{
    return {key, name, QMetaType::Int, fallback, fromStored};
}

Entry real(Key key, const char *name, double fallback)
{
    return {key, name, QMetaType::Double, fallback};
}

Entry text(Key key, const char *name, const char *fallback = "")
{
    // The fallback is kept as a QString, so a text key with no default still reads back as empty
    // text of the right type.
    return {key, name, QMetaType::QString, QString::fromUtf8(fallback)};
}

Entry list(Key key, const char *name)
{
    return {key, name, QMetaType::QStringList, QStringList()};
}

// The text distribution mode was once a bool: true meant paragraphs (1). The
// store file gives it back as the text "true" or "false".
QVariant modeFromBool(const QVariant &stored)
{
    // Example: a stored bool true becomes 1, and the stored text "false" becomes 0.
    if (stored.userType() == QMetaType::Bool)
        return int(stored.toBool());
    if (stored.userType() == QMetaType::QString) {
        const QString word = stored.toString();
        if (word == QLatin1String("true"))
            return 1;
        if (word == QLatin1String("false"))
            return 0;
    }
    // Anything else, such as an int that is already stored, passes through unchanged for read() to
    // convert.
    return stored;
}

QVector<Entry> buildTable()
{
    const Entry rows[] = {
        real(Key::SingleWindowScaleRatio, "singleWindowScaleRatio", 1.14),
        real(Key::GroupWindowScaleRatio, "groupWindowScaleRatio", 0.6),
        flag(Key::GroupWindowVerticalScreen, "groupWindowVerticalScreen", true),
        flag(Key::FollowSingleRotate, "followSingleRotate", false),
        flag(Key::SingleWindowAboveMainWindow, "singleWindowAboveMainWindow", false),
        flag(Key::SingleWindowFrameless, "singleWindowFrameless", false),
        flag(Key::SingleWindowAlwaysOnTop, "singleWindowAlwaysOnTop", false),
        flag(Key::MouseFrameSelect, "mouseFrameSelect", true),
        flag(Key::MultiSingleWindow, "multiSingleWindow", true),
        flag(Key::MultiGroupListEnabled, "multiGroupListEnabled", false),
        flag(Key::SingleSelectMode, "singleSelectMode", true),
        flag(Key::SwitchGroupClearSelect, "switchGroupClearSelect", true),
        flag(Key::ShowHistoryDevices, "showHistoryDevices", true),
        flag(Key::ResetLastWindowRect, "resetLastWindowRect", true),
        flag(Key::GroupSortByName, "groupSortByName", false),
        flag(Key::DarkTheme, "darkTheme", true),
        flag(Key::ClientDirectControl, "clientDirectControl", true),
        number(Key::MenuScale, "menuScale", 100),
        number(Key::WindowScale, "windowScale", 100),
        number(Key::SidebarWidth, "sidebarWidth", 326),
        text(Key::Language, "language"), // empty: Chinese

        number(Key::SingleWindowResolutionRatio, "singleWindowResolutionRatio", 0),
        number(Key::GroupWindowResolutionRatio, "groupWindowResolutionRatio", 720),
        number(Key::SingleWindowFps, "singleWindowFps", 60),
        number(Key::GroupWindowFps, "groupWindowFps", 15),
        number(Key::SingleWindowBitRate, "singleWindowBitRate", 4000000),
        number(Key::GroupWindowBitRate, "groupWindowBitRate", 2000000),
        flag(Key::SingleWindowPlayAudio, "singleWindowPlayAudio", true),
        flag(Key::LowerQualityOutOfView, "lowerQualityOutOfView", false),

        flag(Key::AutoMirror, "autoMirror", true),
        flag(Key::AutoScreenOff, "autoScreenOff", false),
        flag(Key::CloseReverse, "closeReverse", false),
        flag(Key::AutoSyncClipboard, "autoSyncClipboard", true),
        flag(Key::DelayControl, "delayControl", false),
        number(Key::DelayControlRangeBegin, "delayControlRangeBegin", 0),
        number(Key::DelayControlRangeEnd, "delayControlRangeEnd", 300),
        flag(Key::SingleWindowAutoHostControl, "singleWindowAutoHostControl", false),
        flag(Key::AdbKeyboard, "adbKeyboard", false),
        flag(Key::EnterAsSend, "enterAsSend", false),

        number(Key::TextDistributeMode, "textDistributeMode", 0, modeFromBool), // 0 line, 1 paragraph, 2 numbered
        text(Key::TextDistributeSeparator, "textDistributeSeparator", "\n"),
        number(Key::TextDistributeDeviceScope, "textDistributeDeviceScope", 0),
        number(Key::TextDistributePartIndex, "textDistributePartIndex", -1),

        flag(Key::AdbServerIpAddrEnable, "adbServerIpAddrEnable", false),
        text(Key::AdbServerIpAddr, "adbServerIpAddr", "192.168.1.2"),
        list(Key::AdbServers, "adbServers"),               // "host:port" of other PCs' servers
        list(Key::WifiIdentityPairs, "wifiIdentityPairs"), // "wifi serial|usb serial"
        list(Key::ScanWifiIpRanges, "scanWifiIpRanges"),   // "id|start|stop|port|port|selected"
        list(Key::HistoryDevices, "historyDevices"),
        flag(Key::UseSystemProxy, "useSystemProxy", false),
        text(Key::SkipUpgradeVersion, "skipUpgradeVersion"),
        flag(Key::ScanWifiOnStart, "scanWifiOnStart", false),
        text(Key::PushFilePath, "pushFilePath", kDefaultPushFolder),
        flag(Key::PushRandomMediaFileName, "pushRandomMediaFileName", true),
        text(Key::ScreenshotPath, "screenshotPath"), // empty: the pictures folder
        number(Key::ScreenshotQuality, "screenshotQuality", 100),
        flag(Key::AdbScreenshot, "adbScreenshot", false),
        text(Key::LocalDataPath, "localDataPath"),

        // A fresh store runs none of them: each runs only where false is stored.
        flag(Key::LegacyMigratedV3, "legacyMigratedV3", true),
        flag(Key::LegacyMigratedV4, "legacyMigratedV4", true),
        flag(Key::BitrateV5Migrated, "bitrateV5Migrated", true),
        flag(Key::LegacyPathsMigrated, "legacyPathsMigrated", true),

        flag(Key::AutomationEnabled, "automationEnabled", false),
        number(Key::AutomationPort, "automationPort", 8765),
        text(Key::AutomationAddress, "automationAddress", "127.0.0.1"), // another address only when set
        // 1: one adb command at a time across every phone.
        number(Key::PhonesAtOnce, "phonesAtOnce", 1),
        number(Key::LogRingLines, "logRingLines", 200000), // lines a live log window keeps
        flag(Key::CollectBugReport, "collectBugReport", false),
        text(Key::LogFolder, "logFolder"), // empty: VarelLogs in the documents folder
        number(Key::FleetVitalsIntervalS, "fleetVitalsIntervalS", 60),
        number(Key::FleetTempWarnC, "fleetTempWarnC", 45),
        number(Key::FleetTempCriticalC, "fleetTempCriticalC", 50),
        number(Key::FleetLowBatteryPct, "fleetLowBatteryPct", 15),
        number(Key::FleetMinFreeMb, "fleetMinFreeMb", 500),
        number(Key::FleetFullHoldHours, "fleetFullHoldHours", 24),
        flag(Key::FleetStopHotMirror, "fleetStopHotMirror", false),
        number(Key::FleetStuckMinutes, "fleetStuckMinutes", 2),
        flag(Key::FleetAllowReboot, "fleetAllowReboot", false),
        number(Key::FleetStepsPerMinute, "fleetStepsPerMinute", 10),
        text(Key::RecordPath, "recordPath"),                  // empty: the videos folder + "VarelGroupControl"
        text(Key::RecordFileFormat, "recordFileFormat", "mp4"), // "mp4" (fragmented) or "mkv"
    };
    // The table is sized by Key::Count. A key that has no row keeps a default Entry, with a null
    // name and type Void.
    QVector<Entry> table(static_cast<int>(Key::Count));
    for (const Entry &row : rows) {
        // In debug builds, a second row for the same key stops here, naming that row's entry.
        Q_ASSERT_X(!table[int(row.key)].name, "config table", row.name);
        table[int(row.key)] = row;
    }
    return table;
}

} // namespace

const QVector<Entry> &entries()
{
    // A function-local static: it is built on the first call, once, even when several threads make
    // that first call together, and it lasts for the life of the process.
    static const QVector<Entry> table = buildTable();
    return table;
}

const Entry &entry(Key key)
{
    // at() asserts in debug builds when the key is out of range, as Key::Count is.
    return entries().at(int(key));
}

const Entry *find(const QString &name)
{
    for (const Entry &e : entries()) {
        // Linear search over all entries, comparing names exactly, case included. The first match
        // wins.
        if (name == QLatin1String(e.name))
            return &e;
    }
    return nullptr;
}

QString path(Key key)
{
    // Example: Key::DarkTheme gives "VarelConfig/darkTheme".
    return QStringLiteral("VarelConfig/") + QLatin1String(entry(key).name);
}

QVariant read(Key key, const QSettings *store)
{
    const Entry &e = entry(key);
    // The store returns the fallback when the key is absent, so the fallback also passes through
    // fromStored and the conversion below.
    QVariant stored = (store ? store : varelSettings())->value(path(key), e.fallback);
    if (e.fromStored)
        stored = e.fromStored(stored);
    // What cannot be converted reads as the type's empty value (0, false,
    // empty), as QVariant's toInt() and the like give it.
    if (!stored.convert(e.type))
        stored = QVariant(e.type, nullptr);
    return stored;
}

// Writes the value as given, with no conversion to the entry's type and no check against it;
// read() converts it on the way back.
void write(Key key, const QVariant &value, QSettings *store)
{
    (store ? store : varelSettings())->setValue(path(key), value);
}

} // namespace config

// The "VarelConfig" group of the settings store as one table: each key's
// name, type and default, written once (configtable.cpp). The backend reads
// and writes these keys only through here; ConfigViewModel.qml takes its
// defaults from the same table.
#pragma once

#include <QMetaType>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVector>

namespace config {

enum class Key {
    // Display and layout
    SingleWindowScaleRatio,
    GroupWindowScaleRatio,
    GroupWindowVerticalScreen,
    FollowSingleRotate,
    SingleWindowAboveMainWindow,
    SingleWindowFrameless,
    SingleWindowAlwaysOnTop,
    MouseFrameSelect,
    MultiSingleWindow,
    MultiGroupListEnabled,
    SingleSelectMode,
    SwitchGroupClearSelect,
    ShowHistoryDevices,
    ResetLastWindowRect,
    GroupSortByName,
    DarkTheme,
    ClientDirectControl,
    MenuScale,
    WindowScale,
    SidebarWidth,
    Language,
    // Picture quality
    SingleWindowResolutionRatio,
    GroupWindowResolutionRatio,
    SingleWindowFps,
    GroupWindowFps,
    SingleWindowBitRate,
    GroupWindowBitRate,
    SingleWindowPlayAudio,
    LowerQualityOutOfView,
    // Mirroring and group control
    AutoMirror,
    AutoScreenOff,
    CloseReverse,
    AutoSyncClipboard,
    DelayControl,
    DelayControlRangeBegin,
    DelayControlRangeEnd,
    SingleWindowAutoHostControl,
    AdbKeyboard,
    EnterAsSend,
    // Text distribution
    TextDistributeMode,
    TextDistributeSeparator,
    TextDistributeDeviceScope,
    TextDistributePartIndex,
    // Adb, network and paths
    AdbServerIpAddrEnable,
    AdbServerIpAddr,
    AdbServers,
    WifiIdentityPairs,
    ScanWifiIpRanges,
    HistoryDevices,
    UseSystemProxy,
    SkipUpgradeVersion,
    ScanWifiOnStart,
    PushFilePath,
    PushRandomMediaFileName,
    ScreenshotPath,
    ScreenshotQuality,
    AdbScreenshot,
    LocalDataPath,
    // One-time fix-ups of older stores
    LegacyMigratedV3,
    LegacyMigratedV4,
    BitrateV5Migrated,
    LegacyPathsMigrated,
    // The automation interface (HTTP on this PC, token-guarded)
    AutomationEnabled,
    AutomationPort,
    AutomationAddress,
    // Batch jobs
    PhonesAtOnce,
    // Phone logs
    LogRingLines,
    CollectBugReport,
    LogFolder,
    // Fleet health: vitals, alerts and the recovery ladder
    FleetVitalsIntervalS,
    FleetTempWarnC,
    FleetTempCriticalC,
    FleetLowBatteryPct,
    FleetMinFreeMb,
    FleetFullHoldHours,
    FleetStopHotMirror,
    FleetStuckMinutes,
    FleetAllowReboot,
    FleetStepsPerMinute,
    // Screen recordings
    RecordPath,
    RecordFileFormat,

    Count
};

// The phone folder pushed files go to when none is chosen (the "pushFilePath"
// default, and a session's own default).
inline constexpr char kDefaultPushFolder[] = "/sdcard/Download/";

// "phonesAtOnce": how many phones a queue of batch commands works on at the
// same time (each phone still one command at a time, in order).
inline constexpr int kPhonesAtOnceMin = 1;
inline constexpr int kPhonesAtOnceMax = 64;

struct Entry
{
    Key key = Key::Count;
    const char *name = nullptr;             // stored as "VarelConfig/<name>"
    QMetaType::Type type = QMetaType::Void; // Bool, Int, Double, QString or QStringList
    QVariant fallback;                      // what an absent key reads as
    // Maps a stored value of an older form onto the current one (or null).
    QVariant (*fromStored)(const QVariant &stored) = nullptr;
};

// Every entry, in the order of Key.
const QVector<Entry> &entries();
const Entry &entry(Key key);
// The entry stored under `name`, or null.
const Entry *find(const QString &name);
QString path(Key key);

// The stored value (the default when absent), of the key's type. A stored
// value of another type converts as QVariant converts it (a text that is no
// number reads as 0, "false" and "0" as false); `store` null means
// varelSettings().
QVariant read(Key key, const QSettings *store = nullptr);
void write(Key key, const QVariant &value, QSettings *store = nullptr);

template <typename T> T value(Key key, const QSettings *store = nullptr)
{
    Q_ASSERT_X(qMetaTypeId<T>() == entry(key).type, "config::value", entry(key).name);
    return read(key, store).value<T>();
}

template <typename T> T fallback(Key key)
{
    Q_ASSERT_X(qMetaTypeId<T>() == entry(key).type, "config::fallback", entry(key).name);
    return entry(key).fallback.value<T>();
}

} // namespace config

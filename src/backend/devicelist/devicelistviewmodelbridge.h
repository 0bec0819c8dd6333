// What the user interface sees of the device list: live counters, the filtered
// view, look-ups, selection over any view of devices, and the batch operations
// on the selected phones (mirroring, numbering and naming, resolution, capture
// orientation, Wi-Fi adb, groups, disconnects, wallpapers, single windows).
#pragma once

#include "devicelist/qmldevice.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class AdbCommandBridge;
class DeviceListGroupFilterModelBridge;
class DeviceListModel;
class DeviceManager;
class QAbstractItemModel;
namespace operations {
class Job;
}

class DeviceListViewModelBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int devicesCount READ devicesCount NOTIFY countsChanged)
    Q_PROPERTY(int connectedDevicesCount READ connectedDevicesCount NOTIFY countsChanged)
    Q_PROPERTY(int mirroredDevicesCount READ mirroredDevicesCount NOTIFY countsChanged)
    Q_PROPERTY(int selectedDevicesCount READ selectedDevicesCount NOTIFY countsChanged)
    // The selected phones' serials in the rows' order (every row, not a filtered view).
    Q_PROPERTY(QStringList selectedSerials READ getSelectedDevicesSerials NOTIFY selectionChanged)
    Q_PROPERTY(double firstWidthHeightRatio READ firstWidthHeightRatio CONSTANT)
    Q_PROPERTY(int currentGroup READ currentGroup WRITE setCurrentGroup NOTIFY currentGroupChanged)
    Q_PROPERTY(QObject *model READ model CONSTANT)
    Q_PROPERTY(QObject *proxyModel READ proxyModel CONSTANT)

public:
    enum Role { DeviceViewModelRole = Qt::UserRole + 1 };
    Q_ENUM(Role)

    // The registry's form: the process-wide filter model, scanner and command service.
    explicit DeviceListViewModelBridge(DeviceListModel *model, QObject *parent = nullptr);
    // Explicit services; any may be null (the operations needing it then do nothing).
    DeviceListViewModelBridge(DeviceListModel *model, DeviceListGroupFilterModelBridge *proxy, DeviceManager *scanner,
                              AdbCommandBridge *commands, QObject *parent = nullptr);

    int devicesCount() const;
    int connectedDevicesCount() const;
    int mirroredDevicesCount() const;
    int selectedDevicesCount() const;
    double firstWidthHeightRatio() const { return 0.5625; }
    int currentGroup() const { return m_currentGroup; }
    void setCurrentGroup(int group);
    QObject *model() const;
    QObject *proxyModel() const;

    Q_INVOKABLE int rowCount() const;
    Q_INVOKABLE QModelIndex index(int row, int col) const;
    Q_INVOKABLE QVariant data(const QModelIndex &idx, int role) const;
    Q_INVOKABLE QObject *numberSortProxy() const;
    Q_INVOKABLE QObject *searchProxy() const;
    Q_INVOKABLE QmlDevice *getDeviceViewModelBySerial(const QString &s) const;
    Q_INVOKABLE QmlDevice *getDeviceViewModelByNumber(int n) const;
    Q_INVOKABLE QStringList getSelectedDevicesSerials() const;
    Q_INVOKABLE QStringList allDeviceUuidInGroup(int g) const;

    // Row functions: any item model of devices (a view's own filtered model).
    Q_INVOKABLE void setAllSelected(QAbstractItemModel *model, bool select);
    Q_INVOKABLE void selectOnlyDevice(QAbstractItemModel *model, const QString &serial);
    Q_INVOKABLE void selectDeviceRange(QAbstractItemModel *model, int beginRow, int endRow);

    Q_INVOKABLE void setNumber(const QString &s, int n);
    Q_INVOKABLE void setName(const QString &s, const QString &n);

    Q_INVOKABLE void startMirror(const QString &s);
    Q_INVOKABLE void startMirrorSelectDevice();
    Q_INVOKABLE void stopMirrorSelectDevice();
    Q_INVOKABLE void restartMirroringWithNewConfig();

    // False when nothing was asked of the phones (no size, or a density alone).
    Q_INVOKABLE bool setResolutionSelectDevice(int w, int h, bool original, int dpi);
    // The adb commands of a resolution request, in order: the size (or its
    // reset), then the density; none for a size that is not positive.
    static QList<QStringList> resolutionCommands(int w, int h, bool original, int dpi);
    Q_INVOKABLE void openWifiAdb(const QString &serial);
    Q_INVOKABLE void closeWifiAdb(const QString &serial);
    Q_INVOKABLE void setCaptureOrientationSelectDevice(int lock, int angle);

    Q_INVOKABLE void setFilterConnectType(const QString &t);
    Q_INVOKABLE void setSearchKey(const QString &k);
    Q_INVOKABLE void setFilterGroup(int g);

    Q_INVOKABLE void addGroup(const QStringList &serials, int groupId);
    Q_INVOKABLE void removeGroup(const QStringList &serials, int groupId);
    Q_INVOKABLE void addGroupSelectDevice(int groupId);
    Q_INVOKABLE void removeCurrentGroupSelectDevice();

    Q_INVOKABLE void removeRemoteDeviceSelectDevice();
    Q_INVOKABLE void setWallpaperNumberSelectDevice(int number);
    Q_INVOKABLE void removeAllTasksSelectDevice();
    Q_INVOKABLE void openSingleWindowSelectDevice();
    Q_INVOKABLE void closeSingleWindowSelectDevice();

    Q_INVOKABLE void refreshHistoryDevices();
    Q_INVOKABLE void removeHistoryDeviceSelectDevice();

    // The file pushed for a wallpaper number (values at or below 0 mean 1).
    static QString wallpaperPath(int number);

signals:
    void countsChanged();
    // Only when the selected serials or their order changed.
    void selectionChanged();
    void currentGroupChanged();
    void signalOpenWifiAdb(bool success, int number, const QString &msg);
    void signalShowSingleWindow(const QString &serial);
    void signalShowSelectSingleWindows(const QStringList &serials);
    void signalCloseSelectSingleWindows(const QStringList &serials);
    void signalRemoveTasksForDevices(const QStringList &serials);
    void signalShowToastInfo(const QString &msg);
    void signalShowToastError(const QString &msg);
    // The outcome of one startMirrorSelectDevice(), once every phone is mirroring or has failed.
    void mirrorStartFinished(int succeeded, int failed);
    // A batch on the selected phones (wallpaper push, script stop, input method) has ended;
    // `operation` is its tag.
    void batchFinished(const QString &operation, int succeeded, int failed);

private:
    static QmlDevice *deviceAt(const QAbstractItemModel *model, int row);
    QList<QmlDevice *> selectedDevices() const;
    QmlDevice *twinOf(const QString &serial) const;
    void noteSelection();

    QPointer<DeviceListModel> m_model;
    QPointer<DeviceListGroupFilterModelBridge> m_proxy;
    QPointer<DeviceManager> m_scanner;
    QPointer<AdbCommandBridge> m_commands;
    int m_currentGroup = 0;
    // What selectionChanged last announced.
    QStringList m_announcedSelection;

    // --- scripts, the companion engine and input methods (companionoperations.cpp)
public:
    // A text file of adb command lines for every selected phone, or a JS file (suffix js in any case)
    // for the companion app's Auto.js engine, sent only when every selected phone has the app.
    Q_INVOKABLE void runScriptSelectDevice(const QString &fileUrl);
    // Asks the selected phones at once; the answer comes as installedAutoJsEngineCountReady.
    Q_INVOKABLE void installedAutoJsEngineCount();
    Q_INVOKABLE void installVarelMirrorSelectDevice();
    Q_INVOKABLE void uninstallVarelMirrorSelectDevice();
    Q_INVOKABLE void grantVarelMirrorSelectDevice();
    Q_INVOKABLE void startVarelMirrorActivitySelectDevice();
    // Drops every queued script command (also with nothing selected), then stops the selected phones' scripts.
    Q_INVOKABLE void stopAllScriptSelectDevice();
    Q_INVOKABLE void enableAdbKeyboardSelectDevice(bool enable);
    Q_INVOKABLE void switchAdbKeyboardSelectDevice();
    Q_INVOKABLE void installVarelImeSelectDevice();
    Q_INVOKABLE void enableVarelImeSelectDevice(bool enable);
    Q_INVOKABLE void switchVarelImeSelectDevice();
    // The tags whose queued commands stopAllScriptSelectDevice drops.
    static QStringList scriptTags();

signals:
    void installedAutoJsEngineCountReady(int installed, int selected);

private:
    QStringList selectedSerialsOrTip();
    void runAdbScript(const QString &text, const QStringList &serials);
    void runJsScript(const QString &path, const QStringList &serials);
    void sendJsScript(const QString &path, const QStringList &serials);
    // Each of `commands` in the phones' shell, on every phone before the next: as a job not started yet (null
    // without a command service), or started.
    operations::Job *shellStepsJob(const QString &tag, const QStringList &serials, const QStringList &commands);
    void runShellSteps(const QString &tag, const QStringList &serials, const QStringList &commands);
    void runImeCommand(const QString &tag, const QString &verb, const char *toast);
    // Counts the phones of `job` (by its commands, or its pushes) and emits batchFinished under its tag.
    void reportBatch(operations::Job *job, bool pushes = false);
};

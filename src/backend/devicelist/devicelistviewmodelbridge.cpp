/*
 * Implements the user interface's side of the device list on top of a DeviceListModel, a group
 * filter proxy, a DeviceManager scanner and an AdbCommandBridge. Each is held by a QPointer, so a
 * destroyed or absent service turns the operations that need it into no-ops. Counters and look-ups
 * walk the model's devices on every call. Only the selection is cached, in m_announcedSelection,
 * so that selectionChanged fires just on a real change. Batch operations read the selection from
 * the whole model, not a filtered view, and hand work to the mirror manager, to command jobs, or
 * to the interface through signals and toasts.
 */
#include "devicelist/devicelistviewmodelbridge.h"

#include "datapaths.h"
#include "devicelist/devicelistgroupfiltermodelbridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/mirrorstartwatch.h"
#include "discovery/devicemanager.h"
#include "mirror/mirrormanager.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "operations/pushinstall.h"
#include "services.h"
#include "services/adbcommandbridge.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

// Takes the filter model, scanner and command service from the backend registry and delegates to
// the explicit constructor.
DeviceListViewModelBridge::DeviceListViewModelBridge(DeviceListModel *model, QObject *parent)
    : DeviceListViewModelBridge(model, backend::filterProxy(), backend::deviceManager(), backend::adbCommandBridge(),
                                parent)
{
}

DeviceListViewModelBridge::DeviceListViewModelBridge(DeviceListModel *model, DeviceListGroupFilterModelBridge *proxy,
                                                     DeviceManager *scanner, AdbCommandBridge *commands,
                                                     QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_proxy(proxy)
    , m_scanner(scanner)
    , m_commands(commands)
{
    // The counters are recomputed on every read, so any count or state change simply forwards
    // countsChanged.
    if (m_model) {
        connect(m_model, &DeviceListModel::countChanged, this, &DeviceListViewModelBridge::countsChanged);
        connect(m_model, &DeviceListModel::deviceStateChanged, this, &DeviceListViewModelBridge::countsChanged);
        // Selection flags, rows added and rows removed all come through these two.
        connect(m_model, &DeviceListModel::countChanged, this, &DeviceListViewModelBridge::noteSelection);
        connect(m_model, &DeviceListModel::deviceStateChanged, this, &DeviceListViewModelBridge::noteSelection);
        // Seeds the cache with the selection at construction, so the first noteSelection emits
        // only if the selection differs from this starting state.
        m_announcedSelection = getSelectedDevicesSerials();
    }
    if (m_scanner) {
        connect(m_scanner, &DeviceManager::wifiAdbResult, this,
                [this](bool success, const QString &, int number, const QString &msg) {
                    // The scanner's serial argument is dropped; only the result, number and
                    // message reach the interface.
                    emit signalOpenWifiAdb(success, number, msg);
                });
    }
}

int DeviceListViewModelBridge::devicesCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

// Mirroring counts as connected too, so this is never below mirroredDevicesCount: for the states
// Connected, Mirroring and Offline it gives 2, against 1 mirrored.
int DeviceListViewModelBridge::connectedDevicesCount() const
{
    int count = 0;
    if (m_model) {
        for (const QmlDevice *d : m_model->devices())
            count += d->deviceState() == QmlDevice::Connected || d->deviceState() == QmlDevice::Mirroring;
    }
    return count;
}

int DeviceListViewModelBridge::mirroredDevicesCount() const
{
    int count = 0;
    if (m_model) {
        for (const QmlDevice *d : m_model->devices())
            count += d->deviceState() == QmlDevice::Mirroring;
    }
    return count;
}

// Each device's select() flag is added as 0 or 1.
int DeviceListViewModelBridge::selectedDevicesCount() const
{
    int count = 0;
    if (m_model) {
        for (const QmlDevice *d : m_model->devices())
            count += d->select();
    }
    return count;
}

void DeviceListViewModelBridge::setCurrentGroup(int group)
{
    // Skipping an unchanged value keeps currentGroupChanged from firing when setFilterGroup
    // repeats the same group.
    if (m_currentGroup == group)
        return;
    m_currentGroup = group;
    emit currentGroupChanged();
}

QObject *DeviceListViewModelBridge::model() const
{
    return m_model;
}

QObject *DeviceListViewModelBridge::proxyModel() const
{
    return m_proxy;
}

int DeviceListViewModelBridge::rowCount() const
{
    return devicesCount();
}

QModelIndex DeviceListViewModelBridge::index(int row, int col) const
{
    return m_model ? m_model->index(row, col) : QModelIndex();
}

QVariant DeviceListViewModelBridge::data(const QModelIndex &idx, int role) const
{
    return m_model ? m_model->data(idx, role) : QVariant();
}

// numberSortProxy, searchProxy and proxyModel all return the same filter model, which handles
// sorting, search and group filtering together.
QObject *DeviceListViewModelBridge::numberSortProxy() const
{
    return m_proxy;
}

QObject *DeviceListViewModelBridge::searchProxy() const
{
    return m_proxy;
}

QmlDevice *DeviceListViewModelBridge::getDeviceViewModelBySerial(const QString &s) const
{
    return m_model ? m_model->getBySerial(s) : nullptr;
}

QmlDevice *DeviceListViewModelBridge::getDeviceViewModelByNumber(int n) const
{
    return m_model ? m_model->getByNumber(n) : nullptr;
}

QList<QmlDevice *> DeviceListViewModelBridge::selectedDevices() const
{
    QList<QmlDevice *> out;
    if (m_model) {
        for (QmlDevice *d : m_model->devices()) {
            if (d->select())
                out << d;
        }
    }
    return out;
}

// Serials come in the model's row order, which is the order noteSelection compares.
QStringList DeviceListViewModelBridge::getSelectedDevicesSerials() const
{
    QStringList out;
    for (const QmlDevice *d : selectedDevices())
        out << d->serial();
    return out;
}

// Runs on every count or state change; comparing the ordered serial lists suppresses
// selectionChanged for changes that leave the selection as it was.
void DeviceListViewModelBridge::noteSelection()
{
    QStringList now = getSelectedDevicesSerials();
    if (now == m_announcedSelection)
        return;
    m_announcedSelection = std::move(now);
    emit selectionChanged();
}

QStringList DeviceListViewModelBridge::allDeviceUuidInGroup(int g) const
{
    QStringList out;
    if (!m_model)
        return out;
    for (const QmlDevice *d : m_model->devices()) {
        // Group 0 takes every device, -1 takes those with group id 0, and any other value takes
        // exact matches: for devices in groups 0, 2 and 2 this gives 3, 1 and 2 serials for g = 0,
        // -1 and 2.
        if (g == 0 || (g == -1 ? d->groupId() == 0 : d->groupId() == g))
            out << d->serial();
    }
    return out;
}

// Works on any model whose rows expose a QmlDevice under DeviceViewModelRole in column 0, such as
// a view's filtered proxy; out-of-range rows or other values give null.
QmlDevice *DeviceListViewModelBridge::deviceAt(const QAbstractItemModel *model, int row)
{
    if (!model || row < 0 || row >= model->rowCount())
        return nullptr;
    return qobject_cast<QmlDevice *>(model->data(model->index(row, 0), DeviceViewModelRole).value<QObject *>());
}

// Only rows visible in the given model change; devices filtered out of it keep their selection.
void DeviceListViewModelBridge::setAllSelected(QAbstractItemModel *model, bool select)
{
    if (!model)
        return;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (QmlDevice *d = deviceAt(model, row))
            d->setSelect(select);
    }
}

// Selects the matching serial and clears every other row of this model; rows outside it are left
// as they are.
void DeviceListViewModelBridge::selectOnlyDevice(QAbstractItemModel *model, const QString &serial)
{
    if (!model)
        return;
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (QmlDevice *d = deviceAt(model, row))
            d->setSelect(d->serial() == serial);
    }
}

void DeviceListViewModelBridge::selectDeviceRange(QAbstractItemModel *model, int beginRow, int endRow)
{
    if (!model)
        return;
    // Clamps the range in either direction: with begin 5, end 2 and 4 rows it selects rows 2 and
    // 3; with an empty model last is -1 and nothing runs. Earlier selections are kept.
    const int first = std::max(0, std::min(beginRow, endRow));
    const int last = std::min(std::max(beginRow, endRow), model->rowCount() - 1);
    for (int row = first; row <= last; ++row) {
        if (QmlDevice *d = deviceAt(model, row))
            d->setSelect(true);
    }
}

QmlDevice *DeviceListViewModelBridge::twinOf(const QString &serial) const
{
    if (!m_scanner || !m_model)
        return nullptr;
    // Asks the scanner for the same phone's serial on its other connection; an empty answer, or
    // the serial itself, means the phone has no twin.
    const QString paired = m_scanner->pairedSerial(serial);
    if (paired.isEmpty() || paired == serial)
        return nullptr;
    return m_model->getBySerial(paired);
}

void DeviceListViewModelBridge::setNumber(const QString &s, int n)
{
    // A phone seen over USB and Wi-Fi keeps one number on both rows.
    if (QmlDevice *d = getDeviceViewModelBySerial(s))
        d->setNumber(n);
    // The twin is updated whether or not the first serial is in the model.
    if (QmlDevice *twin = twinOf(s))
        twin->setNumber(n);
}

void DeviceListViewModelBridge::setName(const QString &s, const QString &n)
{
    if (QmlDevice *d = getDeviceViewModelBySerial(s))
        d->setName(n);
    if (QmlDevice *twin = twinOf(s))
        twin->setName(n);
}

void DeviceListViewModelBridge::startMirror(const QString &s)
{
    // Only serials present in the model can be started; the true flag tells the mirror manager the
    // request is explicit.
    if (!getDeviceViewModelBySerial(s))
        return;
    // An explicit request overrides an earlier manual stop of the phone.
    if (MirrorManager *mirror = backend::mirrorManager())
        mirror->startMirror(s, true);
}

void DeviceListViewModelBridge::startMirrorSelectDevice()
{
    const QList<QmlDevice *> devices = selectedDevices();
    if (devices.isEmpty())
        return;
    // Every selected phone is queued first, so the watch below sees the whole batch pending.
    for (const QmlDevice *d : devices)
        startMirror(d->serial());
    // Phones beyond the parallel limit wait in the start queue: the outcome comes when the last one settled.
    QPointer<MirrorManager> mirror = backend::mirrorManager();
    // The watch is parented to this bridge. Its predicate reads the manager through a QPointer, so
    // a destroyed manager reports nothing pending instead of being dereferenced.
    auto *watch =
        new MirrorStartWatch(devices, MirrorStartWatch::kDefaultTimeoutMs, this,
                             [mirror](const QString &serial) { return mirror && mirror->isStartPending(serial); });
    // Relays the tally, and the toast is an error if even one phone failed.
    connect(watch, &MirrorStartWatch::finished, this, [this](int succeeded, int failed) {
        emit mirrorStartFinished(succeeded, failed);
        const QString text = tr("Mirroring started on %1 device(s), %2 failed").arg(succeeded).arg(failed);
        if (failed > 0)
            emit signalShowToastError(text);
        else
            emit signalShowToastInfo(text);
    });
}

void DeviceListViewModelBridge::stopMirrorSelectDevice()
{
    MirrorManager *mirror = backend::mirrorManager();
    const QList<QmlDevice *> devices = selectedDevices();
    if (!mirror || devices.isEmpty())
        return;
    int stopped = 0;
    for (const QmlDevice *d : devices) {
        // Whether the phone was running is read before stopMirror changes its state; stopMirror is
        // still called for every selected phone.
        const bool running = mirror->isMirroring(d->serial()) || d->deviceState() == QmlDevice::Starting ||
                             d->deviceState() == QmlDevice::Mirroring;
        mirror->stopMirror(d->serial());
        stopped += running ? 1 : 0;
    }
    // With 5 selected and 3 running, this reports 3 stopped and 2 that were not mirroring.
    emit signalShowToastInfo(
        tr("Mirroring stopped on %1 device(s), %2 were not mirroring").arg(stopped).arg(devices.size() - stopped));
}

void DeviceListViewModelBridge::restartMirroringWithNewConfig()
{
    if (MirrorManager *mirror = backend::mirrorManager())
        mirror->restartMirrorsWithNewConfig();
}

// Builds the adb argument lists: (1080, 1920, false, 440) gives "shell wm size 1080x1920" then
// "shell wm density 440"; original gives only "shell wm size reset"; a zero width, when not
// original, gives none.
QList<QStringList> DeviceListViewModelBridge::resolutionCommands(int w, int h, bool original, int dpi)
{
    QStringList size{QStringLiteral("shell"), QStringLiteral("wm"), QStringLiteral("size")};
    if (original) {
        size << QStringLiteral("reset");
    } else {
        if (w <= 0 || h <= 0)
            return {};
        size << QStringLiteral("%1x%2").arg(w).arg(h);
    }
    QList<QStringList> out{size};
    // Restoring the phone's own size leaves its density alone.
    if (!original && dpi > 0)
        out << QStringList{QStringLiteral("shell"), QStringLiteral("wm"), QStringLiteral("density"),
                           QString::number(dpi)};
    return out;
}

bool DeviceListViewModelBridge::setResolutionSelectDevice(int w, int h, bool original, int dpi)
{
    const QList<QStringList> commands = resolutionCommands(w, h, original, dpi);
    // The return value reflects only whether commands were built; the toast and true follow even
    // when no phone is selected.
    if (commands.isEmpty())
        return false;
    const QStringList serials = getSelectedDevicesSerials();
    if (m_commands && !serials.isEmpty()) {
        // Size and density go out as two separate jobs under their own tags, with one unit per
        // selected serial.
        m_commands->startJob(QStringLiteral("resolution"), QStringLiteral("set-resolution"),
                             operations::commandUnits(serials, commands.first()));
        if (commands.size() > 1)
            m_commands->startJob(QStringLiteral("density"), QStringLiteral("set-density"),
                                 operations::commandUnits(serials, commands.at(1)));
    }
    emit signalShowToastInfo(tr("分辨率设置已下发"));
    return true;
}

void DeviceListViewModelBridge::openWifiAdb(const QString &serial)
{
    if (m_scanner)
        m_scanner->openWifiAdb(serial);
}

void DeviceListViewModelBridge::closeWifiAdb(const QString &serial)
{
    if (m_scanner)
        m_scanner->closeWifiAdb(serial);
}

void DeviceListViewModelBridge::setCaptureOrientationSelectDevice(int lock, int angle)
{
    const QList<QmlDevice *> devices = selectedDevices();
    QStringList serials;
    for (QmlDevice *d : devices) {
        d->setCaptureOrientationLock(lock);
        // The angle is kept only while a lock is set; clearing the lock resets the orientation to
        // 0.
        d->setCaptureOrientation(lock != 0 ? angle : 0);
        serials << d->serial();
    }
    // A running session keeps its orientation until it is started again.
    if (MirrorManager *mirror = backend::mirrorManager())
        mirror->restartMirrorsForDevices(serials);
    // The restart request also goes out when the selection is empty.
    emit signalShowToastInfo(tr("投屏方向已设置"));
}

void DeviceListViewModelBridge::setFilterConnectType(const QString &t)
{
    if (m_proxy)
        m_proxy->setConnectTypeFilter(t);
}

void DeviceListViewModelBridge::setSearchKey(const QString &k)
{
    if (m_proxy)
        m_proxy->setSearchKey(k);
}

void DeviceListViewModelBridge::setFilterGroup(int g)
{
    // Keeps currentGroup in step with the proxy's group filter; removeCurrentGroupSelectDevice
    // depends on this.
    setCurrentGroup(g);
    if (m_proxy)
        m_proxy->setGroupFilter(g);
}

void DeviceListViewModelBridge::addGroup(const QStringList &serials, int groupId)
{
    for (const QString &serial : serials) {
        if (QmlDevice *d = getDeviceViewModelBySerial(serial))
            d->setGroupId(groupId);
    }
}

void DeviceListViewModelBridge::removeGroup(const QStringList &serials, int groupId)
{
    // A device is in at most one group: leaving any group makes it ungrouped.
    Q_UNUSED(groupId);
    // The group id argument is ignored, so every listed device is reset to group 0 regardless of
    // which group was named.
    for (const QString &serial : serials) {
        if (QmlDevice *d = getDeviceViewModelBySerial(serial))
            d->setGroupId(0);
    }
}

void DeviceListViewModelBridge::addGroupSelectDevice(int groupId)
{
    addGroup(getSelectedDevicesSerials(), groupId);
}

void DeviceListViewModelBridge::removeCurrentGroupSelectDevice()
{
    // Passes the current group, which removeGroup does not use.
    removeGroup(getSelectedDevicesSerials(), m_currentGroup);
}

void DeviceListViewModelBridge::removeRemoteDeviceSelectDevice()
{
    if (!m_commands)
        return;
    // The row stays: the next listing marks it offline or removes it.
    for (const QmlDevice *d : selectedDevices()) {
        // Only remote devices are disconnected, each in its own job whose single unit has an empty
        // serial and carries the device's serial as the disconnect argument.
        if (d->isRemote())
            m_commands->startJob(QStringLiteral("disconnect"), QStringLiteral("disconnect"),
                                 operations::commandUnits({QString()}, {QStringLiteral("disconnect"), d->serial()}));
    }
}

QString DeviceListViewModelBridge::wallpaperPath(int number)
{
    // Beside the program, in the user's data folder or in the installed data folder.
    return platform::programFilePath(QStringLiteral("wallpaper/%1.jpg").arg(number <= 0 ? 1 : number));
}

void DeviceListViewModelBridge::setWallpaperNumberSelectDevice(int number)
{
    const QStringList serials = getSelectedDevicesSerials();
    if (serials.isEmpty())
        return;
    const QString file = wallpaperPath(number);
    // The file is checked before the command service, so a missing wallpaper shows an error toast
    // even without one.
    if (!QFileInfo(file).isFile()) {
        qWarning().noquote() << "[wallpaper] missing" << file;
        emit signalShowToastError(tr("未找到对应编号的壁纸文件"));
        return;
    }
    if (!m_commands)
        return;
    operations::PushPlan plan;
    // The local file is passed as a file URL and pushed into the phones' Pictures folder.
    plan.files = QStringList{QUrl::fromLocalFile(file).toString()};
    plan.folder = QStringLiteral("/sdcard/Pictures/");
    operations::Job *job = m_commands->createJob(QStringLiteral("wallpaper"), QStringLiteral("wallpaper"),
                                                 operations::pushUnits(serials, plan));
    // The report is hooked up before the job starts, so it cannot miss the outcome; true counts
    // phones by their pushes.
    reportBatch(job, true);
    job->start();
    emit signalShowToastInfo(tr("壁纸已推送，请在设备上设置"));
}

void DeviceListViewModelBridge::removeAllTasksSelectDevice()
{
    // Another component owns the tasks; with nothing selected it receives an empty list.
    emit signalRemoveTasksForDevices(getSelectedDevicesSerials());
    emit signalShowToastInfo(tr("已清除选中设备的定时任务"));
}

void DeviceListViewModelBridge::openSingleWindowSelectDevice()
{
    const QList<QmlDevice *> devices = selectedDevices();
    if (devices.isEmpty())
        return;
    // A single phone uses its own signal with a plain serial instead of a list.
    if (devices.size() == 1) {
        devices.first()->setSingleWindow(true);
        emit signalShowSingleWindow(devices.first()->serial());
        return;
    }
    QStringList serials;
    for (QmlDevice *d : devices) {
        d->setSingleWindow(true);
        serials << d->serial();
    }
    emit signalShowSelectSingleWindows(serials);
}

void DeviceListViewModelBridge::closeSingleWindowSelectDevice()
{
    QStringList serials;
    // Every selected device is flagged, and an empty selection still emits an empty list.
    for (QmlDevice *d : selectedDevices()) {
        d->setSingleWindow(false);
        serials << d->serial();
    }
    emit signalCloseSelectSingleWindows(serials);
}

void DeviceListViewModelBridge::refreshHistoryDevices()
{
    if (!m_model)
        return;
    // With history hidden, every offline row is removed, whether or not it came from the history.
    if (!DeviceListModel::showHistoryDevices()) {
        for (const QmlDevice *d : m_model->devices()) {
            if (d->deviceState() == QmlDevice::Offline)
                m_model->removeDevice(d->serial());
        }
        return;
    }
    // With history shown, stored serials not already in the model are added as offline rows;
    // existing rows keep their state.
    for (const QString &serial : DeviceListModel::historySerials()) {
        if (!m_model->getBySerial(serial))
            m_model->addDevice(serial)->setDeviceState(QmlDevice::Offline);
    }
}

void DeviceListViewModelBridge::removeHistoryDeviceSelectDevice()
{
    if (!m_model)
        return;
    int removed = 0;
    const QStringList serials = getSelectedDevicesSerials();
    // History entries go for every selected serial, but only offline rows are removed, so a
    // connected phone keeps its row and is not counted.
    DeviceListModel::removeHistorySerials(serials);
    for (const QString &serial : serials) {
        const QmlDevice *d = m_model->getBySerial(serial);
        if (d && d->deviceState() == QmlDevice::Offline) {
            m_model->removeDevice(serial);
            ++removed;
        }
    }
    qInfo().noquote() << "[history] removed" << removed << "offline device(s), history left"
                      << DeviceListModel::historySerials().size();
    emit signalShowToastInfo(tr("已清除 %1 台历史设备").arg(removed));
}

/*
 * Holds the device list as a vector of QmlDevice rows with a serial index kept in step with it.
 * addDevice appends a row and records the serial in the stored history; removeDevice takes the row
 * out and defers deletion. Device signals are forwarded as deviceStateChanged or turned into
 * dataChanged for the row, found by pointer. History additions are synced once per event-loop
 * turn; removals sync at once.
 */
#include "devicelist/devicelistmodel.h"

#include "configtable.h"
#include "devicelist/qmldevice.h"
#include "settingsstore.h"

#include <QTimer>

DeviceListModel::DeviceListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : m_devices.size();
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_devices.size())
        return {};
    QmlDevice *device = m_devices.at(index.row());
    switch (role) {
    case DeviceViewModelRole:
    // Both roles give the same QmlDevice as a QObject, which QML and the filter proxy cast back.
    case DeviceRole: return QVariant::fromValue<QObject *>(device);
    case SerialRole: return device->serial();
    case NumberRole: return device->number();
    case NameRole: return device->name();
    case StateRole: return device->deviceState();
    case ConnectTypeRole: return device->connectType();
    case HostControlRole: return device->hostControl();
    case SelectRole: return device->select();
    case IsRemoteRole: return device->isRemote();
    case SharedRole: return device->shared();
    case GroupIdRole: return device->groupId();
    case IpAddressRole: return device->ipAddress();
    default: return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    // DeviceRole is answered by data() but deliberately unnamed.
    return {
        {DeviceViewModelRole, "deviceViewModel"},
        {SerialRole, "serial"},
        {NumberRole, "number"},
        {NameRole, "name"},
        {StateRole, "deviceState"},
        {ConnectTypeRole, "connectType"},
        {HostControlRole, "hostControl"},
        {SelectRole, "select"},
        {IsRemoteRole, "isRemote"},
        {SharedRole, "shared"},
        {GroupIdRole, "groupId"},
        {IpAddressRole, "ipAddress"},
    };
}

QmlDevice *DeviceListModel::getBySerial(const QString &serial) const
{
    // Serials are unique in the list, so the index gives what a scan in row order would.
    return m_bySerial.value(serial, nullptr);
}

QmlDevice *DeviceListModel::getByNumber(int number) const
{
    // A linear scan; numbers may repeat, so the first row with that number wins.
    for (QmlDevice *device : m_devices) {
        if (device->number() == number)
            return device;
    }
    return nullptr;
}

int DeviceListModel::indexOf(const QmlDevice *device) const
{
    return m_devices.indexOf(const_cast<QmlDevice *>(device));
}

void DeviceListModel::notifyRow(QmlDevice *device, int role)
{
    // Looked up when the notification arrives: rows shift as others are removed.
    const int row = indexOf(device);
    if (row < 0)
        return;
    const QModelIndex idx = index(row);
    emit dataChanged(idx, idx, {role});
}

QmlDevice *DeviceListModel::addDevice(const QString &serial)
{
    // A serial already listed yields its existing device, and no row, history entry or signal is
    // added.
    if (QmlDevice *existing = getBySerial(serial))
        return existing;
    addHistorySerial(serial);

    const int row = m_devices.size();
    beginInsertRows(QModelIndex(), row, row);
    auto *device = new QmlDevice(serial, this);
    // Numbers derive from the row count and are not made unique: a stored
    // number wins, even if another row has it.
    if (device->number() == 0)
        device->setNumber(row + 1);
    connect(device, &QmlDevice::deviceStateChanged, this, &DeviceListModel::deviceStateChanged);
    connect(device, &QmlDevice::selectChanged, this, &DeviceListModel::deviceStateChanged);
    connect(device, &QmlDevice::hostControlChanged, this, &DeviceListModel::deviceStateChanged);
    // A group change must reach the filter proxies as a row change, so it is announced with
    // GroupIdRole besides the general signal.
    connect(device, &QmlDevice::groupIdChanged, this, [this, device] {
        notifyRow(device, GroupIdRole);
        emit deviceStateChanged();
    });
    m_devices.append(device);
    m_bySerial.insert(serial, device);
    endInsertRows();

    connect(device, &QmlDevice::numberChanged, this, [this, device] { notifyRow(device, NumberRole); });
    emit countChanged();
    return device;
}

void DeviceListModel::removeDevice(const QString &serial)
{
    // Scans rows so the index is known for beginRemoveRows; an unknown serial changes nothing.
    for (int row = 0; row < m_devices.size(); ++row) {
        if (m_devices.at(row)->serial() != serial)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        QmlDevice *device = m_devices.takeAt(row);
        m_bySerial.remove(serial);
        // Deferred: callers holding the pointer may still use it in this event.
        device->deleteLater();
        endRemoveRows();
        emit countChanged();
        return;
    }
}

bool DeviceListModel::showHistoryDevices()
{
    return config::value<bool>(config::Key::ShowHistoryDevices);
}

QStringList DeviceListModel::historySerials()
{
    return config::value<QStringList>(config::Key::HistoryDevices);
}

void DeviceListModel::syncSoon()
{
    // One write per event-loop turn: a listing that brings hundreds of new
    // phones would otherwise rewrite the whole store once per phone.
    static bool pending = false;
    // `pending` is static and shared by every caller, so several additions in one turn lead to a
    // single sync on the next event-loop run.
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, [] {
        pending = false;
        varelSettings()->sync();
    });
}

void DeviceListModel::addHistorySerial(const QString &serial)
{
    if (serial.isEmpty())
        return;
    QStringList list = historySerials();
    // The order of first sighting is kept, and a known serial is not written again.
    if (list.contains(serial))
        return;
    list.append(serial);
    config::write(config::Key::HistoryDevices, list);
    syncSoon();
}

void DeviceListModel::removeHistorySerials(const QStringList &serials)
{
    if (serials.isEmpty())
        return;
    QStringList list = historySerials();
    for (const QString &serial : serials)
        list.removeAll(serial);
    config::write(config::Key::HistoryDevices, list);
    // Synced at once, not through syncSoon.
    varelSettings()->sync();
}

#include "batch/faultdetectviewmodel.h"

#include "bridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"

FaultDetectViewModel::FaultDetectViewModel(QObject *parent)
    : FaultDetectViewModel(backend::sharedModel(), parent)
{
}

FaultDetectViewModel::FaultDetectViewModel(DeviceListModel *devices, QObject *parent)
    : QAbstractListModel(parent)
    , m_devices(devices)
{
}

int FaultDetectViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant FaultDetectViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case DeviceSerialRole:
        return r.serial;
    case DeviceNumberRole:
        return r.number;
    case DeviceNameRole:
        return r.name;
    case DeviceStateRole:
        return r.state;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> FaultDetectViewModel::roleNames() const
{
    return {{DeviceSerialRole, "deviceSerial"},
            {DeviceNumberRole, "deviceNumber"},
            {DeviceNameRole, "deviceName"},
            {DeviceStateRole, "deviceState"}};
}

QString FaultDetectViewModel::rowState(int deviceState)
{
    switch (deviceState) {
    case QmlDevice::Connected:
    case QmlDevice::Starting:
    case QmlDevice::Mirroring:
        return QStringLiteral("device");
    case QmlDevice::Unauthorized:
        return QStringLiteral("unauthorized");
    case QmlDevice::Offline:
        return QStringLiteral("offline");
    default:
        return QStringLiteral("unknown");
    }
}

void FaultDetectViewModel::updateDeviceList()
{
    // Copies, not the devices: a phone removed later keeps its row until the next update.
    QVector<Row> rows;
    int connected = 0, unauthorized = 0, offline = 0;
    const QVector<QmlDevice *> devices = m_devices ? m_devices->devices() : QVector<QmlDevice *>();
    for (QmlDevice *d : devices) {
        if (!d)
            continue;
        Row row{d->serial(), d->number(), d->name(), rowState(d->deviceState())};
        connected += row.state == QLatin1String("device") ? 1 : 0;
        unauthorized += row.state == QLatin1String("unauthorized") ? 1 : 0;
        offline += row.state == QLatin1String("offline") ? 1 : 0;
        rows << row;
    }
    if (!m_rows.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
        m_rows.clear();
        endRemoveRows();
    }
    if (!rows.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, rows.size() - 1);
        m_rows = rows;
        endInsertRows();
    }
    m_total = m_devices ? m_devices->rowCount() : 0;
    m_connected = connected;
    m_unauthorized = unauthorized;
    m_offline = offline;
    emit signalDeviceCountChanged(m_total, m_connected, m_unauthorized, m_offline);
}

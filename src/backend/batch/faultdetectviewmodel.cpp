#include "batch/faultdetectviewmodel.h"

#include "adbprocesstarget.h"

#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "mirror/mirrormanager.h"
#include "services.h"

#include <algorithm>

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
    return value(m_rows.at(index.row()), role);
}

QVariant FaultDetectViewModel::value(const Row &r, int role) const
{
    const StreamHealth &h = r.health;
    switch (role) {
    case DeviceSerialRole:
        return r.serial;
    case DeviceNumberRole:
        return r.number;
    case DeviceNameRole:
        return r.name;
    case DeviceStateRole:
        return r.state;
    case HealthValidRole:
        return h.valid;
    case ReceivedFpsRole:
        return h.receivedFps;
    case ShownFpsRole:
        return h.shownFps;
    case SkippedRole:
        return h.skipped;
    case LatencyMsRole:
        return h.latencyP50Ms;
    case BitRateRole:
        return h.bitRate;
    case RestartsRole:
        return h.restarts;
    case ControlUpRole:
        return h.controlUp;
    case BehindRole:
        return h.behind();
    case ProblemRole:
        return h.problem();
    case SkippingBehindRole:
        return h.skippingBehind();
    case LatencyBehindRole:
        return h.latencyBehind();
    case DeviceHostRole:
        // The phone's adb server; empty for this PC's own.
        return qsc::adbtarget::serverOf(r.serial).key();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> FaultDetectViewModel::roleNames() const
{
    return {{DeviceSerialRole, "deviceSerial"},
            {DeviceNumberRole, "deviceNumber"},
            {DeviceNameRole, "deviceName"},
            {DeviceStateRole, "deviceState"},
            {HealthValidRole, "healthValid"},
            {ReceivedFpsRole, "receivedFps"},
            {ShownFpsRole, "shownFps"},
            {SkippedRole, "skipped"},
            {LatencyMsRole, "latencyMs"},
            {BitRateRole, "bitRate"},
            {RestartsRole, "restarts"},
            {ControlUpRole, "controlUp"},
            {BehindRole, "behind"},
            {ProblemRole, "problem"},
            {SkippingBehindRole, "skippingBehind"},
            {LatencyBehindRole, "latencyBehind"},
            {DeviceHostRole, "deviceHost"}};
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
        Row row{d->serial(), d->number(), d->name(), rowState(d->deviceState()), StreamHealth(), rows.size()};
        if (const MirrorManager *mirror = backend::mirrorManager(); mirror && mirror->isMirroring(row.serial))
            row.health = mirror->healthOf(row.serial);
        connected += row.state == QLatin1String("device") ? 1 : 0;
        unauthorized += row.state == QLatin1String("unauthorized") ? 1 : 0;
        offline += row.state == QLatin1String("offline") ? 1 : 0;
        rows << row;
    }
    sortRows(rows);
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

void FaultDetectViewModel::sortRows(QVector<Row> &rows) const
{
    const int role = roleNames().key(m_sortColumn.toUtf8(), -1);
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        if (a.health.problem() != b.health.problem())
            return a.health.problem();
        if (role < 0)
            return a.listOrder < b.listOrder;
        const QVariant va = value(a, role);
        const QVariant vb = value(b, role);
        // Phones without health figures go last, whichever way round.
        if (role >= HealthValidRole && a.health.valid != b.health.valid)
            return a.health.valid;
        const bool less = va.type() == QVariant::String ? va.toString().localeAwareCompare(vb.toString()) < 0
                                                        : va.toDouble() < vb.toDouble();
        const bool greater = va.type() == QVariant::String ? vb.toString().localeAwareCompare(va.toString()) < 0
                                                           : vb.toDouble() < va.toDouble();
        if (!less && !greater)
            return a.listOrder < b.listOrder;
        return m_sortDescending ? greater : less;
    });
}

void FaultDetectViewModel::sortBy(const QString &column)
{
    if (column == m_sortColumn)
        m_sortDescending = !m_sortDescending;
    else
        m_sortDescending = false;
    m_sortColumn = column;
    emit sortChanged();
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    sortRows(m_rows);
    endResetModel();
}

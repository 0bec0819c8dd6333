#include "discovery/scanwifibridge.h"

#include "configtable.h"
#include "settingsstore.h"

#include <QDebug>
#include <QTcpSocket>
#include <QTimer>

ScanWifiBridge::ScanWifiBridge(QObject *parent)
    : QAbstractListModel(parent)
{
    load();
    refreshFlags();
}

ScanWifiBridge::~ScanWifiBridge()
{
    stopScanWifi();
}

quint32 ScanWifiBridge::ipToNum(const QString &ip)
{
    const QStringList pieces = ip.split(QLatin1Char('.'));
    if (pieces.size() != 4)
        return 0;
    quint32 number = 0;
    for (const QString &piece : pieces) {
        bool ok = false;
        const int value = piece.toInt(&ok, 10);
        if (!ok || value < 0 || value > 255)
            return 0;
        number = (number << 8) | quint32(value);
    }
    return number;
}

QString ScanWifiBridge::numToIp(quint32 number)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((number >> 24) & 0xff)
        .arg((number >> 16) & 0xff)
        .arg((number >> 8) & 0xff)
        .arg(number & 0xff);
}

void ScanWifiBridge::load()
{
    const QStringList entries = config::value<QStringList>(config::Key::ScanWifiIpRanges);
    for (const QString &entry : entries) {
        const QStringList pieces = entry.split(QLatin1Char('|'));
        if (pieces.size() < 6)
            continue;
        IpRange range;
        range.id = pieces.at(0).toInt();
        range.startIp = pieces.at(1);
        range.stopIp = pieces.at(2);
        range.startPort = pieces.at(3).toInt();
        range.stopPort = pieces.at(4).toInt();
        range.selected = pieces.at(5) == QLatin1String("1");
        m_ranges.append(range);
        m_nextRangeId = std::max(m_nextRangeId, range.id + 1);
    }
}

void ScanWifiBridge::save() const
{
    QStringList entries;
    for (const IpRange &r : m_ranges) {
        entries << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(QString::number(r.id), r.startIp, r.stopIp, QString::number(r.startPort),
                            QString::number(r.stopPort), r.selected ? QStringLiteral("1") : QStringLiteral("0"));
    }
    config::write(config::Key::ScanWifiIpRanges, entries);
    varelSettings()->sync();
}

void ScanWifiBridge::refreshFlags()
{
    bool any = false;
    bool all = !m_ranges.isEmpty();
    for (const IpRange &r : m_ranges) {
        any = any || r.selected;
        all = all && r.selected;
    }
    if (any != m_selectedIpRange) {
        m_selectedIpRange = any;
        emit signalSelectedIpRangeChanged(any);
    }
    if (all != m_selectedAllIpRange) {
        m_selectedAllIpRange = all;
        emit signalSelectedAllIpRangeChanged(all);
    }
}

int ScanWifiBridge::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_ranges.size();
}

QVariant ScanWifiBridge::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_ranges.size())
        return QVariant();
    const IpRange &r = m_ranges.at(index.row());
    switch (role) {
    case IpRangeIdRole:
        return r.id;
    case StartIpRole:
        return r.startIp;
    case StopIpRole:
        return r.stopIp;
    case StartPortRole:
        return r.startPort;
    case StopPortRole:
        return r.stopPort;
    case SelectRole:
        return r.selected;
    default:
        return QVariant();
    }
}

bool ScanWifiBridge::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != SelectRole || !index.isValid() || index.row() < 0 || index.row() >= m_ranges.size())
        return false;
    IpRange &r = m_ranges[index.row()];
    const bool selected = value.toBool();
    if (r.selected == selected)
        return true;
    r.selected = selected;
    emit dataChanged(index, index, {SelectRole});
    refreshFlags();
    save();
    return true;
}

Qt::ItemFlags ScanWifiBridge::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

QHash<int, QByteArray> ScanWifiBridge::roleNames() const
{
    return {{IpRangeIdRole, "ipRangeId"}, {StartIpRole, "startIp"},   {StopIpRole, "stopIp"},
            {StartPortRole, "startPort"}, {StopPortRole, "stopPort"}, {SelectRole, "select"}};
}

void ScanWifiBridge::addIpRange(const QString &startIp, const QString &stopIp, const QString &startPort,
                                const QString &stopPort)
{
    IpRange range;
    range.id = m_nextRangeId++;
    range.startIp = startIp;
    range.stopIp = stopIp;
    range.startPort = startPort.toInt();
    range.stopPort = stopPort.toInt();
    range.selected = true;
    const int row = m_ranges.size();
    beginInsertRows(QModelIndex(), row, row);
    m_ranges.append(range);
    endInsertRows();
    refreshFlags();
    save();
}

void ScanWifiBridge::removeIpRange(int ipRangeId)
{
    for (int row = 0; row < m_ranges.size(); ++row) {
        if (m_ranges.at(row).id != ipRangeId)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_ranges.remove(row);
        endRemoveRows();
        break;
    }
    refreshFlags();
    save();
}

void ScanWifiBridge::selectIpRange(int ipRangeId, bool checked)
{
    for (int row = 0; row < m_ranges.size(); ++row) {
        if (m_ranges.at(row).id != ipRangeId)
            continue;
        if (m_ranges.at(row).selected != checked) {
            m_ranges[row].selected = checked;
            emit dataChanged(index(row), index(row), {SelectRole});
        }
        break;
    }
    refreshFlags();
    save();
}

void ScanWifiBridge::selectAllIpRange(bool checked)
{
    if (m_ranges.isEmpty())
        return;
    for (IpRange &r : m_ranges)
        r.selected = checked;
    emit dataChanged(index(0), index(m_ranges.size() - 1), {SelectRole});
    refreshFlags();
    save();
}

bool ScanWifiBridge::selectIpRangeIsValid() const
{
    qint64 endpoints = 0;
    for (const IpRange &r : m_ranges) {
        if (!r.selected)
            continue;
        const quint32 start = ipToNum(r.startIp);
        const quint32 stop = ipToNum(r.stopIp);
        if (start == 0 || stop == 0 || stop < start || r.stopPort < r.startPort)
            return false;
        // 64-bit: a whole address space times many ports must not wrap into the bound.
        endpoints += qint64(r.stopPort - r.startPort + 1) * (qint64(stop) - qint64(start) + 1);
        if (endpoints > kMaxEndpoints)
            return false;
    }
    return endpoints >= 1;
}

void ScanWifiBridge::startScanWifi()
{
    if (m_scanning)
        return;
    m_targets.clear();
    // Counted before anything is built: an unchecked range over a whole address
    // space would otherwise allocate billions of targets.
    qint64 total = 0;
    for (const IpRange &r : m_ranges) {
        const quint32 start = ipToNum(r.startIp);
        const quint32 stop = ipToNum(r.stopIp);
        if (r.selected && start != 0 && stop != 0 && stop >= start && r.stopPort >= r.startPort)
            total += qint64(r.stopPort - r.startPort + 1) * (qint64(stop) - qint64(start) + 1);
    }
    if (total > kMaxEndpoints) {
        qWarning().noquote() << "[scan] refused:" << total << "endpoints exceed" << kMaxEndpoints;
        emit signalScanWifiFinished(0);
        return;
    }
    for (const IpRange &r : m_ranges) {
        if (!r.selected)
            continue;
        const quint32 start = ipToNum(r.startIp);
        const quint32 stop = ipToNum(r.stopIp);
        if (start == 0 || stop == 0 || stop < start)
            continue;
        for (quint64 address = start; address <= stop; ++address) {
            for (int port = r.startPort; port <= r.stopPort; ++port)
                m_targets.append({numToIp(quint32(address)), port});
        }
    }
    if (m_targets.isEmpty()) {
        emit signalScanWifiFinished(0);
        return;
    }
    m_scanning = true;
    m_nextTarget = 0;
    m_doneCount = 0;
    m_foundCount = 0;
    qInfo().noquote() << "[scan] probing" << m_targets.size() << "endpoint(s)";
    emit signalScanWifiStarted(m_targets.size());
    pumpScan();
}

void ScanWifiBridge::pumpScan()
{
    if (!m_scanning)
        return;
    while (m_nextTarget < m_targets.size() && m_sockets.size() < kMaxProbes) {
        const Target target = m_targets.at(m_nextTarget++);
        auto *socket = new QTcpSocket(this);
        socket->setProperty("targetIp", target.ip);
        socket->setProperty("targetPort", target.port);
        connect(socket, &QTcpSocket::connected, this, [this, socket] { endProbe(socket, true); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { endProbe(socket, false); });
        m_sockets.insert(socket);
        // Bound to the socket: the timer dies with it.
        QTimer::singleShot(kProbeTimeoutMs, socket, [this, socket] { endProbe(socket, false); });
        socket->connectToHost(target.ip, quint16(target.port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    }
    if (m_sockets.isEmpty() && m_nextTarget >= m_targets.size()) {
        m_scanning = false;
        qInfo().noquote() << "[scan] finished:" << m_foundCount << "found";
        emit signalScanWifiFinished(m_foundCount);
    }
}

void ScanWifiBridge::endProbe(QTcpSocket *socket, bool connected)
{
    if (!m_sockets.contains(socket))
        return;
    if (connected) {
        ++m_foundCount;
        emit wifiDeviceFound(socket->property("targetIp").toString(), socket->property("targetPort").toInt());
        if (!m_sockets.contains(socket))
            return; // a receiver stopped the scan
    }
    m_sockets.remove(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    ++m_doneCount;
    emit signalScanWifiProgress(m_doneCount, m_targets.size());
    pumpScan();
}

void ScanWifiBridge::stopScanWifi()
{
    if (!m_scanning)
        return;
    m_scanning = false;
    m_nextTarget = m_targets.size();
    for (QTcpSocket *socket : qAsConst(m_sockets)) {
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
    m_sockets.clear();
    qInfo().noquote() << "[scan] stopped";
}

/*
 * Builds the fault-detection table from snapshots. updateDeviceList copies each phone from the
 * device list, together with its stream health from the mirror manager and its vitals and
 * attention from the fleet monitor. It then sorts the copies and replaces the rows. Sorting
 * follows the column chosen by sortBy and keeps problem rows first. csv and exportCsv write the
 * same rows out as a spreadsheet file. Nothing is refreshed between updates, so values go stale
 * until the next call.
 */
#include "batch/faultdetectviewmodel.h"

#include "adbprocesstarget.h"

#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "fleet/fleetmonitor.h"
#include "fleet/vitalsparser.h"
#include "mirror/mirrormanager.h"
#include "services.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

// The constructor QML uses, since the type is registered for creation there; it reads the shared
// device list.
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

// Shared by data() and the sort, so the table and the sort order read the same value for each
// role.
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
        return r.problem();
    case SkippingBehindRole:
        return h.skippingBehind();
    case LatencyBehindRole:
        return h.latencyBehind();
    case DeviceHostRole:
        // The phone's adb server; empty for this PC's own.
        return qsc::adbtarget::serverOf(r.serial).key();
    case VitalsValidRole:
        return r.vitals.read();
    case BatteryLevelRole:
        return r.vitals.level;
    case ChargingRole:
        return r.vitals.charging;
    case TemperatureRole:
        // NaN rather than 0 when no temperature was read, so an unread value differs from any real
        // reading.
        return r.vitals.hasTemperature ? r.vitals.temperatureC : std::nan("");
    case FreeSpaceRole:
        return double(r.vitals.freeBytes());
    case AndroidVersionRole:
        return r.vitals.androidVersion;
    case UsbPathRole:
        return r.vitals.usbPath;
    case HubRole:
        return fleet::hubOf(r.vitals.usbPath);
    case AttentionRole:
        return r.attention;
    case RecoveryRole:
        return r.recovery;
    case NeedsAttentionRole:
        return r.needsAttention;
    case RecoveryStepsRole:
        return r.recoverySteps;
    case SlotLabelRole:
        return r.slotLabel;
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
            {DeviceHostRole, "deviceHost"},
            {VitalsValidRole, "vitalsValid"},
            {BatteryLevelRole, "batteryLevel"},
            {ChargingRole, "charging"},
            {TemperatureRole, "temperature"},
            {FreeSpaceRole, "freeSpace"},
            {AndroidVersionRole, "androidVersion"},
            {UsbPathRole, "usbPath"},
            {HubRole, "hub"},
            {AttentionRole, "attention"},
            {RecoveryRole, "recovery"},
            {NeedsAttentionRole, "needsAttention"},
            {RecoveryStepsRole, "recoverySteps"},
            {SlotLabelRole, "slotLabel"}};
}

QString FaultDetectViewModel::rowState(int deviceState)
{
    // Starting and Mirroring are still an online, authorised phone, so they share "device" with
    // Connected. Unlisted states become "unknown" and are counted in none of the three totals.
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
    if (!m_fleet)
        m_fleet = backend::existingFleetMonitor();
    QVector<Row> rows;
    int connected = 0, unauthorized = 0, offline = 0;
    const QVector<QmlDevice *> devices = m_devices ? m_devices->devices() : QVector<QmlDevice *>();
    for (QmlDevice *d : devices) {
        if (!d)
            continue;
        // listOrder is the phone's position in the device list. It breaks ties, and it is the
        // order used when the sort column names no role.
        Row row{d->serial(), d->number(), d->name(), rowState(d->deviceState()), StreamHealth(), rows.size()};
        // Health is read only for phones being mirrored; the others keep an invalid StreamHealth
        // and sort last on health columns.
        if (const MirrorManager *mirror = backend::mirrorManager(); mirror && mirror->isMirroring(row.serial))
            row.health = mirror->healthOf(row.serial);
        if (m_fleet) {
            row.vitals = m_fleet->vitals(row.serial);
            row.attention = m_fleet->attentionOf(row.serial);
            row.recovery = m_fleet->recoveryText(row.serial);
            row.needsAttention = m_fleet->needsAttention(row.serial);
            row.recoverySteps = m_fleet->recoverySteps(row.serial);
        }
        // The fleet monitor's USB path wins; the device's own path is used when the vitals carry
        // none.
        if (row.vitals.usbPath.isEmpty())
            row.vitals.usbPath = d->usbPath();
        row.slotLabel = d->slotLabel();
        connected += row.state == QLatin1String("device") ? 1 : 0;
        unauthorized += row.state == QLatin1String("unauthorized") ? 1 : 0;
        offline += row.state == QLatin1String("offline") ? 1 : 0;
        rows << row;
    }
    sortRows(rows);
    // Every row is replaced. Each begin/end pair is skipped when its side is empty, because
    // removing or inserting zero rows would give the invalid last index -1.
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
    // The total is the device list's row count, so it can exceed the sum of the three counts when
    // phones are in an unknown state or null entries were skipped.
    m_total = m_devices ? m_devices->rowCount() : 0;
    m_connected = connected;
    m_unauthorized = unauthorized;
    m_offline = offline;
    emit signalDeviceCountChanged(m_total, m_connected, m_unauthorized, m_offline);
}

void FaultDetectViewModel::sortRows(QVector<Row> &rows) const
{
    // The column is a role name such as "latencyMs"; the result is -1 when it names no role, which
    // leaves the list order.
    const int role = roleNames().key(m_sortColumn.toUtf8(), -1);
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        // Problem rows come first, whatever the column or direction.
        if (a.problem() != b.problem())
            return a.problem();
        if (role < 0)
            return a.listOrder < b.listOrder;
        const QVariant va = value(a, role);
        const QVariant vb = value(b, role);
        // Phones without health figures go last, whichever way round.
        if (role >= HealthValidRole && role <= LatencyBehindRole && a.health.valid != b.health.valid)
            return a.health.valid;
        // Unread vitals likewise go last on vitals columns. USB path and hub are left out because
        // the path can come from the device even when no vitals were read.
        if (role >= VitalsValidRole && role <= AttentionRole && role != UsbPathRole && role != HubRole &&
            a.vitals.read() != b.vitals.read())
            return a.vitals.read();
        // Strings compare by locale, everything else as numbers. less and greater are worked out
        // separately so that equal values fall back to list order, which keeps the ordering strict
        // for stable_sort.
        const bool less = va.type() == QVariant::String ? va.toString().localeAwareCompare(vb.toString()) < 0
                                                        : va.toDouble() < vb.toDouble();
        const bool greater = va.type() == QVariant::String ? vb.toString().localeAwareCompare(va.toString()) < 0
                                                           : vb.toDouble() < va.toDouble();
        if (!less && !greater)
            return a.listOrder < b.listOrder;
        // Descending swaps only this comparison, not the problem and missing-value rules above.
        return m_sortDescending ? greater : less;
    });
}

void FaultDetectViewModel::sortBy(const QString &column)
{
    // Example: sortBy("latencyMs") twice sorts ascending, then descending; a different column
    // starts ascending again.
    if (column == m_sortColumn)
        m_sortDescending = !m_sortDescending;
    else
        m_sortDescending = false;
    m_sortColumn = column;
    emit sortChanged();
    if (m_rows.isEmpty())
        return;
    // A reset here, unlike the remove and insert in updateDeviceList, since every row may move.
    beginResetModel();
    sortRows(m_rows);
    endResetModel();
}

namespace {
QString csvField(const QString &text)
{
    // Quoted only where needed; a leading formula sign is defused for spreadsheets.
    QString t = text;
    // Example: "=SUM(A1)" becomes '=SUM(A1) and, having changed, is quoted as "'=SUM(A1)". a,b
    // becomes "a,b", and a " inside a field is doubled.
    if (!t.isEmpty() && QStringLiteral("=+-@").contains(t.at(0)))
        t.prepend(QLatin1Char('\''));
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) || t != text)
        return QLatin1Char('"') + t.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return t;
}

QString attentionList(int flags)
{
    QStringList words;
    for (int kind : {fleet::Critical, fleet::Hot, fleet::LowBattery, fleet::StorageLow, fleet::BatteryWear}) {
        // Hot is not listed alongside Critical.
        if (!(flags & kind) || (kind == fleet::Hot && (flags & fleet::Critical)))
            continue;
        words << fleet::FleetMonitor::attentionWord(kind);
    }
    return words.join(QLatin1String("; "));
}
} // namespace

QString FaultDetectViewModel::csv() const
{
    QStringList lines{QStringLiteral("serial,number,name,slot,host,state,usb_path,hub,battery_percent,charging,"
                                     "source,health,temperature_c,data_free_mb,sdcard_free_mb,uptime_s,"
                                     "android,api,attention,recovery,read_at")};
    for (const Row &r : m_rows) {
        const fleet::Vitals &v = r.vitals;
        // Whole mebibytes, rounded down: 1572864 bytes gives 1. A negative count gives an empty
        // cell.
        auto mb = [](qint64 bytes) { return bytes < 0 ? QString() : QString::number(bytes / (1024 * 1024)); };
        QStringList f{
            csvField(r.serial),
            QString::number(r.number),
            csvField(r.name),
            csvField(qsc::adbtarget::serverOf(r.serial).key()),
            r.state,
            csvField(v.usbPath),
            csvField(fleet::hubOf(v.usbPath)),
            v.level < 0 ? QString() : QString::number(v.level),
            v.read() ? (v.charging ? QStringLiteral("yes") : QStringLiteral("no")) : QString(),
            v.source,
            v.health,
            v.hasTemperature ? QString::number(v.temperatureC, 'f', 1) : QString(),
            mb(v.dataFreeBytes),
            mb(v.sdcardFreeBytes),
            v.uptimeS < 0 ? QString() : QString::number(v.uptimeS),
            csvField(v.androidVersion),
            v.apiLevel < 0 ? QString() : QString::number(v.apiLevel),
            csvField(attentionList(r.attention) + (r.needsAttention ? QStringLiteral("; needs attention") : QString())),
            csvField(r.recovery),
            v.read() ? QDateTime::fromMSecsSinceEpoch(v.readAtMs).toString(Qt::ISODate) : QString()};
        lines << f.join(QLatin1Char(','));
    }
    // Ends with a newline, so the last row is terminated like the others.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString FaultDetectViewModel::exportCsv(const QString &path)
{
    QString target = path;
    // With no path given, writes phones-<date>-<time>.csv in Documents, or in the home folder when
    // the platform reports no Documents folder.
    if (target.isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty())
            folder = QDir::homePath();
        QDir().mkpath(folder);
        target =
            QDir(folder).filePath(QStringLiteral("phones-%1.csv")
                                      .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any older file intact.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv().toUtf8()) < 0 || !file.commit()) {
        m_lastError = file.errorString();
        qWarning().noquote() << "[fleet] CSV export to" << target << "failed:" << m_lastError;
        // Returns empty on failure, with the reason in m_lastError; on success it returns the path
        // written.
        return QString();
    }
    m_lastError.clear();
    return target;
}

/*
 * Holds a batch job's rows as plain copies keyed by serial. setPhones lays them out once, reading
 * each phone's number and name from the device list at that moment. Progress then arrives through
 * setState, addFailure and setOutput. Each change emits dataChanged for just that row and role,
 * and a change of state also emits countsChanged so the count properties are read again. Lookups
 * by serial are linear scans, so the setters ignore an unknown serial and the getters answer it
 * with an empty string or -1.
 */
#include "batch/batchresultmodel.h"

#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"

#include <QSet>

BatchResultModel::BatchResultModel(DeviceListModel *devices, QObject *parent)
    : QAbstractListModel(parent)
    , m_devices(devices)
{
}

int BatchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant BatchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case SerialRole:
        return r.serial;
    case NumberRole:
        return r.number;
    case NameRole:
        return r.name;
    case StateRole:
        return int(r.state);
    case MessageRole:
        // Every failure recorded so far, one a line, in the order they were added.
        return r.failures.join(QLatin1Char('\n'));
    case OutputRole:
        return r.output;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> BatchResultModel::roleNames() const
{
    return {{SerialRole, "serial"},
            {NumberRole, "number"},
            {NameRole, "name"},
            {StateRole, "phoneState"},
            {MessageRole, "message"},
            {OutputRole, "output"}};
}

void BatchResultModel::setPhones(const QStringList &serials, State state)
{
    // Rows are removed and inserted, never reset: the window's cells stay.
    if (!m_rows.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
        m_rows.clear();
        endRemoveRows();
    }
    QVector<Row> rows;
    QSet<QString> seen;
    // Example: ["A", "", "B", "A"] gives two rows, A then B; empty serials and repeats are
    // skipped.
    for (const QString &serial : serials) {
        if (serial.isEmpty() || seen.contains(serial))
            continue;
        seen.insert(serial);
        Row row;
        row.serial = serial;
        row.state = state;
        // A phone missing from the device list still gets a row, with number 0 and no name.
        if (QmlDevice *d = m_devices ? m_devices->getBySerial(serial) : nullptr) {
            row.number = d->number();
            row.name = d->name();
        }
        rows << row;
    }
    if (!rows.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, rows.size() - 1);
        m_rows = rows;
        endInsertRows();
    }
    // Emitted even when the new list is empty, so a cleared job resets its counts.
    emit countsChanged();
}

int BatchResultModel::rowOf(const QString &serial) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).serial == serial)
            return i;
    }
    return -1;
}

int BatchResultModel::countIn(State state) const
{
    int n = 0;
    for (const Row &r : m_rows)
        n += r.state == state ? 1 : 0;
    return n;
}

void BatchResultModel::changed(int row, const QVector<int> &roles)
{
    emit dataChanged(index(row), index(row), roles);
}

void BatchResultModel::setState(const QString &serial, State state)
{
    const int row = rowOf(serial);
    // Setting the same state again emits nothing.
    if (row < 0 || m_rows.at(row).state == state)
        return;
    m_rows[row].state = state;
    changed(row, {StateRole});
    emit countsChanged();
}

void BatchResultModel::setUnfinished(State state)
{
    for (const Row &r : qAsConst(m_rows)) {
        // Rows that are Idle, Succeeded, Failed or Cancelled keep their state.
        if (r.state == Waiting || r.state == Running)
            setState(r.serial, state);
    }
}

void BatchResultModel::addFailure(const QString &serial, const QString &text)
{
    const int row = rowOf(serial);
    if (row < 0)
        return;
    // Failures accumulate until clearFailures, or until setPhones replaces the rows.
    m_rows[row].failures << text;
    changed(row, {MessageRole});
}

void BatchResultModel::clearFailures(const QString &serial)
{
    const int row = rowOf(serial);
    if (row < 0 || m_rows.at(row).failures.isEmpty())
        return;
    m_rows[row].failures.clear();
    changed(row, {MessageRole});
}

void BatchResultModel::setOutput(const QString &serial, const QString &text)
{
    const int row = rowOf(serial);
    if (row < 0 || m_rows.at(row).output == text)
        return;
    m_rows[row].output = text;
    changed(row, {OutputRole});
}

QString BatchResultModel::outputOf(const QString &serial) const
{
    const int row = rowOf(serial);
    return row < 0 ? QString() : m_rows.at(row).output;
}

QString BatchResultModel::messageOf(const QString &serial) const
{
    const int row = rowOf(serial);
    return row < 0 ? QString() : m_rows.at(row).failures.join(QLatin1Char('\n'));
}

QStringList BatchResultModel::serials() const
{
    QStringList out;
    for (const Row &r : m_rows)
        out << r.serial;
    return out;
}

QStringList BatchResultModel::serialsIn(int state) const
{
    QStringList out;
    for (const Row &r : m_rows) {
        // Takes an int so QML can pass the enum's number; a number outside the enum matches no
        // row.
        if (int(r.state) == state)
            out << r.serial;
    }
    return out;
}

int BatchResultModel::stateOf(const QString &serial) const
{
    const int row = rowOf(serial);
    // -1 for a serial without a row, a value no State uses.
    return row < 0 ? -1 : int(m_rows.at(row).state);
}

QString BatchResultModel::failureSummary() const
{
    QStringList lines;
    for (const Row &r : m_rows) {
        // Example: phone number 7 with failures "push" and "reboot" gives the line "7: push;
        // reboot".
        if (r.state == Failed)
            lines << QStringLiteral("%1: %2").arg(r.number).arg(r.failures.join(QStringLiteral("; ")));
    }
    return lines.join(QLatin1Char('\n'));
}

/*
 * Holds one row per file of a batch with its state and message, and counts the rows that ended
 * done or failed. reset starts a batch with every row waiting, and finish decides each row at most
 * once.
 */
#include "files/transferlistmodel.h"

namespace files {

TransferListModel::TransferListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TransferListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant TransferListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case StateRole:
        return int(row.state);
    case MessageRole:
        return row.message;
    default:
        return {};
    }
}

QHash<int, QByteArray> TransferListModel::roleNames() const
{
    return {{NameRole, "name"}, {StateRole, "state"}, {MessageRole, "message"}};
}

void TransferListModel::reset(const QStringList &names)
{
    // The whole batch is replaced in one model reset, and both counters return to zero with it.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(names.size());
    for (const QString &name : names)
        m_rows.append(Row{name, Waiting, QString()});
    m_failed = 0;
    m_done = 0;
    endResetModel();
    emit countChanged();
    emit countsChanged();
}

int TransferListModel::add(const QString &name, State state, const QString &message)
{
    // The row goes in as Waiting and is then decided through finish, so counters and dataChanged
    // follow the same path as every other row.
    const int row = m_rows.size();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(Row{name, Waiting, QString()});
    endInsertRows();
    emit countChanged();
    finish(row, state, message);
    return row;
}

void TransferListModel::finish(int row, State state, const QString &message)
{
    // A row out of range or already decided is left alone, so a file is never counted twice.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).state != Waiting)
        return;
    m_rows[row].state = state;
    m_rows[row].message = message;
    if (state == Failed)
        ++m_failed;
    else if (state == Done)
        ++m_done;
    emit dataChanged(index(row), index(row), {StateRole, MessageRole});
    emit countsChanged();
}

void TransferListModel::cancelWaiting()
{
    // Cancelled rows raise neither counter.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).state == Waiting)
            finish(i, Cancelled, QString());
}

} // namespace files

/*
 * Holds one phone folder's entries for the view. setEntries replaces everything in a single model
 * reset and rebuilds the name-to-row index that entry and indexOf use. Notes are keyed by name:
 * they survive a reload of the same folder and are dropped when the folder changes. Selection is
 * one flag per row and is cleared by each setEntries.
 */
#include "files/remotefilemodel.h"

#include <QDateTime>

namespace files {

RemoteFileModel::RemoteFileModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int RemoteFileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant RemoteFileModel::data(const QModelIndex &index, int role) const
{
    // Rows beyond the entries give an empty value.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const RemoteEntry &e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return e.name;
    case PathRole:
        return joinPath(m_folder, e.name);
    case KindRole:
        return int(e.kind);
    case IsFolderRole:
        return e.isFolder();
    case SizeRole:
        return e.size;
    case SizeTextRole:
        // Folders and links show no size text.
        return e.kind == RemoteEntry::File ? sizeText(e.size) : QString();
    case ModifiedRole:
        return QDateTime::fromSecsSinceEpoch(e.mtime);
    case PermissionsRole:
        return e.permissions;
    case OwnerRole:
        return e.owner + QLatin1Char(' ') + e.group;
    case NoteRole:
        // A missing note reads as an empty text that is not an error.
        return m_notes.value(e.name).first;
    case NoteIsErrorRole:
        return m_notes.value(e.name).second;
    case SelectedRole:
        return m_selected.value(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> RemoteFileModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {PathRole, "path"},
        {KindRole, "kind"},
        {IsFolderRole, "isFolder"},
        {SizeRole, "size"},
        {SizeTextRole, "sizeText"},
        {ModifiedRole, "modified"},
        {PermissionsRole, "permissions"},
        {OwnerRole, "owner"},
        {NoteRole, "note"},
        {NoteIsErrorRole, "noteIsError"},
        {SelectedRole, "selected"},
    };
}

void RemoteFileModel::setEntries(const QString &folder, const QVector<RemoteEntry> &entries)
{
    beginResetModel();
    // Keeping notes for the same folder lets failure notes outlive the refresh after an operation.
    if (folder != m_folder)
        m_notes.clear();
    m_folder = folder;
    m_entries = entries;
    m_rowOf.clear();
    m_rowOf.reserve(m_entries.size());
    // A repeated name maps to its last row, since insert replaces.
    for (int i = 0; i < m_entries.size(); ++i)
        m_rowOf.insert(m_entries.at(i).name, i);
    m_selected = QVector<bool>(m_entries.size(), false);
    endResetModel();
    emit countChanged();
    emit selectionChanged();
}

int RemoteFileModel::indexOf(const QString &name) const
{
    return m_rowOf.value(name, -1);
}

const RemoteEntry *RemoteFileModel::entry(const QString &name) const
{
    const int row = indexOf(name);
    return row < 0 ? nullptr : &m_entries.at(row);
}

void RemoteFileModel::setNote(const QString &name, const QString &note, bool error)
{
    // Stored even when the name has no row, so the note appears once a listing of the same folder
    // contains that name.
    m_notes.insert(name, qMakePair(note, error));
    const int row = indexOf(name);
    if (row >= 0)
        emit dataChanged(index(row), index(row), {NoteRole, NoteIsErrorRole});
}

void RemoteFileModel::clearNotes()
{
    if (m_notes.isEmpty())
        return;
    m_notes.clear();
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(m_entries.size() - 1), {NoteRole, NoteIsErrorRole});
}

void RemoteFileModel::setSelected(int row, bool selected)
{
    if (row < 0 || row >= m_selected.size() || m_selected.at(row) == selected)
        return;
    m_selected[row] = selected;
    emit dataChanged(index(row), index(row), {SelectedRole});
    emit selectionChanged();
}

// Row -1 clears everything; selectionChanged is emitted even when nothing changed.
void RemoteFileModel::selectOnly(int row)
{
    for (int i = 0; i < m_selected.size(); ++i) {
        if (m_selected.at(i) != (i == row)) {
            m_selected[i] = i == row;
            emit dataChanged(index(i), index(i), {SelectedRole});
        }
    }
    emit selectionChanged();
}

void RemoteFileModel::selectRange(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    // The range is clamped to the rows and only adds to the selection; rows outside it keep their
    // state.
    for (int i = qMax(0, from); i <= to && i < m_selected.size(); ++i) {
        if (!m_selected.at(i)) {
            m_selected[i] = true;
            emit dataChanged(index(i), index(i), {SelectedRole});
        }
    }
    emit selectionChanged();
}

void RemoteFileModel::clearSelection()
{
    selectOnly(-1);
}

QStringList RemoteFileModel::selectedNames() const
{
    QStringList names;
    for (int i = 0; i < m_selected.size(); ++i)
        if (m_selected.at(i))
            names << m_entries.at(i).name;
    return names;
}

// Example: 1023 gives "1023 B"; 1536 gives 1.5 and "1.5 KB"; 20480 gives 20, at least 10, so "20
// KB". The unit stops at TB, so larger sizes stay in TB.
QString RemoteFileModel::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    static const char *const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes);
    int unit = -1;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', value < 10 ? 1 : 0).arg(QLatin1String(kUnits[unit]));
}

} // namespace files

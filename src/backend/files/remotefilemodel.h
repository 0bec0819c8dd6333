// The entries of the folder the file manager shows, for its list view:
// replaced in one reset per listing (10 000 rows would cost 10 000 inserts),
// each row with its kind, size, date, permissions and the outcome of the
// last operation on it. User-interface thread only.
#pragma once

#include "files/remotelisting.h"

#include <QAbstractListModel>
#include <QHash>

namespace files {

class RemoteFileModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PathRole,
        KindRole,
        IsFolderRole,
        SizeRole,
        SizeTextRole,
        ModifiedRole,
        PermissionsRole,
        OwnerRole,
        NoteRole,
        NoteIsErrorRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    explicit RemoteFileModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(const QString &folder, const QVector<RemoteEntry> &entries);
    const QVector<RemoteEntry> &entries() const { return m_entries; }
    QString folder() const { return m_folder; }
    // -1 when no row has that name.
    Q_INVOKABLE int indexOf(const QString &name) const;
    const RemoteEntry *entry(const QString &name) const;

    // A word beside a row: the reason a pull, push or delete failed there.
    void setNote(const QString &name, const QString &note, bool error);
    void clearNotes();

    Q_INVOKABLE void setSelected(int row, bool selected);
    Q_INVOKABLE void selectOnly(int row);
    Q_INVOKABLE void selectRange(int from, int to);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE QStringList selectedNames() const;

    // "1.5 MB", "512 B": sizes as the window shows them.
    static QString sizeText(qint64 bytes);

signals:
    void countChanged();
    void selectionChanged();

private:
    QString m_folder;
    QVector<RemoteEntry> m_entries;
    QHash<QString, int> m_rowOf;
    QVector<bool> m_selected;
    QHash<QString, QPair<QString, bool>> m_notes;
};

} // namespace files

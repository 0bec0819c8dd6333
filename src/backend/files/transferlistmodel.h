// The files of the file manager's last pull, push or delete, one row each
// with its outcome in the phone's own words, so a failure is read beside the
// file it concerns. User-interface thread only.
#pragma once

#include <QAbstractListModel>
#include <QVector>

namespace files {

class TransferListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int failedCount READ failedCount NOTIFY countsChanged)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY countsChanged)

public:
    enum State { Waiting, Done, Failed, Cancelled };
    Q_ENUM(State)
    enum Role { NameRole = Qt::UserRole + 1, StateRole, MessageRole };

    explicit TransferListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset(const QStringList &names);
    // Appends a row that is already decided (a file refused before any adb ran); returns its row.
    int add(const QString &name, State state, const QString &message);
    void finish(int row, State state, const QString &message);
    // Rows still waiting become cancelled.
    void cancelWaiting();

    int failedCount() const { return m_failed; }
    int doneCount() const { return m_done; }
    State state(int row) const { return m_rows.at(row).state; }
    QString message(int row) const { return m_rows.at(row).message; }
    QString name(int row) const { return m_rows.at(row).name; }

signals:
    void countChanged();
    void countsChanged();

private:
    struct Row
    {
        QString name;
        State state = Waiting;
        QString message;
    };
    QVector<Row> m_rows;
    int m_failed = 0;
    int m_done = 0;
};

} // namespace files

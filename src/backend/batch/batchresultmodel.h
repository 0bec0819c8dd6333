// One row per phone of a batch job: its number and name when the job began,
// where it stands, and the phone's own words for each step that failed. The
// rows outlive the phones: a phone that drops off keeps its row and its result.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QVector>

class DeviceListModel;

class BatchResultModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countsChanged)
    Q_PROPERTY(int failedCount READ failedCount NOTIFY countsChanged)
    Q_PROPERTY(int succeededCount READ succeededCount NOTIFY countsChanged)

public:
    enum State { Idle, Waiting, Running, Succeeded, Failed, Cancelled };
    Q_ENUM(State)
    enum Role { SerialRole = Qt::UserRole + 1, NumberRole, NameRole, StateRole, MessageRole, OutputRole };
    Q_ENUM(Role)

    // `devices` gives each row's number and name; may be null.
    explicit BatchResultModel(DeviceListModel *devices, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_rows.size(); }
    int failedCount() const { return countIn(Failed); }
    int succeededCount() const { return countIn(Succeeded); }

    // The rows become exactly these phones (duplicates dropped), in `state`.
    void setPhones(const QStringList &serials, State state);
    void setState(const QString &serial, State state);
    // Marks every row still waiting or running.
    void setUnfinished(State state);
    void addFailure(const QString &serial, const QString &text);
    void clearFailures(const QString &serial);
    // What the phone answered to its last step that worked (a command's output).
    void setOutput(const QString &serial, const QString &text);
    Q_INVOKABLE QString outputOf(const QString &serial) const;
    Q_INVOKABLE QString messageOf(const QString &serial) const;

    Q_INVOKABLE QStringList serials() const;
    Q_INVOKABLE QStringList serialsIn(int state) const;
    Q_INVOKABLE int stateOf(const QString &serial) const;
    // "number: message" of every failed phone, one a line.
    Q_INVOKABLE QString failureSummary() const;

signals:
    void countsChanged();

private:
    struct Row
    {
        QString serial;
        int number = 0;
        QString name;
        State state = Idle;
        QStringList failures;
        QString output;
    };
    int rowOf(const QString &serial) const;
    int countIn(State state) const;
    void changed(int row, const QVector<int> &roles);

    DeviceListModel *m_devices;
    QVector<Row> m_rows;
};

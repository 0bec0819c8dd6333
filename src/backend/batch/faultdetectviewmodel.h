// The fault detection window's table: a snapshot of every known phone and its
// adb state with the connected, unauthorized and offline counts, so phones
// that need a hand (a cable, the authorisation prompt) stand out. It changes
// only when asked to (updateDeviceList), never by itself. Mirrored phones
// carry their stream health too; rows with a problem (falling behind, no
// control channel) come first, the rest in the order chosen by sortBy.
// Each phone's vitals (battery, heat, storage, USB port) come from the fleet
// monitor; a phone that needs attention counts as a problem row too.
#pragma once

#include "fleet/fleetmonitor.h"
#include "fleet/vitals.h"
#include "mirror/streamhealth.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QVector>

class DeviceListModel;

class FaultDetectViewModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int totalCount READ totalCount NOTIFY signalDeviceCountChanged)
    Q_PROPERTY(int connectedCount READ connectedCount NOTIFY signalDeviceCountChanged)
    Q_PROPERTY(int unauthorizedCount READ unauthorizedCount NOTIFY signalDeviceCountChanged)
    Q_PROPERTY(int offlineCount READ offlineCount NOTIFY signalDeviceCountChanged)
    Q_PROPERTY(QString sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortDescending READ sortDescending NOTIFY sortChanged)

public:
    enum Role {
        DeviceSerialRole = Qt::UserRole + 1,
        DeviceNumberRole,
        DeviceNameRole,
        DeviceStateRole,
        // Stream health of a mirrored phone; healthValid is false for the others.
        HealthValidRole,
        ReceivedFpsRole,
        ShownFpsRole,
        SkippedRole,
        LatencyMsRole,
        BitRateRole,
        RestartsRole,
        ControlUpRole,
        BehindRole,
        ProblemRole,
        // Which figure puts it behind.
        SkippingBehindRole,
        LatencyBehindRole,
        DeviceHostRole,
        // Vitals; vitalsValid is false for a phone never read.
        VitalsValidRole,
        BatteryLevelRole,
        ChargingRole,
        TemperatureRole, // NaN when unknown
        FreeSpaceRole,   // bytes, -1 when unknown
        AndroidVersionRole,
        UsbPathRole,
        HubRole,
        AttentionRole, // fleet::Attention bits
        // The recovery ladder: what it tried and when; quarantined phones need a person.
        RecoveryRole,
        NeedsAttentionRole,
        RecoveryStepsRole,
        SlotLabelRole,
    };
    Q_ENUM(Role)

    // The documents' form: the shared device list.
    explicit FaultDetectViewModel(QObject *parent = nullptr);
    explicit FaultDetectViewModel(DeviceListModel *devices, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int totalCount() const { return m_total; }
    int connectedCount() const { return m_connected; }
    int unauthorizedCount() const { return m_unauthorized; }
    int offlineCount() const { return m_offline; }

    Q_INVOKABLE void updateDeviceList();
    // Sorts by a role name ("deviceNumber", "latencyMs", ...); the same column
    // again turns the order round. Unknown names keep the list's own order.
    Q_INVOKABLE void sortBy(const QString &column);
    QString sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_sortDescending; }

    // The vitals' source; the process-wide monitor when it exists, unless set.
    void setFleetMonitor(fleet::FleetMonitor *monitor) { m_fleet = monitor; }
    // Every row's figures as CSV (a header line, then one phone a line).
    QString csv() const;
    // Writes csv() to `path` (empty: a dated file in the documents folder);
    // returns the path written, or an empty text with lastError set.
    Q_INVOKABLE QString exportCsv(const QString &path = QString());
    Q_INVOKABLE QString lastError() const { return m_lastError; }

    // The row state of a device state: "device", "unauthorized", "offline" or "unknown".
    static QString rowState(int deviceState);

signals:
    void signalDeviceCountChanged(int totalCount, int connectedCount, int unauthorizedCount, int offlineCount);
    void sortChanged();

private:
    struct Row
    {
        QString serial;
        int number = 0;
        QString name;
        QString state;
        StreamHealth health;
        int listOrder = 0;
        fleet::Vitals vitals;
        int attention = 0;
        QString recovery;
        bool needsAttention = false;
        int recoverySteps = 0;
        QString slotLabel;
        bool problem() const { return health.problem() || attention != 0 || needsAttention; }
    };
    QVariant value(const Row &r, int role) const;
    void sortRows(QVector<Row> &rows) const;
    QString m_sortColumn;
    bool m_sortDescending = false;

    QPointer<DeviceListModel> m_devices;
    QPointer<fleet::FleetMonitor> m_fleet;
    QString m_lastError;
    QVector<Row> m_rows;
    int m_total = 0;
    int m_connected = 0;
    int m_unauthorized = 0;
    int m_offline = 0;
};

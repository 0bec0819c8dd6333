// The fault detection window's table: a snapshot of every known phone and its
// adb state with the connected, unauthorized and offline counts, so phones
// that need a hand (a cable, the authorisation prompt) stand out. It changes
// only when asked to (updateDeviceList), never by itself.
#pragma once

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

public:
    enum Role { DeviceSerialRole = Qt::UserRole + 1, DeviceNumberRole, DeviceNameRole, DeviceStateRole };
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

    // The row state of a device state: "device", "unauthorized", "offline" or "unknown".
    static QString rowState(int deviceState);

signals:
    void signalDeviceCountChanged(int totalCount, int connectedCount, int unauthorizedCount, int offlineCount);

private:
    struct Row
    {
        QString serial;
        int number = 0;
        QString name;
        QString state;
    };

    QPointer<DeviceListModel> m_devices;
    QVector<Row> m_rows;
    int m_total = 0;
    int m_connected = 0;
    int m_unauthorized = 0;
    int m_offline = 0;
};

// The one list of every phone the program knows, one QmlDevice per row, plus
// the persistent history of serials ever seen. Rows are only inserted and
// removed, never reset, so views keep their tiles.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QVector>

class QmlDevice;

class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        DeviceViewModelRole = Qt::UserRole + 1,
        SerialRole,
        NumberRole,
        NameRole,
        StateRole,
        ConnectTypeRole,
        HostControlRole,
        SelectRole,
        IsRemoteRole,
        SharedRole,
        DeviceRole,
        GroupIdRole,
        IpAddressRole,
    };
    Q_ENUM(Role)

    explicit DeviceListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QmlDevice *getBySerial(const QString &serial) const;
    QmlDevice *getByNumber(int number) const;
    QmlDevice *addDevice(const QString &serial);
    void removeDevice(const QString &serial);
    // A copy, for callers that walk the devices while the model may change.
    QVector<QmlDevice *> devices() const { return m_devices; }
    int indexOf(const QmlDevice *device) const;

    static bool showHistoryDevices();
    static QStringList historySerials();
    static void addHistorySerial(const QString &serial);
    static void removeHistorySerials(const QStringList &serials);

signals:
    void countChanged();
    // Some device's state, selection, host-control flag or group changed.
    void deviceStateChanged();

private:
    static void syncSoon();
    void notifyRow(QmlDevice *device, int role);

    QVector<QmlDevice *> m_devices;
    // Serial → device, so a listing of many phones costs no scan per line.
    QHash<QString, QmlDevice *> m_bySerial;
};

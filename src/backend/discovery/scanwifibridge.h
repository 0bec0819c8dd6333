// The LAN scan: a stored list of address and port ranges, and a probe of every
// endpoint of the selected ranges by a short TCP connection attempt (at most
// 24 at once, 800 ms each). Endpoints that accept are reported one by one.
#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QString>
#include <QVector>

class QTcpSocket;

class ScanWifiBridge : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool selectedIpRange READ selectedIpRange NOTIFY signalSelectedIpRangeChanged)
    Q_PROPERTY(bool selectedAllIpRange READ selectedAllIpRange NOTIFY signalSelectedAllIpRangeChanged)

public:
    struct IpRange
    {
        int id = 0;
        QString startIp;
        QString stopIp;
        int startPort = 0;
        int stopPort = 0;
        bool selected = false;
    };
    struct Target
    {
        QString ip;
        int port = 0;
    };

    enum Role {
        IpRangeIdRole = Qt::UserRole + 1,
        StartIpRole,
        StopIpRole,
        StartPortRole,
        StopPortRole,
        SelectRole,
    };
    Q_ENUM(Role)

    static constexpr int kMaxProbes = 24;
    static constexpr int kProbeTimeoutMs = 800;
    static constexpr int kMaxEndpoints = 1024;

    explicit ScanWifiBridge(QObject *parent = nullptr);
    ~ScanWifiBridge() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool selectedIpRange() const { return m_selectedIpRange; }
    bool selectedAllIpRange() const { return m_selectedAllIpRange; }

    Q_INVOKABLE void addIpRange(const QString &startIp, const QString &stopIp, const QString &startPort,
                                const QString &stopPort);
    Q_INVOKABLE void removeIpRange(int ipRangeId);
    Q_INVOKABLE void selectIpRange(int ipRangeId, bool checked);
    Q_INVOKABLE void selectAllIpRange(bool checked);
    Q_INVOKABLE bool selectIpRangeIsValid() const;
    Q_INVOKABLE void startScanWifi();
    Q_INVOKABLE void stopScanWifi();

    bool isScanning() const { return m_scanning; }
    int probesInFlight() const { return m_sockets.size(); }
    QVector<IpRange> ranges() const { return m_ranges; }

    // Dotted IPv4 text to its number, first piece highest; 0 for anything else.
    static quint32 ipToNum(const QString &ip);
    static QString numToIp(quint32 number);

signals:
    void signalScanWifiStarted(int totalCount);
    void signalScanWifiProgress(int currentCount, int totalCount);
    void signalScanWifiFinished(int findCount);
    void signalSelectedIpRangeChanged(bool selected);
    void signalSelectedAllIpRangeChanged(bool selected);
    void wifiDeviceFound(const QString &ip, int port);

private:
    void load();
    void save() const;
    void refreshFlags();
    void pumpScan();
    void endProbe(QTcpSocket *socket, bool connected);

    QVector<IpRange> m_ranges;
    int m_nextRangeId = 1;
    bool m_selectedIpRange = false;
    bool m_selectedAllIpRange = false;
    QVector<Target> m_targets;
    int m_nextTarget = 0;
    QSet<QTcpSocket *> m_sockets;
    int m_doneCount = 0;
    int m_foundCount = 0;
    bool m_scanning = false;
};

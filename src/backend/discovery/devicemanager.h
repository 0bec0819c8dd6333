// Learns which phones exist: runs `adb devices -l` every 1.5 s on the local adb
// server and on every other server of the list (never two at once per server)
// and applies each listing to the shared device list; a phone of another
// server carries that server in its id (adbprocesstarget.h). Also carries the
// adb server commands of the "Adb" menu, the two console windows and the
// Wi-Fi adb switch-over of a USB phone (one at a time).
#pragma once

#include "adbprocesstarget.h"
#include "childprocess.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class DeviceListModel;

class DeviceManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kScanIntervalMs = 1500;
    static constexpr int kRescanAfterServerCommandMs = 800;
    static constexpr int kWifiRestartWaitMs = 1500;
    static constexpr int kWifiAddressRetryMs = 800;
    static constexpr int kWifiAddressMaxRetries = 3;
    static constexpr int kRescanAfterDisconnectMs = 600;
    static constexpr quint16 kWifiAdbPort = 5555;
    // A listing of another machine's server that takes longer (a host that
    // drops packets) is stopped and counts as that server gone.
    static constexpr int kRemoteScanTimeoutMs = 5000;
    static constexpr quint16 kDefaultAdbServerPort = 5037;
    enum Reachability { ReachUnknown = -1, Unreachable = 0, Reachable = 1 };

    // The other adb servers, as stored ("VarelConfig/adbServers", "host:port"
    // lines); entries that do not parse and repeats are left out.
    static QList<qsc::adbtarget::Server> storedServers();
    static void storeServers(const QList<qsc::adbtarget::Server> &servers);
    // The port of the local server (ANDROID_ADB_SERVER_PORT, else 5037).
    static quint16 localServerPort();

    explicit DeviceManager(DeviceListModel *model, QObject *parent = nullptr);
    ~DeviceManager() override;

    // Runs one adb server command ("start", "kill"/"stop", "restart") detached,
    // then rescans. Other words do nothing.
    void execAdbCmd(const QString &cmd);
    // The program's one adb, found as the sessions' runners find it, each
    // time (one installed after start-up is seen).
    static QString adbPath();
    // The USB serial paired with a network endpoint, or the endpoint paired
    // with a USB serial; empty when unpaired.
    QString pairedSerial(const QString &serial) const;

    // The first IPv4 address of an `inet` line of `ip addr` (or `ifconfig`)
    // output, each part 0..255 written without leading zeros; empty when
    // there is none. A phone's answer is outside input: it goes to `adb connect`.
    static QString wifiAddressFrom(const QString &ipOutput);

    // Applies one listing of the local server (or of `server`). Public so the
    // listing rules can be driven directly.
    void parseDevicesOutput(const QString &output);
    void parseDevicesOutput(const QString &output, const qsc::adbtarget::Server &server);
    // A server that cannot be reached: its phones show offline until it lists them again.
    void markServerGone(const qsc::adbtarget::Server &server);

    // The servers scanned besides the local one. Setting them keeps the phones
    // of servers still listed and drops those of the others.
    QList<qsc::adbtarget::Server> servers() const;
    void setServers(const QList<qsc::adbtarget::Server> &servers);
    // By server key (empty: the local server).
    Reachability reachability(const QString &serverKey) const { return m_reach.value(serverKey, ReachUnknown); }

signals:
    void scanFinished(int count);
    void adbError(const QString &msg);
    void wifiAdbResult(bool success, const QString &serial, int number, const QString &msg);
    void serversChanged();
    void reachabilityChanged(const QString &serverKey);

public slots:
    void scanNow();
    void openShell();
    void startLanServer(quint16 port = 5555);
    // Turns on adb over TCP/IP for a USB phone, reads its Wi-Fi address and
    // connects to it; the network row then takes over the USB row's number
    // and name. Outcome: wifiAdbResult.
    void openWifiAdb(const QString &serial);
    // Disconnects a network endpoint, or the stored endpoint of a USB serial.
    void closeWifiAdb(const QString &serial);

private slots:
    void onScanFinished(int exitCode, QProcess::ExitStatus status);
    void onScanReady();
    void onWifiStepFinished(int exitCode, QProcess::ExitStatus status);

private:
    struct RemoteScan
    {
        qsc::adbtarget::Server server;
        platform::ChildProcess *process = nullptr;
        QTimer *limit = nullptr;
        QByteArray output;
        bool scanning = false;
    };

    void startRemoteScan(RemoteScan *scan);
    void finishRemoteScan(RemoteScan *scan, bool ok);
    void setReachability(const QString &serverKey, Reachability reach);
    void dropServerDevices(const qsc::adbtarget::Server &server);

    enum WifiStep { WifiIdle = 0, WifiPortQuery, WifiTcpip, WifiRestartWait, WifiAddressQuery, WifiConnect };

    void loadWifiIdentityPairs();
    void saveWifiIdentityPairs() const;
    void startWifiCommand(const QStringList &args);
    void startAddressQuery();
    void finishWifi(bool success, const QString &msg);
    void onWifiError(QProcess::ProcessError error);

    DeviceListModel *m_model;
    platform::ChildProcess *m_scanProcess;
    QTimer *m_scanTimer;
    QString m_scanBuffer;
    bool m_scanning = false;
    platform::ChildProcess *m_wifiProcess;
    int m_wifiStep = 0;
    QString m_wifiSerial;
    int m_wifiNumber = 0;
    int m_wifiRetryCount = 0;
    QMap<QString, QString> m_wifiIdentityPairs;
    QSet<QString> m_pendingIdentityInherit;
    std::vector<std::unique_ptr<RemoteScan>> m_remote;
    QMap<QString, Reachability> m_reach;
};

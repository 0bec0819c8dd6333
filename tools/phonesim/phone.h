#pragma once
// One simulated phone: its adb listener(s) and connections, its state (properties,
// files, packages, settings, input method, clipboard, screen), its fault switches
// and its running mirroring servers.

#include "vfs.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

class AdbConnection;
class AdbStream;
class MirrorServer;
class QTcpServer;
class Screen;
class Simulator;

struct PhoneConfig
{
    int index = 0;
    QString name; // handshake device name
    QString model = QStringLiteral("SimPhone");
    QString product = QStringLiteral("simphone");
    QString device = QStringLiteral("simdev");
    QSize size = QSize(1080, 2340);
    int density = 440;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;      // 0: any free port
    bool emulator = false; // on an emulator port: serial "emulator-(port-1)"
    QString wlanAddress;   // the "Wi-Fi" address (a loopback address)
    QStringList faults;    // "name" or "name=value"
};

struct AppPackage
{
    QString name;
    QString label;
    bool system = false;
    bool enabled = true;
    bool launchable = true;
    QString versionName = QStringLiteral("1.0");
    int versionCode = 1;
    qint64 firstInstall = 0;
    qint64 lastUpdate = 0;
    QString activity; // launch activity, ".MainActivity"
    QStringList permissions;
    QStringList services;
};

class Phone : public QObject
{
    Q_OBJECT
public:
    Phone(Simulator *sim, const PhoneConfig &config, QObject *parent = nullptr);
    ~Phone() override;

    bool startListening(QString *error);
    void stopListening();

    int index() const { return m_cfg.index; }
    const PhoneConfig &config() const { return m_cfg; }
    quint16 port() const { return m_port; }
    QString serial() const;
    Simulator *sim() const { return m_sim; }
    Screen *screen() const { return m_screen; }

    void log(const QString &kind, const QJsonObject &fields = QJsonObject()) const;
    QByteArray banner() const;
    AdbStream *createService(AdbConnection *conn, const QString &service);

    // Faults
    bool hasFault(const QString &name) const { return m_faults.contains(name); }
    QString faultValue(const QString &name) const { return m_faults.value(name); }
    int faultInt(const QString &name, int def) const;
    QString authFault() const; // "unauthorized", "authorizing", "offline" or ""
    void setFault(const QString &name, bool on, const QString &value = QString());
    static QStringList knownFaults();

    // Connections and tunnels
    QList<AdbConnection *> connections() const;
    // The connection that holds a reverse rule for this device-side name, or null.
    AdbConnection *connectionWithReverse(const QString &deviceSide, AdbConnection *preferred) const;
    void registerAbstract(const QString &name, MirrorServer *server);
    void unregisterAbstract(const QString &name, MirrorServer *server);
    MirrorServer *abstractListener(const QString &name) const { return m_abstract.value(name); }
    void addServer(MirrorServer *s);
    void removeServer(MirrorServer *s);
    QList<MirrorServer *> servers() const { return m_servers; }

    // Device actions
    void restartTcpip(int port); // "adb tcpip": drop connections, listen on wlan:port
    void reboot(const QString &target);
    void dropAdb(); // closes every adb connection

    // State used by the shell and the mirroring server
    Vfs &vfs() { return m_vfs; }
    QMap<QString, QString> &props() { return m_props; }
    QMap<QString, QMap<QString, QString>> &settings() { return m_settings; }
    QMap<QString, AppPackage> &packages() { return m_packages; }
    QSet<QString> &enabledImes() { return m_enabledImes; }
    QString currentIme() const { return m_currentIme; }
    void setCurrentIme(const QString &id) { m_currentIme = id; }
    QStringList availableImes() const;
    QString clipboard() const { return m_clipboard; }
    // fromHost: set by the console (no device message back)
    void setClipboard(const QString &text, bool fromHost);
    QSize physicalSize() const { return m_cfg.size; }
    QSize displaySize() const { return m_sizeOverride.isValid() ? m_sizeOverride : m_cfg.size; }
    QSize sizeOverride() const { return m_sizeOverride; }
    void setSizeOverride(const QSize &s);
    int density() const { return m_densityOverride > 0 ? m_densityOverride : m_cfg.density; }
    int densityOverride() const { return m_densityOverride; }
    void setDensityOverride(int d) { m_densityOverride = d; }
    bool displayOn() const { return m_displayOn; }
    // Held: the mirroring servers skip their frame ticks (keeping their phase)
    // until let go; the benchmark's pause.
    bool videoHeld() const { return m_videoHeld; }
    void setVideoHeld(bool held);
    void setDisplayOn(bool on);
    QString foregroundApp() const { return m_foreground; }
    void setForegroundApp(const QString &pkg);
    int tcpipPort() const { return m_tcpipPort; }
    QString serverVersion() const;
    // Keeps the package file where `pm path` points, so a pull fetches the installed bytes.
    void installPackage(const AppPackage &p, const QByteArray &apk);
    void removePackage(const QString &name);
    static QString apkPath(const QString &pkg)
    {
        return QStringLiteral("/data/app/~~c2ltcGhvbmU=/%1-1/base.apk").arg(pkg);
    }

    static QString companionPackage() { return QStringLiteral("daz.oruvurovor.uvodazedidu"); }
    static QString companionIme() { return QStringLiteral("daz.oruvurovor.uvodazedidu/.VarelIME"); }

signals:
    void clipboardChanged(const QString &text);
    void displaySizeChanged(const QSize &size);

private:
    static QByteArray preinstalledApk(const QString &name);
    void onNewConnection(QTcpServer *server);
    void initState();

    Simulator *m_sim;
    PhoneConfig m_cfg;
    quint16 m_port = 0;
    QTcpServer *m_listener = nullptr;
    QTcpServer *m_tcpipListener = nullptr;
    int m_tcpipPort = 0;
    QList<QPointer<AdbConnection>> m_conns;
    QMap<QString, MirrorServer *> m_abstract;
    QList<MirrorServer *> m_servers;
    QMap<QString, QString> m_faults;
    bool m_rebooting = false;
    Screen *m_screen = nullptr;

    Vfs m_vfs;
    QMap<QString, QString> m_props;
    QMap<QString, QMap<QString, QString>> m_settings;
    QMap<QString, AppPackage> m_packages;
    QSet<QString> m_enabledImes;
    QString m_currentIme;
    QString m_clipboard;
    QSize m_sizeOverride;
    int m_densityOverride = 0;
    bool m_displayOn = true;
    bool m_videoHeld = false;
    QString m_foreground;
};

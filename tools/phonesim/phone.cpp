/*
 * Models one simulated phone, built from a PhoneConfig and owned by the Simulator whose options
 * and event log it uses. It accepts adb clients on a loopback listener, and later also on a Wi-Fi
 * listener after tcpip. Each client gets an AdbConnection that it tracks through a QPointer list
 * and asks back for services and reverse rules. Properties, settings, packages and files are
 * filled once by initState and then changed by shell services through the returned references.
 * Fault switches sit in a name→value map and can change at run time; drop-adb and the auth faults
 * act on the connections themselves, and running mirroring servers are told when any fault goes
 * on. Reboot and tcpip tear state down on timers, so their effects arrive about 100 ms after the
 * call.
 */
#include "phone.h"

#include "adbconnection.h"
#include "logcat.h"
#include "mirrorserver.h"
#include "screen.h"
#include "services.h"
#include "simulator.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Each configured fault is split at its first '='. "video-cut=5" stores key "video-cut" with "5",
// and "zero-size" stores the bare name with an empty value, which hasFault still sees.
Phone::Phone(Simulator *sim, const PhoneConfig &config, QObject *parent)
    : QObject(parent)
    , m_sim(sim)
    , m_cfg(config)
{
    for (const QString &f : m_cfg.faults) {
        const int eq = f.indexOf('=');
        m_faults.insert(eq < 0 ? f : f.left(eq), eq < 0 ? QString() : f.mid(eq + 1));
    }
    // The Screen must exist before initState runs and before any setDisplayOn or setForegroundApp
    // call, because those forward to it.
    m_screen = new Screen(this);
    initState();
    // This is reported as if log-rate had just been switched, so the start-up fault set, whether
    // log-rate is on or off, reaches the log generator.
    logcat::faultSwitched(this, QStringLiteral("log-rate"));
}

Phone::~Phone() = default;

void Phone::initState()
{
    // Only the model comes from the config here. If the shell later edits "ro.product.model",
    // banner() picks the edit up, while product and device stay those of the config.
    m_props = {
        {"ro.product.model", m_cfg.model},
        {"ro.product.name", m_cfg.product},
        {"ro.product.device", m_cfg.device},
        {"ro.product.brand", "SimBrand"},
        {"ro.product.manufacturer", "SimMaker"},
        {"ro.build.version.release", "13"},
        {"ro.build.version.sdk", "33"},
        {"ro.build.type", "user"},
        {"ro.serialno", QString("SIM%1").arg(m_cfg.index + 1, 6, 10, QChar('0'))},
        {"ro.product.cpu.abi", "arm64-v8a"},
        {"ro.sf.lcd_density", QString::number(m_cfg.density)},
        {"persist.sys.locale", "zh-CN"},
        {"service.adb.tcp.port", ""},
        {"sys.boot_completed", "1"},
    };
    m_settings["system"] = {{"screen_brightness", "128"}, {"screen_off_timeout", "60000"}};
    // Sixteen lowercase hex digits, zero-padded, of the constant plus the index, so each phone
    // gets a distinct and repeatable id; index 2 gives "0000000005ee0002".
    m_settings["secure"] = {{"android_id", QString("%1").arg(0x5ee0000 + m_cfg.index, 16, 16, QChar('0'))},
                            {"default_input_method", "com.android.inputmethod.latin/.LatinIME"},
                            {"enabled_accessibility_services", ""},
                            {"accessibility_enabled", "0"}};
    m_settings["global"] = {{"adb_enabled", "1"}, {"stay_on_while_plugged_in", "0"}};
    // One fixed time base in milliseconds, so package timestamps are the same on every run.
    const qint64 t0 = 1700000000000LL;
    // Builds one launchable or hidden system package and installs it through installPackage, so
    // its apk file exists in the Vfs as well as in the package map.
    auto sys = [&](const QString &name, const QString &label, bool launchable, const QString &act) {
        AppPackage p;
        p.name = name;
        p.label = label;
        p.system = true;
        p.launchable = launchable;
        p.activity = act;
        p.versionName = "13";
        p.versionCode = 33;
        p.firstInstall = t0;
        p.lastUpdate = t0;
        p.permissions = QStringList{"android.permission.INTERNET"};
        installPackage(p, preinstalledApk(name));
    };
    sys("com.android.settings", "Settings", true, ".Settings");
    sys("com.android.chrome", "Chrome", true, "com.google.android.apps.chrome.Main");
    sys("com.android.systemui", "System UI", false, QString());
    sys("com.android.inputmethod.latin", "Keyboard", false, QString());
    sys("com.android.camera2", "Camera", true, "com.android.camera.CameraLauncher");
    AppPackage user;
    user.name = "com.example.notes";
    user.label = "Notes";
    user.activity = ".MainActivity";
    user.versionName = "2.3.1";
    user.versionCode = 231;
    // One day after the system packages (86400000 ms), then updated one day later still.
    user.firstInstall = t0 + 86400000LL;
    user.lastUpdate = t0 + 2 * 86400000LL;
    user.permissions = QStringList{"android.permission.INTERNET", "android.permission.CAMERA"};
    installPackage(user, preinstalledApk(user.name));
    // The stock keyboard starts both enabled and current; availableImes always lists it.
    m_enabledImes.insert("com.android.inputmethod.latin/.LatinIME");
    m_currentIme = "com.android.inputmethod.latin/.LatinIME";
}

QString Phone::serverVersion() const
{
    return m_sim->options().serverVersion;
}

bool Phone::startListening(QString *error)
{
    // The listener is created once and reused, so the connection is made once however often
    // listening restarts.
    if (!m_listener) {
        m_listener = new QTcpServer(this);
        connect(m_listener, &QTcpServer::newConnection, this, [this] { onNewConnection(m_listener); });
    }
    // Calling this again while listening is harmless and returns true.
    if (m_listener->isListening())
        return true;
    // After the first success m_port is fixed. Later restarts (drop-adb off, end of reboot) rebind
    // that same port even when the config asked for port 0, so the serial stays the same.
    if (!m_listener->listen(QHostAddress(m_cfg.host), m_port ? m_port : m_cfg.port)) {
        if (error)
            *error = QString("phone %1: cannot listen on %2:%3: %4")
                         .arg(m_cfg.index)
                         .arg(m_cfg.host)
                         .arg(m_port ? m_port : m_cfg.port)
                         .arg(m_listener->errorString());
        return false;
    }
    // With port 0 this is the port the OS picked.
    m_port = m_listener->serverPort();
    return true;
}

void Phone::stopListening()
{
    if (m_listener)
        m_listener->close();
}

QString Phone::serial() const
{
    // With an emulator port the serial is one lower: port 5555 gives "emulator-5554". Otherwise it
    // is "HOST:PORT".
    if (m_cfg.emulator)
        return QString("emulator-%1").arg(m_port - 1);
    return QString("%1:%2").arg(m_cfg.host).arg(m_port);
}

void Phone::log(const QString &kind, const QJsonObject &fields) const
{
    m_sim->eventLog().write(m_cfg.index, kind, fields);
}

QByteArray Phone::banner() const
{
    return QString("device::ro.product.name=%1;ro.product.model=%2;ro.product.device=%3;"
                   "features=shell_v2,cmd,stat_v2,ls_v2,fixed_push_mkdir")
        .arg(m_cfg.product, m_props.value("ro.product.model"), m_cfg.device)
        .toUtf8();
}

AdbStream *Phone::createService(AdbConnection *conn, const QString &service)
{
    return services::create(this, conn, service);
}

void Phone::onNewConnection(QTcpServer *server)
{
    // This drains every queued socket in one pass, since one newConnection signal can cover
    // several clients.
    while (QTcpSocket *s = server->nextPendingConnection()) {
        // While rebooting or under drop-adb, the TCP connect still succeeds but the socket is
        // reset at once, so clients see the phone go away rather than hang.
        if (m_rebooting || hasFault("drop-adb")) {
            s->abort();
            s->deleteLater();
            continue;
        }
        // The accepting listener's port goes to the connection, which tells the main listener
        // apart from the tcpip one.
        auto *c = new AdbConnection(this, s, server->serverPort(), this);
        m_conns << c;
        // The closed signal removes the entry; the QPointer also covers a connection deleted
        // without closing.
        connect(c, &AdbConnection::closed, this, [this](AdbConnection *conn) { m_conns.removeAll(conn); });
    }
}

QList<AdbConnection *> Phone::connections() const
{
    QList<AdbConnection *> out;
    // Null QPointers, for connections already destroyed, are skipped, so callers get only live
    // objects.
    for (const auto &c : m_conns)
        if (c)
            out << c.data();
    return out;
}

AdbConnection *Phone::connectionWithReverse(const QString &deviceSide, AdbConnection *preferred) const
{
    // The caller's own connection wins when it is online and holds the rule. Otherwise the first
    // online holder in accept order is used.
    if (preferred && preferred->isOnline() && !preferred->reverseTarget(deviceSide).isEmpty())
        return preferred;
    for (AdbConnection *c : connections())
        if (c->isOnline() && !c->reverseTarget(deviceSide).isEmpty())
            return c;
    return nullptr;
}

void Phone::registerAbstract(const QString &name, MirrorServer *server)
{
    m_abstract.insert(name, server);
}

void Phone::unregisterAbstract(const QString &name, MirrorServer *server)
{
    // Removes the name only if this server still owns it, so a server that stops late cannot
    // unregister a newer one that took the same name.
    if (m_abstract.value(name) == server)
        m_abstract.remove(name);
}

void Phone::addServer(MirrorServer *s)
{
    m_servers << s;
}

void Phone::removeServer(MirrorServer *s)
{
    m_servers.removeAll(s);
}

int Phone::faultInt(const QString &name, int def) const
{
    bool ok = false;
    const int v = m_faults.value(name).toInt(&ok);
    // A missing fault or a non-numeric value gives def: "handshake-delay" switched on with no
    // value uses the caller's default.
    return ok ? v : def;
}

QString Phone::authFault() const
{
    // When several auth faults are on, offline wins over authorizing, which wins over
    // unauthorized.
    for (const char *f : {"offline", "authorizing", "unauthorized"})
        if (hasFault(f))
            return f;
    return QString();
}

// The battery and storage figures dumpsys battery and df report.
static QStringList vitalsFaults()
{
    return {"battery-level", "battery-temp", "battery-unplugged", "storage-free"};
}

static QStringList linkFaults()
{
    return {"unauthorized",  "authorizing",   "offline",    "drop-adb",       "refuse-reverse",       "handshake-delay",
            "handshake-cut", "video-cut",     "zero-size",  "bad-device-msg", "oversized-device-msg", "server-exit",
            "no-wifi",       "reject-server", "slow-shell", "install-fail",   "control-cut",          "list-error",
            "list-hang",     "list-empty",    "log-rate",   "log-levels"};
}

QStringList Phone::knownFaults()
{
    return linkFaults() + vitalsFaults();
}

void Phone::setFault(const QString &name, bool on, const QString &value)
{
    // The state is read before the change, so the auth branch can tell a new fault from one turned
    // on again with a new value.
    const bool was = hasFault(name);
    if (on)
        m_faults.insert(name, value);
    else
        m_faults.remove(name);
    log("fault", {{"name", name}, {"on", on}, {"value", value}});
    logcat::faultSwitched(this, name);
    // drop-adb on both closes the connections and closes the listener; off reopens it on the same
    // port.
    if (name == "drop-adb") {
        if (on) {
            dropAdb();
            stopListening();
        } else {
            startListening(nullptr);
        }
    } else if (name == "unauthorized" || name == "authorizing" || name == "offline") {
        // When an auth fault is already on, switching it on again only updates its value and keeps
        // the connections.
        if (on && !was) {
            dropAdb(); // the host reconnects into the new state
        } else if (!on && authFault().isEmpty()) {
            for (AdbConnection *c : connections())
                c->authorize(); // the user accepted the prompt
        }
    }
    // Servers hear only about faults going on. Each reacts by name, and turning a fault off sends
    // them nothing.
    if (on) {
        const auto servers = m_servers; // a server may stop and leave the list
        for (MirrorServer *s : servers)
            s->faultSwitched(name);
    }
}

void Phone::dropAdb()
{
    for (AdbConnection *c : connections())
        c->drop();
}

void Phone::restartTcpip(int port)
{
    // The port and the property change at once, so getprop shows the new port before the restart
    // timer fires.
    m_tcpipPort = port;
    m_props["service.adb.tcp.port"] = QString::number(port);
    log("tcpip", {{"port", port}, {"address", m_cfg.wlanAddress}});
    // adbd restarts: the current transports drop, then it listens on TCP too.
    QTimer::singleShot(100, this, [this, port] {
        const auto servers = m_servers;
        for (MirrorServer *s : servers)
            s->stop(QStringLiteral("adbd restart"));
        dropAdb();
        // The main listener stays open. The Wi-Fi listener is added next to it and created only
        // once.
        if (!m_tcpipListener) {
            m_tcpipListener = new QTcpServer(this);
            connect(m_tcpipListener, &QTcpServer::newConnection, this, [this] { onNewConnection(m_tcpipListener); });
        }
        // Closing first lets a second tcpip call rebind to its new port.
        m_tcpipListener->close();
        // A bind failure is only logged; the phone stays reachable on its main port.
        if (!m_tcpipListener->listen(QHostAddress(m_cfg.wlanAddress), quint16(port)))
            log("tcpip_listen_failed",
                {{"address", m_cfg.wlanAddress}, {"port", port}, {"error", m_tcpipListener->errorString()}});
        else
            log("tcpip_listening", {{"address", m_cfg.wlanAddress}, {"port", port}});
    });
}

void Phone::reboot(const QString &target)
{
    log("reboot", {{"target", target}});
    // Set at once, so connections arriving during the 100 ms before teardown are already refused.
    m_rebooting = true;
    QTimer::singleShot(100, this, [this] {
        const auto servers = m_servers;
        for (MirrorServer *s : servers)
            s->stop(QStringLiteral("reboot"));
        dropAdb();
        stopListening();
        if (m_tcpipListener)
            m_tcpipListener->close();
        m_tcpipPort = 0;
        m_props["service.adb.tcp.port"] = QString();
        // The size and density overrides and the display state go back to the physical defaults,
        // as after a real boot.
        m_sizeOverride = QSize();
        m_densityOverride = 0;
        m_displayOn = true;
    });
    // The phone returns after the 100 ms teardown plus rebootMs: with the default 1500 it listens
    // again about 1600 ms after the call, on its old port.
    QTimer::singleShot(100 + m_sim->options().rebootMs, this, [this] {
        m_rebooting = false;
        startListening(nullptr);
        log("boot_completed");
    });
}

QStringList Phone::availableImes() const
{
    QStringList ids{"com.android.inputmethod.latin/.LatinIME"};
    // The companion keyboard is offered only while its package is installed.
    if (m_packages.contains(companionPackage()))
        ids << companionIme();
    return ids;
}

void Phone::setVideoHeld(bool held)
{
    m_videoHeld = held;
    log("video_hold", {{"held", held}});
}

void Phone::setClipboard(const QString &text, bool fromHost)
{
    m_clipboard = text;
    // The log keeps at most 500 characters of the text.
    log("clipboard", {{"text", text.left(500)}, {"fromHost", fromHost}});
    // Only device-side changes emit the signal. A host-set clipboard is not sent back to the host
    // as a device message.
    if (!fromHost)
        emit clipboardChanged(text);
}

void Phone::setSizeOverride(const QSize &s)
{
    // Emits only when the effective size changes. An override equal to the physical size, or an
    // invalid QSize clearing it, may emit nothing.
    const QSize before = displaySize();
    m_sizeOverride = s;
    if (displaySize() != before)
        emit displaySizeChanged(displaySize());
}

void Phone::setDisplayOn(bool on)
{
    // A repeated request neither touches the screen nor logs.
    if (m_displayOn == on)
        return;
    m_displayOn = on;
    m_screen->setDisplayOn(on);
    log("display_power", {{"on", on}});
}

void Phone::setForegroundApp(const QString &pkg)
{
    m_foreground = pkg;
    // An unknown package name gives a default AppPackage with an empty label.
    m_screen->setForeground(pkg.isEmpty() ? QString() : m_packages.value(pkg).label);
}

void Phone::installPackage(const AppPackage &p, const QByteArray &apk)
{
    // The whole package directory is removed first, so a reinstall replaces the old apk instead of
    // leaving files beside it.
    const QString old = Vfs::parentOf(apkPath(p.name));
    m_vfs.remove(old, true);
    m_vfs.writeFile(apkPath(p.name), apk);
    m_packages.insert(p.name, p);
}

void Phone::removePackage(const QString &name)
{
    m_vfs.remove(Vfs::parentOf(apkPath(name)), true);
    m_packages.remove(name);
}

// Returns the same bytes for the same name on every call.
QByteArray Phone::preinstalledApk(const QString &name)
{
    // A zip signature and the manifest line this simulator reads, padded to a plausible size.
    QByteArray apk("PK\x03\x04", 4);
    apk += "package=" + name.toUtf8() + "\n";
    // Each pass adds the hex form of the name's hash plus the current size, until at least 16384
    // bytes; the last chunk can go a few bytes past that.
    while (apk.size() < 16384)
        apk += QByteArray::number(qHash(name) + apk.size(), 16);
    return apk;
}

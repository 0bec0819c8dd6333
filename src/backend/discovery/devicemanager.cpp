/*
 * Keeps the device list model in step with adb. A timer starts one `adb devices -l` on the local
 * server and one per remote server, each remote with its own process and time limit. Every listing
 * goes through parseDevicesOutput, which adds, updates, marks offline or removes only that
 * server's devices, while reachability per server key is tracked and signalled. A step machine on
 * its own process moves a phone to adb over TCP/IP and keeps endpoint-to-USB pairs in config, so
 * the network row inherits the USB row's number and name.
 */
#include "discovery/devicemanager.h"
#include "fleet/vitalsparser.h"

#include "adbprocessimpl.h"
#include "configtable.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "platform.h"
#include "settingsstore.h"
#include "terminal.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using qsc::adbtarget::Server;

// The model must be non-null: it is used here and throughout without a check. The timer's first
// tick comes only after one interval.
DeviceManager::DeviceManager(DeviceListModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_scanProcess(new platform::ChildProcess(this))
    , m_scanTimer(new QTimer(this))
    , m_wifiProcess(new platform::ChildProcess(this))
{
    connect(m_scanProcess, qOverload<int, QProcess::ExitStatus>(&platform::ChildProcess::finished), this,
            &DeviceManager::onScanFinished);
    connect(m_scanProcess, &platform::ChildProcess::readyReadStandardOutput, this, &DeviceManager::onScanReady);
    // A listing that cannot even start must not block the next tick. A start
    // failure emits no finished(); a crash emits both, which is harmless here.
    connect(m_scanProcess, &platform::ChildProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            m_scanning = false;
    });

    connect(m_wifiProcess, qOverload<int, QProcess::ExitStatus>(&platform::ChildProcess::finished), this,
            &DeviceManager::onWifiStepFinished);
    connect(m_wifiProcess, &platform::ChildProcess::errorOccurred, this, &DeviceManager::onWifiError);

    m_scanTimer->setInterval(kScanIntervalMs);
    connect(m_scanTimer, &QTimer::timeout, this, &DeviceManager::scanNow);
    m_scanTimer->start();

    // Remembered phones appear at once, before the first listing arrives.
    if (DeviceListModel::showHistoryDevices()) {
        for (const QString &serial : DeviceListModel::historySerials())
            m_model->addDevice(serial)->setDeviceState(QmlDevice::Offline);
    }
    loadWifiIdentityPairs();
    // Remote scans are built last, from the stored list with unparsable and repeated entries
    // already removed.
    setServers(storedServers());
}

DeviceManager::~DeviceManager()
{
    // The listings' processes end with this object and report nothing more.
    for (const auto &scan : m_remote) {
        // The lambdas on these objects hold raw RemoteScan pointers that are freed with m_remote
        // before QObject deletes the child processes; cutting the connections while the scans
        // still exist leaves no lambda able to reach a freed scan.
        scan->limit->disconnect(this);
        scan->process->disconnect(this);
    }
}

QString DeviceManager::adbPath()
{
    // An adb that cannot be found is started by name, so that its start
    // error is reported like any other.
    const QString found = qsc::AdbProcessImpl::getAdbPath();
    return found.isEmpty() ? platform::adbExecutableName() : found;
}

quint16 DeviceManager::localServerPort()
{
    bool ok = false;
    const uint port = qEnvironmentVariable("ANDROID_ADB_SERVER_PORT").toUInt(&ok);
    // Only a whole number from 1 to 65535 is taken: "5038" gives 5038, while unset, "0", "70000"
    // or "abc" give kDefaultAdbServerPort.
    return ok && port > 0 && port <= 65535 ? static_cast<quint16>(port) : kDefaultAdbServerPort;
}

// Entries are trimmed before parsing. Unparsable ones are logged and skipped, and a repeated key
// keeps only its first position, so two entries differing only in surrounding spaces yield one
// server.
QList<Server> DeviceManager::storedServers()
{
    QList<Server> servers;
    QSet<QString> keys;
    const QStringList entries = config::value<QStringList>(config::Key::AdbServers);
    for (const QString &entry : entries) {
        Server server;
        if (!qsc::adbtarget::parseServerKey(entry.trimmed(), &server)) {
            qWarning().noquote() << "[adb servers] stored entry left out:" << entry;
            continue;
        }
        if (keys.contains(server.key()))
            continue;
        keys.insert(server.key());
        servers << server;
    }
    return servers;
}

void DeviceManager::storeServers(const QList<Server> &servers)
{
    QStringList entries;
    for (const Server &server : servers)
        entries << server.key();
    config::write(config::Key::AdbServers, entries);
    // Synced right away so the list is written out before the rescan that follows.
    varelSettings()->sync();
}

QList<Server> DeviceManager::servers() const
{
    QList<Server> list;
    // The order is the one last given to setServers, with local and repeated entries left out.
    for (const auto &scan : m_remote)
        list << scan->server;
    return list;
}

// Works in two passes. The first removes every scan whose key is no longer wanted, along with its
// devices and reachability. The second walks the wanted list in order, moving kept scans over, so
// a listing in flight and its reachability survive, and building new ones; m_remote ends in the
// caller's order.
void DeviceManager::setServers(const QList<Server> &servers)
{
    QSet<QString> wanted;
    for (const Server &server : servers)
        wanted.insert(server.key());
    for (auto it = m_remote.begin(); it != m_remote.end();) {
        RemoteScan *scan = it->get();
        if (wanted.contains(scan->server.key())) {
            ++it;
            continue;
        }
        // Devices of a dropped server leave the model entirely, unlike those of an unreachable
        // server, which go Offline.
        dropServerDevices(scan->server);
        m_reach.remove(scan->server.key());
        // Nothing of a dropped listing reports any more: its state goes now.
        scan->limit->stop();
        scan->limit->disconnect(this);
        scan->process->disconnect(this);
        // The limit timer is a child of the process, so both go with deleteLater.
        scan->process->deleteLater();
        it = m_remote.erase(it);
    }
    std::vector<std::unique_ptr<RemoteScan>> ordered;
    for (const Server &server : servers) {
        // The local server is listed by m_scanProcess, so it never gets a RemoteScan.
        if (server.isLocal())
            continue;
        auto found = std::find_if(m_remote.begin(), m_remote.end(),
                                  [&server](const std::unique_ptr<RemoteScan> &s) { return s->server == server; });
        if (found != m_remote.end()) {
            ordered.push_back(std::move(*found));
            // Once erased here, a repeat of the same server later in the list finds it only in
            // ordered and is skipped below.
            m_remote.erase(found);
            continue;
        }
        if (std::any_of(ordered.begin(), ordered.end(),
                        [&server](const std::unique_ptr<RemoteScan> &s) { return s->server == server; }))
            continue;
        auto scan = std::make_unique<RemoteScan>();
        scan->server = server;
        scan->process = new platform::ChildProcess(this);
        scan->limit = new QTimer(scan->process);
        scan->limit->setSingleShot(true);
        // The RemoteScan stays at this address when its unique_ptr moves into ordered and then
        // m_remote, so the lambdas may keep raw.
        RemoteScan *raw = scan.get();
        connect(scan->process, qOverload<int, QProcess::ExitStatus>(&platform::ChildProcess::finished), this,
                [this, raw](int exitCode, QProcess::ExitStatus status) {
                    // Only a normal exit with code 0 counts as a possible answer; finishRemoteScan
                    // still checks the text.
                    finishRemoteScan(raw, status == QProcess::NormalExit && exitCode == 0);
                });
        connect(scan->process, &platform::ChildProcess::readyReadStandardOutput, this,
                [raw] { raw->output += raw->process->readAllStandardOutput(); });
        connect(scan->process, &platform::ChildProcess::errorOccurred, this, [this, raw](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finishRemoteScan(raw, false);
        });
        connect(scan->limit, &QTimer::timeout, this, [this, raw] {
            qInfo().noquote() << "[adb servers]" << raw->server.key() << "gave no listing in" << kRemoteScanTimeoutMs
                              << "ms";
            // Its finished notice comes with the kill and finds the listing already ended.
            finishRemoteScan(raw, false);
            raw->process->kill();
        });
        ordered.push_back(std::move(scan));
    }
    m_remote = std::move(ordered);
    emit serversChanged();
}

void DeviceManager::dropServerDevices(const Server &server)
{
    for (QmlDevice *device : m_model->devices()) {
        if (qsc::adbtarget::serverOf(device->serial()) == server)
            m_model->removeDevice(device->serial());
    }
}

void DeviceManager::setReachability(const QString &serverKey, Reachability reach)
{
    // A missing key reads as ReachUnknown, so setting ReachUnknown on it emits nothing; only real
    // changes are signalled.
    if (m_reach.value(serverKey, ReachUnknown) == reach)
        return;
    m_reach.insert(serverKey, reach);
    emit reachabilityChanged(serverKey);
}

void DeviceManager::startRemoteScan(RemoteScan *scan)
{
    // A listing stopped for taking too long may not have ended yet.
    if (scan->scanning || scan->process->state() != QProcess::NotRunning)
        return;
    // The flag and the time limit are set before start, so both a start failure and a hung listing
    // end through finishRemoteScan.
    scan->scanning = true;
    scan->output.clear();
    scan->limit->start(kRemoteScanTimeoutMs);
    QStringList args = qsc::adbtarget::serverArgs(scan->server);
    args << QStringLiteral("devices") << QStringLiteral("-l");
    scan->process->start(adbPath(), args);
}

void DeviceManager::finishRemoteScan(RemoteScan *scan, bool ok)
{
    // Called from finished, errorOccurred and the time limit; the flag lets only the first of them
    // act for each listing.
    if (!scan->scanning)
        return;
    scan->scanning = false;
    scan->limit->stop();
    // Output still buffered at the end is taken before the text is checked.
    scan->output += scan->process->readAllStandardOutput();
    const QString text = QString::fromUtf8(scan->output);
    // "List of devices" is the server's own answer; anything else (no
    // daemon there, a refused version) means the phones cannot be reached.
    if (ok && text.contains(QLatin1String("List of devices"))) {
        setReachability(scan->server.key(), Reachable);
        parseDevicesOutput(text, scan->server);
        return;
    }
    // Logged only on the change into Unreachable, not on every failed tick.
    if (reachability(scan->server.key()) != Unreachable)
        qWarning().noquote() << "[adb servers]" << scan->server.key() << "cannot be reached:"
                             << QString::fromUtf8(scan->process->readAllStandardError()).trimmed();
    setReachability(scan->server.key(), Unreachable);
    // Its phones stay in the model as Offline and are updated again by the server's next good
    // listing.
    markServerGone(scan->server);
}

void DeviceManager::markServerGone(const Server &server)
{
    for (QmlDevice *device : m_model->devices()) {
        if (qsc::adbtarget::serverOf(device->serial()) == server)
            device->setDeviceState(QmlDevice::Offline);
    }
    // Signalled even though nothing was listed, so views refresh the states.
    emit scanFinished(m_model->rowCount());
}

void DeviceManager::loadWifiIdentityPairs()
{
    const QStringList entries = config::value<QStringList>(config::Key::WifiIdentityPairs);
    for (const QString &entry : entries) {
        const int bar = entry.indexOf(QLatin1Char('|'));
        // Each entry is "endpoint|serial"; one without a bar or with nothing before it is skipped,
        // and a repeated endpoint keeps the last value.
        if (bar <= 0)
            continue;
        m_wifiIdentityPairs.insert(entry.left(bar), entry.mid(bar + 1));
    }
}

QString DeviceManager::pairedSerial(const QString &serial) const
{
    // Works both ways: an endpoint id gives its USB serial, a USB serial gives an endpoint paired
    // with it, and an unpaired serial gives an empty string.
    if (m_wifiIdentityPairs.contains(serial))
        return m_wifiIdentityPairs.value(serial);
    return m_wifiIdentityPairs.key(serial);
}

void DeviceManager::scanNow()
{
    // At most one listing in flight: ticks during a slow listing are dropped.
    for (const auto &scan : m_remote)
        startRemoteScan(scan.get());
    // Remote listings start before this guard, so a slow local listing never holds them back; each
    // has its own guard in startRemoteScan.
    if (m_scanning)
        return;
    m_scanBuffer.clear();
    m_scanning = true;
    m_scanProcess->start(adbPath(), {QStringLiteral("devices"), QStringLiteral("-l")});
}

void DeviceManager::onScanReady()
{
    m_scanBuffer += QString::fromUtf8(m_scanProcess->readAllStandardOutput());
}

void DeviceManager::onScanFinished(int, QProcess::ExitStatus)
{
    // Cleared first so the next tick can start a listing even when this one is reported as failed.
    m_scanning = false;
    // Collects output that arrived after the last readyRead.
    onScanReady();
    // The exit code and status are ignored: only empty output counts as adb missing or silent. The
    // local server's reachability is kept under the empty key.
    if (m_scanBuffer.isEmpty()) {
        setReachability(QString(), Unreachable);
        emit adbError(QStringLiteral("adb 未找到或无输出，请确认 adb.exe 在程序同目录"));
        return;
    }
    setReachability(QString(), Reachable);
    parseDevicesOutput(m_scanBuffer);
}

void DeviceManager::parseDevicesOutput(const QString &output)
{
    // The default Server stands for the local one, so ids and the unlisting below are scoped to
    // the local server.
    parseDevicesOutput(output, Server());
}

void DeviceManager::parseDevicesOutput(const QString &output, const Server &server)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QSet<QString> seen;

    // Each line after the header gives a serial, a state and key:value tokens. For "X device
    // usb:1-1 model:P3", row X becomes Connected and USB with auto name "P3". States other than
    // device, unauthorized and offline become Unknown. Devices of this server missing from the
    // listing are then unlisted and either set Offline or removed.
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("List of devices")))
            continue;
        const QStringList tokens = line.split(whitespace, Qt::SkipEmptyParts);
        // A line needs at least a serial and a state.
        if (tokens.size() < 2)
            continue;
        const QString adbSerial = tokens.at(0).trimmed();
        const QString stateText = tokens.at(1).trimmed();
        if (adbSerial.isEmpty())
            continue;
        // The same serial on two servers is two phones.
        const QString serial = qsc::adbtarget::deviceId(adbSerial, server);
        seen.insert(serial);

        QmlDevice::DeviceState state = QmlDevice::Unknown;
        if (stateText == QLatin1String("device"))
            state = QmlDevice::Connected;
        else if (stateText == QLatin1String("unauthorized"))
            state = QmlDevice::Unauthorized;
        else if (stateText == QLatin1String("offline"))
            state = QmlDevice::Offline;

        QmlDevice *device = m_model->addDevice(serial);
        // A mirroring phone stays Mirroring while adb keeps listing it.
        if (!(state == QmlDevice::Connected && device->deviceState() == QmlDevice::Mirroring))
            device->setDeviceState(state);
        // A serial with a colon is a host:port network transport; anything else counts as USB.
        device->setConnectType(adbSerial.contains(QLatin1Char(':')) ? QmlDevice::WiFi : QmlDevice::USB);

        QString autoName = adbSerial;
        for (const QString &token : tokens) {
            if (token.startsWith(QLatin1String("model:"))) {
                // mid(6) drops the "model:" prefix; the first model token wins, and the adb serial
                // is the fallback.
                autoName = token.mid(6);
                break;
            }
        }
        device->setAutoName(autoName);
        device->setUsbPath(fleet::usbPathOf(line));
        device->setAdbListed(true);

        if (m_pendingIdentityInherit.contains(serial)) {
            // Attempted once: the USB twin's number and name move to the network row.
            if (QmlDevice *twin = m_model->getBySerial(m_wifiIdentityPairs.value(serial))) {
                device->setNumber(twin->number());
                if (!twin->name().isEmpty())
                    device->setName(twin->name());
            }
            // Removed whether or not the twin was found, so inheritance is tried at most once per
            // connect.
            m_pendingIdentityInherit.remove(serial);
        }
    }

    const bool keepHistory = DeviceListModel::showHistoryDevices();
    for (QmlDevice *device : m_model->devices()) {
        // Only rows of this server are affected, so the local listing never unlists remote phones
        // and no remote listing touches another server's phones.
        if (seen.contains(device->serial()) || qsc::adbtarget::serverOf(device->serial()) != server)
            continue;
        device->setAdbListed(false);
        if (keepHistory)
            device->setDeviceState(QmlDevice::Offline);
        else
            m_model->removeDevice(device->serial());
    }
    emit scanFinished(m_model->rowCount());
}

void DeviceManager::execAdbCmd(const QString &cmd)
{
    // Only "start", "kill", "stop" and "restart" do anything; any other word returns before a
    // process starts or a rescan is scheduled.
    QString word;
    if (cmd == QLatin1String("start")) {
        word = QStringLiteral("start-server");
    } else if (cmd == QLatin1String("kill") || cmd == QLatin1String("stop")) {
        word = QStringLiteral("kill-server");
    } else if (cmd == QLatin1String("restart")) {
        // A restart launches kill-server and then start-server as two separate detached processes.
        QProcess::startDetached(adbPath(), {QStringLiteral("kill-server")});
        word = QStringLiteral("start-server");
    } else {
        return;
    }
    QProcess::startDetached(adbPath(), {word});
    // The rescan after kRescanAfterServerCommandMs shows the new server state without waiting for
    // the timer.
    QTimer::singleShot(kRescanAfterServerCommandMs, this, &DeviceManager::scanNow);
}

void DeviceManager::openShell()
{
    // The terminal opens in the folder of the adb in use.
    if (!platform::openTerminal(platform::adbFolder(adbPath())))
        emit adbError(QStringLiteral("无法打开命令行窗口"));
}

void DeviceManager::startLanServer(quint16 port)
{
    // The server listens on adb's default port whatever is asked; the port is kept
    // for callers that pass one.
    Q_UNUSED(port);
    const QString adb = adbPath();
    // Run in this order in the terminal: stop the local server, then run one in the foreground
    // that listens on all interfaces.
    const QVector<platform::CommandWords> commands{
        {adb, QStringLiteral("kill-server")},
        {adb, QStringLiteral("-a"), QStringLiteral("nodaemon"), QStringLiteral("server"), QStringLiteral("start")},
    };
    if (!platform::openTerminal(platform::adbFolder(adb), commands))
        emit adbError(QStringLiteral("无法启动局域网服务"));
}

void DeviceManager::saveWifiIdentityPairs() const
{
    QStringList entries;
    for (auto it = m_wifiIdentityPairs.cbegin(); it != m_wifiIdentityPairs.cend(); ++it)
        entries << it.key() + QLatin1Char('|') + it.value();
    config::write(config::Key::WifiIdentityPairs, entries);
    varelSettings()->sync();
}

void DeviceManager::openWifiAdb(const QString &serial)
{
    if (serial.isEmpty()) {
        emit wifiAdbResult(false, serial, 0, QStringLiteral("no device selected"));
        return;
    }
    // Only one switch runs at a time, because m_wifiSerial and m_wifiNumber belong to the run in
    // progress.
    if (m_wifiStep != WifiIdle) {
        emit wifiAdbResult(false, serial, 0, QStringLiteral("another wifi adb operation is in progress"));
        return;
    }
    const QmlDevice *device = m_model->getBySerial(serial);
    m_wifiSerial = serial;
    // A serial that is not in the model reports number 0.
    m_wifiNumber = device ? device->number() : 0;
    m_wifiRetryCount = 0;
    m_wifiStep = WifiPortQuery;
    qInfo().noquote() << "[wifi] switching" << serial << "to adb over TCP/IP";
    startWifiCommand({QStringLiteral("shell"), QStringLiteral("getprop"), QStringLiteral("service.adb.tcp.port")});
}

void DeviceManager::startWifiCommand(const QStringList &args)
{
    // Every step goes to the phone on its own server; "connect" names no phone.
    QStringList all = args.value(0) == QLatin1String("connect")
                          ? qsc::adbtarget::serverArgs(qsc::adbtarget::serverOf(m_wifiSerial))
                          : qsc::adbtarget::argsFor(m_wifiSerial);
    all << args;
    m_wifiProcess->start(adbPath(), all);
}

void DeviceManager::startAddressQuery()
{
    // The shell command is one argument: adb hands it to the phone's shell as is.
    startWifiCommand({QStringLiteral("shell"), QStringLiteral("ip addr show wlan0")});
}

void DeviceManager::finishWifi(bool success, const QString &msg)
{
    // Set to idle before the signal, so a slot may start the next switch at once.
    m_wifiStep = WifiIdle;
    qInfo().noquote() << "[wifi]" << m_wifiSerial << (success ? "done:" : "failed:") << msg;
    emit wifiAdbResult(success, m_wifiSerial, m_wifiNumber, msg);
}

QString DeviceManager::wifiAddressFrom(const QString &ipOutput)
{
    static const QRegularExpression inet(
        // [0-9]: \d would also take the digits of other scripts.
        QStringLiteral("inet\\s+(?:addr:)?([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})(?![0-9.])"));
    // The first inet line whose four parts are each 0 to 255 with no leading zero wins. A part of
    // "256" or "07" rejects that line, and the search goes on. The lookahead keeps a longer number
    // from being cut to three digits, and the addr: prefix is optional.
    for (auto it = inet.globalMatch(ipOutput); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bool valid = true;
        for (int part = 1; part <= 4 && valid; ++part) {
            const QString digits = m.captured(part);
            bool number = false;
            valid = digits.toInt(&number) <= 255 && number
                    && !(digits.size() > 1 && digits.startsWith(QLatin1Char('0')));
        }
        if (valid)
            return m.captured(1) + QLatin1Char('.') + m.captured(2) + QLatin1Char('.') + m.captured(3)
                   + QLatin1Char('.') + m.captured(4);
    }
    return QString();
}

void DeviceManager::onWifiStepFinished(int exitCode, QProcess::ExitStatus status)
{
    const QString out = QString::fromUtf8(m_wifiProcess->readAllStandardOutput()).trimmed();
    const QString err = QString::fromUtf8(m_wifiProcess->readAllStandardError()).trimmed();
    const bool ok = status == QProcess::NormalExit && exitCode == 0;

    // Steps run WifiPortQuery, then WifiTcpip and WifiRestartWait unless the port is already 5555,
    // then WifiAddressQuery and WifiConnect; each finished() advances or ends the run.
    switch (m_wifiStep) {
    case WifiPortQuery:
        // Whether the query itself worked does not matter: anything but 5555 means "switch".
        if (out == QLatin1String("5555")) {
            m_wifiStep = WifiAddressQuery;
            startAddressQuery();
        } else {
            m_wifiStep = WifiTcpip;
            startWifiCommand({QStringLiteral("tcpip"), QString::number(kWifiAdbPort)});
        }
        break;
    case WifiTcpip:
        if (!ok) {
            finishWifi(false, tr("Start tcpip failed"));
            break;
        }
        // adbd restarts on the phone and drops its transport; give it time to come back.
        m_wifiStep = WifiRestartWait;
        QTimer::singleShot(kWifiRestartWaitMs, this, [this] {
            // If the run ended in the meantime, the step is elsewhere and this timer does nothing.
            if (m_wifiStep != WifiRestartWait)
                return;
            m_wifiStep = WifiAddressQuery;
            m_wifiRetryCount = 0;
            startAddressQuery();
        });
        break;
    case WifiAddressQuery: {
        const QString address = wifiAddressFrom(out);
        if (address.isEmpty()) {
            // Only a failed query is retried, up to kWifiAddressMaxRetries times,
            // kWifiAddressRetryMs apart; a query that succeeded without an address fails at once.
            if (!ok && m_wifiRetryCount < kWifiAddressMaxRetries) {
                ++m_wifiRetryCount;
                QTimer::singleShot(kWifiAddressRetryMs, this, [this] {
                    if (m_wifiStep == WifiAddressQuery)
                        startAddressQuery();
                });
            } else if (!ok) {
                // The phone never answered the query: nothing was learnt, so this is no success.
                finishWifi(false, err.isEmpty() ? out : err);
            } else {
                // It listens on 5555, but with no Wi-Fi address nothing can
                // reach it there: the switch-over did not happen.
                qInfo().noquote() << "[wifi]" << m_wifiSerial << "answered without an inet line:" << out;
                finishWifi(false, tr("no Wi-Fi address"));
                // Rescanned so the list shows the phone's state after the failed switch.
                scanNow();
            }
            break;
        }
        const QString endpoint = address + QLatin1Char(':') + QString::number(kWifiAdbPort);
        // The phone's own server connects to it, so the endpoint is listed there.
        const QString endpointId = qsc::adbtarget::deviceId(endpoint, qsc::adbtarget::serverOf(m_wifiSerial));
        // Stored and marked pending before connecting, so the endpoint's first listing can take
        // over the USB row's number and name.
        m_wifiIdentityPairs.insert(endpointId, m_wifiSerial);
        saveWifiIdentityPairs();
        m_pendingIdentityInherit.insert(endpointId);
        m_wifiStep = WifiConnect;
        startWifiCommand({QStringLiteral("connect"), endpoint});
        break;
    }
    case WifiConnect:
        // "already connected" counts too: the endpoint is up either way.
        if (ok && out.contains(QLatin1String("connected"))) {
            finishWifi(true, out);
            // Rescanned at once so the new endpoint is listed and inherits its identity without
            // waiting for the timer.
            scanNow();
            break;
        }
        // Forget the phone's pairs so no later listing inherits for an endpoint that never came.
        for (auto it = m_wifiIdentityPairs.begin(); it != m_wifiIdentityPairs.end();) {
            if (it.value() == m_wifiSerial) {
                m_pendingIdentityInherit.remove(it.key());
                it = m_wifiIdentityPairs.erase(it);
            } else {
                ++it;
            }
        }
        saveWifiIdentityPairs();
        finishWifi(false, err.isEmpty() ? out : err);
        break;
    default:
        break;
    }
}

void DeviceManager::onWifiError(QProcess::ProcessError error)
{
    Q_UNUSED(error);
    // A finished() that may follow for the same run then finds the machine idle.
    if (m_wifiStep == WifiIdle || m_wifiStep == WifiRestartWait)
        return;
    // Otherwise the step in progress fails, and a later finished() finds the machine idle and
    // falls to the default branch.
    finishWifi(false, QStringLiteral("adb start failed"));
}

void DeviceManager::closeWifiAdb(const QString &serial)
{
    // Takes either an endpoint id, whose adb serial has a colon, or a USB serial, which is mapped
    // to its paired endpoint; with neither, there is nothing to disconnect.
    if (serial.isEmpty())
        return;
    QString endpoint;
    if (qsc::adbtarget::serialOf(serial).contains(QLatin1Char(':')))
        endpoint = serial;
    else
        endpoint = m_wifiIdentityPairs.key(serial);
    if (endpoint.isEmpty())
        return;
    // The disconnect goes to the server the endpoint is listed on and names the endpoint by its
    // adb serial.
    QStringList args = qsc::adbtarget::serverArgs(qsc::adbtarget::serverOf(endpoint));
    args << QStringLiteral("disconnect") << qsc::adbtarget::serialOf(endpoint);
    QProcess::startDetached(adbPath(), args);
    m_wifiIdentityPairs.remove(endpoint);
    m_pendingIdentityInherit.remove(endpoint);
    saveWifiIdentityPairs();
    // The pair is forgotten and saved at once; the rescan after kRescanAfterDisconnectMs shows the
    // endpoint gone.
    QTimer::singleShot(kRescanAfterDisconnectMs, this, &DeviceManager::scanNow);
}

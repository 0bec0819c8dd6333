/*
 * Polls adb for attached phones and mirrors the listing into the device list model. A repeating
 * timer calls scanNow, which runs "adb devices -l" unless a listing is still running. Output
 * gathers in m_scanBuffer, and onScanFinished hands it to parseDevicesOutput. That sets each
 * listed serial's state, connect type and automatic name, then marks unlisted rows Offline or
 * removes them, depending on the history setting. Wi-Fi identity pairs from the settings link a
 * network serial to its USB twin. Server commands and terminal windows use the adb program found
 * beside the application.
 */
#include "devicemanager.h"

#include "appidentity.h"
#include "devicelistmodel.h"
#include "platform.h"
#include "qmldevice.h"
#include "terminal.h"

#include <QRegularExpression>

DeviceManager::DeviceManager(DeviceListModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_adbPath(platform::adbProgramBesideApp())
    , m_scanProcess(new QProcess(this))
    , m_scanTimer(new QTimer(this))
    , m_wifiProcess(new QProcess(this))
{
    // The finished signal is the only place where m_scanning is normally cleared, so every started
    // listing must reach it.
    connect(m_scanProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &DeviceManager::onScanFinished);
    connect(m_scanProcess, &QProcess::readyReadStandardOutput, this, &DeviceManager::onScanReady);
    // A listing that cannot even start must not block the next tick. A start
    // failure emits no finished(); a crash emits both, which is harmless here.
    connect(m_scanProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Other errors are followed by finished(), which clears the flag, so only a start failure
        // needs handling here.
        if (error == QProcess::FailedToStart)
            m_scanning = false;
    });

    connect(m_wifiProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &DeviceManager::onWifiStepFinished);

    m_scanTimer->setInterval(kScanIntervalMs);
    connect(m_scanTimer, &QTimer::timeout, this, &DeviceManager::scanNow);
    m_scanTimer->start();

    // Remembered phones appear at once, before the first listing arrives.
    if (DeviceListModel::showHistoryDevices()) {
        // Remembered serials get rows shown Offline, so the list is filled before adb answers.
        for (const QString &serial : DeviceListModel::historySerials())
            m_model->addDevice(serial)->setDeviceState(QmlDevice::Offline);
    }
    loadWifiIdentityPairs();
}

void DeviceManager::loadWifiIdentityPairs()
{
    const QStringList entries = varelSettings()->value(QStringLiteral("VarelConfig/wifiIdentityPairs")).toStringList();
    for (const QString &entry : entries) {
        // Entries read "network|usb", split at the first bar: -1 (no bar) and 0 (empty left side)
        // are skipped, and the right side keeps any later bars.
        const int bar = entry.indexOf(QLatin1Char('|'));
        if (bar <= 0)
            continue;
        m_wifiIdentityPairs.insert(entry.left(bar), entry.mid(bar + 1));
    }
}

QString DeviceManager::pairedSerial(const QString &serial) const
{
    // Works in both directions: a network serial gives its USB twin, a USB serial gives its
    // network twin through the reverse lookup, and an unpaired serial gives an empty string.
    if (m_wifiIdentityPairs.contains(serial))
        return m_wifiIdentityPairs.value(serial);
    return m_wifiIdentityPairs.key(serial);
}

void DeviceManager::scanNow()
{
    // At most one listing in flight: ticks during a slow listing are dropped.
    if (m_scanning)
        return;
    // Cleared only when a listing starts, so every chunk of one run ends up together in the
    // buffer.
    m_scanBuffer.clear();
    m_scanning = true;
    m_scanProcess->start(m_adbPath, {QStringLiteral("devices"), QStringLiteral("-l")});
}

void DeviceManager::onScanReady()
{
    m_scanBuffer += QString::fromUtf8(m_scanProcess->readAllStandardOutput());
}

void DeviceManager::onScanFinished(int, QProcess::ExitStatus)
{
    m_scanning = false;
    // Collects output that arrived after the last readyRead before parsing.
    onScanReady();
    // With no output the model is left untouched: no row goes Offline because of a failed listing.
    if (m_scanBuffer.isEmpty()) {
        emit adbError(QStringLiteral("adb 未找到或无输出，请确认 adb.exe 在程序同目录"));
        return;
    }
    parseDevicesOutput(m_scanBuffer);
}

void DeviceManager::parseDevicesOutput(const QString &output)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QSet<QString> seen;

    // A line like "SERIAL device usb:1-1 model:ABC" gives serial "SERIAL", state Connected and
    // automatic name "ABC"; the "List of devices attached" header and lines with fewer than two
    // words are skipped.
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("List of devices")))
            continue;
        const QStringList tokens = line.split(whitespace, Qt::SkipEmptyParts);
        if (tokens.size() < 2)
            continue;
        const QString serial = tokens.at(0).trimmed();
        const QString stateText = tokens.at(1).trimmed();
        if (serial.isEmpty())
            continue;
        seen.insert(serial);

        // Any state word other than device, unauthorized or offline leaves Unknown.
        QmlDevice::DeviceState state = QmlDevice::Unknown;
        if (stateText == QLatin1String("device"))
            state = QmlDevice::Connected;
        else if (stateText == QLatin1String("unauthorized"))
            state = QmlDevice::Unauthorized;
        else if (stateText == QLatin1String("offline"))
            state = QmlDevice::Offline;

        // Every listed serial goes through addDevice, and the row it returns is updated in place.
        QmlDevice *device = m_model->addDevice(serial);
        // A mirroring phone stays Mirroring while adb keeps listing it.
        if (!(state == QmlDevice::Connected && device->deviceState() == QmlDevice::Mirroring))
            device->setDeviceState(state);
        // A ':' marks a host:port network serial, so WiFi; a listing never sets Remote.
        device->setConnectType(serial.contains(QLatin1Char(':')) ? QmlDevice::WiFi : QmlDevice::USB);

        // Without a model token the serial itself is offered, and setAutoName ignores it when the
        // operator has named the phone.
        QString autoName = serial;
        for (const QString &token : tokens) {
            if (token.startsWith(QLatin1String("model:"))) {
                autoName = token.mid(6);
                break;
            }
        }
        device->setAutoName(autoName);

        if (m_pendingIdentityInherit.contains(serial)) {
            // Attempted once: the USB twin's number and name move to the network row.
            if (QmlDevice *twin = m_model->getBySerial(m_wifiIdentityPairs.value(serial))) {
                // The number is copied even when it is 0; a non-empty name goes through setName,
                // so the network row then counts as custom-named.
                device->setNumber(twin->number());
                if (!twin->name().isEmpty())
                    device->setName(twin->name());
            }
            m_pendingIdentityInherit.remove(serial);
        }
    }

    const bool keepHistory = DeviceListModel::showHistoryDevices();
    // Rows the listing skipped: with history kept they go Offline, even from Mirroring; otherwise
    // they leave the model.
    for (QmlDevice *device : m_model->devices()) {
        if (seen.contains(device->serial()))
            continue;
        if (keepHistory)
            device->setDeviceState(QmlDevice::Offline);
        else
            m_model->removeDevice(device->serial());
    }
    // Reports the row count after every update and removal.
    emit scanFinished(m_model->rowCount());
}

void DeviceManager::execAdbCmd(const QString &cmd)
{
    QString word;
    // Unknown words return early: nothing is run and no rescan is scheduled.
    if (cmd == QLatin1String("start")) {
        word = QStringLiteral("start-server");
    } else if (cmd == QLatin1String("kill") || cmd == QLatin1String("stop")) {
        word = QStringLiteral("kill-server");
    } else if (cmd == QLatin1String("restart")) {
        // Both commands start detached and neither is waited for; the delayed rescan below picks
        // up whatever state the server reaches.
        QProcess::startDetached(m_adbPath, {QStringLiteral("kill-server")});
        word = QStringLiteral("start-server");
    } else {
        return;
    }
    QProcess::startDetached(m_adbPath, {word});
    QTimer::singleShot(kRescanAfterServerCommandMs, this, &DeviceManager::scanNow);
}

void DeviceManager::openShell()
{
    // The terminal opens in adb's folder, and a failure only raises adbError.
    if (!platform::openTerminal(platform::adbFolder(m_adbPath)))
        emit adbError(QStringLiteral("无法打开命令行窗口"));
}

void DeviceManager::startLanServer(quint16 port)
{
    // The server listens on adb's default port whatever is asked; the port is kept
    // for callers that pass one.
    Q_UNUSED(port);
    // kill-server first, then a server in the terminal's foreground (nodaemon) that listens on all
    // interfaces (-a).
    const QVector<platform::CommandWords> commands{
        {m_adbPath, QStringLiteral("kill-server")},
        {m_adbPath, QStringLiteral("-a"), QStringLiteral("nodaemon"), QStringLiteral("server"), QStringLiteral("start")},
    };
    if (!platform::openTerminal(platform::adbFolder(m_adbPath), commands))
        emit adbError(QStringLiteral("无法启动局域网服务"));
}

void DeviceManager::onWifiStepFinished(int, QProcess::ExitStatus)
{
    // The Wi-Fi switch-over steps are driven from here once they exist.
}

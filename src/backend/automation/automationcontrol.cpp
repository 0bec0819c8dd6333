/*
 * Keeps the automation interface's on/off, port and address in the config table and starts or
 * stops the HTTP server to match, over one EventHub made in the constructor and one ApiService
 * made on the first start. Both are kept across restarts; only the server is rebuilt each time.
 * start() always calls stop() first, so any start replaces whatever was running. A successful
 * start writes the reachable URL to the endpoint file and stop() deletes it; each change of state
 * emits changed() for the settings section.
 */
#include "automation/automationcontrol.h"

#include "automation/apiservice.h"
#include "automation/automationserver.h"
#include "automation/automationtoken.h"
#include "automation/eventhub.h"
#include "configtable.h"
#include "datapaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace automation {

AutomationControl::AutomationControl(QObject *parent)
    : QObject(parent)
    , m_events(std::make_unique<EventHub>())
{
}

AutomationControl::~AutomationControl()
{
    // Stopping here also deletes the endpoint file, so a console that has closed leaves no stale
    // address behind.
    stop();
}

QString AutomationControl::endpointFilePath()
{
    return platform::userStateFolder(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath()) +
           QStringLiteral("/automation-endpoint");
}

bool AutomationControl::enabled() const
{
    return config::value<bool>(config::Key::AutomationEnabled);
}

void AutomationControl::setEnabled(bool on)
{
    // An unchanged value returns early, so setting the same value neither starts, stops nor emits
    // changed().
    if (on == enabled())
        return;
    config::write(config::Key::AutomationEnabled, on);
    applySettings();
    emit changed();
}

int AutomationControl::port() const
{
    return config::value<int>(config::Key::AutomationPort);
}

void AutomationControl::setPort(int port)
{
    // Unchanged or out-of-range ports are ignored without a signal. A running server is restarted
    // so that it binds the new port (8080 to 8081 stops and starts again); a stopped one only
    // stores it.
    if (port == this->port() || port < 1 || port > 65535)
        return;
    config::write(config::Key::AutomationPort, port);
    if (running()) {
        stop();
        start();
    }
    emit changed();
}

QString AutomationControl::address() const
{
    const QString stored = config::value<QString>(config::Key::AutomationAddress).trimmed();
    // A blank or whitespace-only stored address falls back to loopback.
    return stored.isEmpty() ? QStringLiteral("127.0.0.1") : stored;
}

QString AutomationControl::token() const
{
    // Loaded on first read; the member is mutable so this const getter can cache it. If loading
    // fails it stays empty and the next read tries again.
    if (m_token.isEmpty())
        m_token = loadOrCreateToken(tokenFilePath());
    return QString::fromLatin1(m_token);
}

bool AutomationControl::running() const
{
    return m_server && m_server->running();
}

quint16 AutomationControl::listeningPort() const
{
    return running() ? m_server->port() : 0;
}

QString AutomationControl::commandLine() const
{
    // m_address is set only by a successful start, so before that the line points at loopback.
    const QString host =
        AutomationServer::isLoopback(m_address) || m_address.isEmpty() ? QStringLiteral("127.0.0.1") : m_address;
    return QStringLiteral("curl -H 'Authorization: Bearer %1' http://%2:%3/api/v1/phones")
        .arg(token().isEmpty() ? QStringLiteral("<token>") : token(), host)
        .arg(running() ? listeningPort() : port());
}

void AutomationControl::applySettings()
{
    if (enabled() && !running())
        start();
    else if (!enabled() && running())
        stop();
}

bool AutomationControl::start(const QString &address, int port)
{
    // Stopping first means a second start replaces the running server instead of leaving it
    // listening.
    stop();
    QString error;
    // The token is read again on every start, so the server gets the token file's current
    // contents.
    m_token = loadOrCreateToken(tokenFilePath(), &error);
    if (m_token.isEmpty()) {
        m_error = error;
        qWarning().noquote() << "[automation] not started:" << error;
        emit changed();
        return false;
    }
    // Made once and kept, so a restart for a new port keeps the service and the state it holds.
    if (!m_service)
        m_service = std::make_unique<ApiService>(m_events.get());
    m_server = std::make_unique<AutomationServer>(m_service.get(), m_events.get());
    AutomationServer::Options options;
    options.address = address.isEmpty() ? this->address() : address;
    options.port = quint16(port > 0 ? port : this->port());
    options.token = m_token;
    if (!m_server->start(options, &error)) {
        m_error = error;
        m_server.reset();
        qWarning().noquote() << "[automation] not started:" << error;
        emit changed();
        return false;
    }
    m_address = options.address;
    m_error.clear();
    const QString host = AutomationServer::isLoopback(options.address) ? QStringLiteral("127.0.0.1") : options.address;
    // QSaveFile writes to a temporary file and commit() replaces the target in one step, so a
    // reader never sees half a URL. If the file cannot be opened, start still succeeds.
    QSaveFile endpoint(endpointFilePath());
    QDir().mkpath(QFileInfo(endpointFilePath()).absolutePath());
    if (endpoint.open(QIODevice::WriteOnly)) {
        endpoint.write(QStringLiteral("http://%1:%2\n").arg(host).arg(m_server->port()).toUtf8());
        endpoint.commit();
    }
    emit changed();
    return true;
}

void AutomationControl::stop()
{
    if (!m_server)
        return;
    m_server->stop();
    m_server.reset();
    QFile::remove(endpointFilePath());
    qInfo("[automation] stopped");
    emit changed();
}

} // namespace automation

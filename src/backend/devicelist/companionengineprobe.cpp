#include "devicelist/companionengineprobe.h"

#include "devicelist/companionapp.h"
#include "services/adbcommandbridge.h"

CompanionEngineProbe::CompanionEngineProbe(AdbCommandBridge *commands, const QStringList &serials, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_serials(serials)
{
    static int nextProbe = 1;
    // A tag of its own: two probes at once never take each other's answers.
    m_tag = QStringLiteral("engine-probe-%1").arg(nextProbe++);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (m_commands)
            m_commands->cancel(m_tag); // kills the stragglers; their phones count as without the app
        finish();
    });
}

void CompanionEngineProbe::start()
{
    if (!m_commands || m_serials.isEmpty()) {
        QMetaObject::invokeMethod(this, &CompanionEngineProbe::finish, Qt::QueuedConnection);
        return;
    }
    connect(m_commands, &AdbCommandBridge::commandResult, this, &CompanionEngineProbe::onResult);
    connect(m_commands, &AdbCommandBridge::commandBatchFinished, this, &CompanionEngineProbe::onBatchFinished);
    m_timeout.start();
    m_commands->runAsyncParallel(m_tag, m_serials, {QStringLiteral("shell"), companion::kInstalledTest});
}

void CompanionEngineProbe::onResult(const QString &tag, const QString &serial, const QString &output, bool)
{
    if (tag == m_tag && output.contains(QLatin1String("package:")) && !m_installed.contains(serial))
        m_installed << serial;
}

void CompanionEngineProbe::onBatchFinished(const QString &tag)
{
    if (tag == m_tag)
        finish();
}

void CompanionEngineProbe::finish()
{
    if (m_done)
        return;
    m_done = true;
    m_timeout.stop();
    if (m_commands)
        disconnect(m_commands, nullptr, this, nullptr);
    QStringList installed;
    for (const QString &serial : m_serials) {
        if (m_installed.contains(serial))
            installed << serial;
    }
    emit finished(installed, m_serials);
    deleteLater();
}

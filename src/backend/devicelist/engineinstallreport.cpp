#include "devicelist/engineinstallreport.h"

#include "services/adbcommandbridge.h"

namespace {
// Results of every live report still to come, in queue order.
int g_outstanding = 0;
} // namespace

EngineInstallReport::EngineInstallReport(AdbCommandBridge *commands, const QString &tag, const QStringList &serials,
                                         int commandsPerPhone, QObject *parent)
    : QObject(parent)
    , m_tag(tag)
    , m_waiting(serials)
    , m_remaining(int(serials.size()) * commandsPerPhone)
{
    // Results of batches queued earlier under the same tag come first.
    m_ahead = g_outstanding;
    g_outstanding += m_remaining;
    connect(commands, &AdbCommandBridge::commandResult, this, &EngineInstallReport::onResult);
    connect(commands, &AdbCommandBridge::commandBatchFinished, this, &EngineInstallReport::onBatchFinished);
}

void EngineInstallReport::onResult(const QString &tag, const QString &serial, const QString &output, bool success)
{
    if (tag != m_tag || m_done)
        return;
    if (m_ahead > 0) {
        --m_ahead; // an earlier batch's
        return;
    }
    --g_outstanding;
    if (m_waiting.removeOne(serial)) {
        const bool installed = success && output.contains(QLatin1String("Success"));
        (installed ? m_installed : m_failed) << serial;
    }
    if (--m_remaining <= 0)
        finish();
}

void EngineInstallReport::onBatchFinished(const QString &tag)
{
    // The tag's queue ran dry: phones that never reported (cancelled) failed.
    if (tag == m_tag)
        finish();
}

void EngineInstallReport::finish()
{
    if (m_done)
        return;
    m_done = true;
    g_outstanding -= qMax(0, m_remaining);
    m_failed << m_waiting;
    m_waiting.clear();
    emit finished(m_installed, m_failed);
    deleteLater();
}

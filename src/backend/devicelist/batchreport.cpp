#include "devicelist/batchreport.h"

#include "services/adbcommandbridge.h"

#include <QHash>

namespace {
// Per tag and source, results of every live report still to come, in queue order.
QHash<QString, int> &outstanding()
{
    static QHash<QString, int> counts;
    return counts;
}
} // namespace

BatchReport::BatchReport(AdbCommandBridge *commands, const QString &tag, const QStringList &serials,
                         int resultsPerPhone, const QString &successMark, QObject *parent, Source source)
    : QObject(parent)
    , m_tag(tag)
    , m_key(source == Pushes ? tag + QStringLiteral("\npush") : tag)
    , m_successMark(successMark)
    , m_waiting(serials)
    , m_remaining(int(serials.size()) * resultsPerPhone)
{
    // Results of batches queued earlier under the same tag come first.
    m_ahead = outstanding().value(m_key);
    outstanding()[m_key] += m_remaining;
    if (source == Commands) {
        connect(commands, &AdbCommandBridge::commandResult, this, &BatchReport::onResult);
        connect(commands, &AdbCommandBridge::commandBatchFinished, this, &BatchReport::onBatchFinished);
        return;
    }
    connect(commands, &AdbCommandBridge::pushResult, this,
            [this](const QString &t, const QString &serial, int, int, const QString &output, bool success) {
                onResult(t, serial, output, success);
            });
    connect(commands, &AdbCommandBridge::pushFinished, this, &BatchReport::onBatchFinished);
}

BatchReport::~BatchReport()
{
    // A report dropped before its end (the bridge went away) gives its share back.
    if (!m_done) {
        m_done = true;
        m_remaining = qMax(0, m_remaining);
        if ((outstanding()[m_key] -= m_remaining) <= 0)
            outstanding().remove(m_key);
    }
}

void BatchReport::onResult(const QString &tag, const QString &serial, const QString &output, bool success)
{
    if (tag != m_tag || m_done)
        return;
    if (m_ahead > 0) {
        --m_ahead; // an earlier batch's
        return;
    }
    if (--outstanding()[m_key] <= 0)
        outstanding().remove(m_key);
    if (m_waiting.removeOne(serial)) {
        const bool ok = success && (m_successMark.isEmpty() || output.contains(m_successMark));
        (ok ? m_succeeded : m_failed) << serial;
    }
    if (--m_remaining <= 0)
        finish();
}

void BatchReport::onBatchFinished(const QString &tag)
{
    // The tag's queue ran dry: phones that never reported (cancelled, gone) failed.
    if (tag == m_tag)
        finish();
}

void BatchReport::finish()
{
    if (m_done)
        return;
    m_done = true;
    if ((outstanding()[m_key] -= qMax(0, m_remaining)) <= 0)
        outstanding().remove(m_key);
    m_failed << m_waiting;
    m_waiting.clear();
    emit finished(m_succeeded, m_failed);
    deleteLater();
}

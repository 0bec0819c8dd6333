/*
 * Counts per-phone results in batches: start() queues a batch waiting on its phones, record()
 * credits the first batch still waiting for that serial, and finish() counts what still waits as
 * skipped and empties the tally.
 */
#include "apps/operationtally.h"

namespace apps {

void OperationTally::start(const QString &operation, const QString &packageName, const QStringList &serials)
{
    Batch batch;
    batch.outcome.operation = operation;
    batch.outcome.packageName = packageName;
    batch.waiting = serials;
    m_batches.append(batch);
}

bool OperationTally::record(const QString &serial, bool success, QString *packageName)
{
    for (Batch &batch : m_batches) {
        // removeOne takes out a single entry, so a phone listed twice in a batch needs two
        // results.
        if (batch.waiting.removeOne(serial)) {
            ++(success ? batch.outcome.successCount : batch.outcome.failedCount);
            if (packageName)
                *packageName = batch.outcome.packageName;
            return true;
        }
    }
    return false;
}

QList<OperationOutcome> OperationTally::finish()
{
    QList<OperationOutcome> outcomes;
    for (Batch &batch : m_batches) {
        batch.outcome.skippedCount = batch.waiting.size();
        outcomes.append(batch.outcome);
    }
    m_batches.clear();
    return outcomes;
}

} // namespace apps

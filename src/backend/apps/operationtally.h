// Per-phone outcomes of batches of an operation (an app operation, a quick
// action), each batch a job's phones. Batches are kept in start order; a
// phone's result goes to the oldest batch still waiting for it, and a phone
// that never reported (cancelled, gone) counts as skipped.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace apps {

struct OperationOutcome
{
    QString operation;
    QString packageName;
    int successCount = 0;
    int skippedCount = 0;
    int failedCount = 0;
};

class OperationTally
{
public:
    void start(const QString &operation, const QString &packageName, const QStringList &serials);
    // The batch the result belongs to; false when no batch waits for the phone.
    bool record(const QString &serial, bool success, QString *packageName = nullptr);
    bool isEmpty() const { return m_batches.isEmpty(); }
    // Every batch in start order; the tally is empty afterwards.
    QList<OperationOutcome> finish();

private:
    struct Batch
    {
        OperationOutcome outcome;
        QStringList waiting;
    };
    QList<Batch> m_batches;
};

} // namespace apps

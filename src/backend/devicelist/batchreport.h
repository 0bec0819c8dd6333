// Tells, per phone, how one job of adb commands (or pushes) went. A phone's
// first result of the counted kind decides (for an install followed by its
// set-up, the package install); a phone that never gave one (cancelled, gone)
// failed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace operations {
class Job;
struct Step;
} // namespace operations

class BatchReport : public QObject
{
    Q_OBJECT

public:
    // Which results count: the job's commands, or its pushes (an install pushes before its commands).
    enum Source { Commands, Pushes };
    // Listens to `job`, which the caller starts afterwards. `successMark`:
    // text the deciding output must hold to count as success (empty: adb's
    // exit status alone decides).
    BatchReport(operations::Job *job, const QString &successMark = QString(), Source source = Commands,
                QObject *parent = nullptr);

signals:
    // Once the job has ended; the report deletes itself afterwards.
    void finished(const QStringList &succeeded, const QStringList &failed);

private:
    void onStep(int unit, const operations::Step &step, const QString &output, bool success);
    void finish();

    QPointer<operations::Job> m_job;
    QString m_successMark;
    Source m_source;
    QStringList m_waiting; // phones whose deciding result has not come yet
    QStringList m_succeeded;
    QStringList m_failed;
    bool m_done = false;
};

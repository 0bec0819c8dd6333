/*
 * Collects per-phone outcomes for one job. Every target starts in m_waiting, and the first step of
 * the counted kind for a phone moves it to succeeded or failed. When the job ends, finish reports
 * both lists, counting phones still waiting as failed, and then deletes the report.
 */
#include "devicelist/batchreport.h"

#include "operations/job.h"

BatchReport::BatchReport(operations::Job *job, const QString &successMark, Source source, QObject *parent)
    : QObject(parent)
    , m_job(job)
    , m_successMark(successMark)
    , m_source(source)
{
    if (!job) {
        // A null job means the report deletes itself and never emits finished.
        deleteLater();
        return;
    }
    m_waiting = job->targets();
    connect(job, &operations::Job::stepFinished, this, &BatchReport::onStep);
    connect(job, &operations::Job::finished, this, &BatchReport::finish);
    // A job dropped before its end (the core went away) reports nothing.
    connect(job, &QObject::destroyed, this, &QObject::deleteLater);
}

void BatchReport::onStep(int unit, const operations::Step &step, const QString &output, bool success)
{
    // A step counts only when its push flag matches the chosen source; later steps for a phone
    // already decided are skipped by removeOne.
    if (m_done || !m_job || step.push != (m_source == Pushes))
        return;
    const QString serial = m_job->unit(unit).serial;
    if (m_waiting.removeOne(serial)) {
        const bool ok = success && (m_successMark.isEmpty() || output.contains(m_successMark));
        (ok ? m_succeeded : m_failed) << serial;
    }
}

void BatchReport::finish()
{
    // Guards against reporting twice.
    if (m_done)
        return;
    m_done = true;
    m_failed << m_waiting;
    m_waiting.clear();
    emit finished(m_succeeded, m_failed);
    deleteLater();
}

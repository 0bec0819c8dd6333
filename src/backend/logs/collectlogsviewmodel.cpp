/*
 * Holds at most one log-collection job and shows its state to the window. collect() asks
 * collectLogs for a new run, keeps its folder and error, and forwards the job's signals. The
 * getters read through a guarded pointer, so they give zero, false or null once the job is gone.
 */
#include "logs/collectlogsviewmodel.h"

#include "batch/batchresultmodel.h"
#include "services.h"
#include "configtable.h"
#include "desktopservices.h"
#include "logs/logcollection.h"
#include "operations/job.h"

namespace logs {

CollectLogsViewModel::CollectLogsViewModel(QObject *parent)
    : QObject(parent)
{
}

operations::Job *CollectLogsViewModel::job() const
{
    return m_job;
}

bool CollectLogsViewModel::running() const
{
    return m_job && m_job->running();
}

double CollectLogsViewModel::progress() const
{
    return m_job ? m_job->progress() : 0;
}

QObject *CollectLogsViewModel::results() const
{
    return m_job ? m_job->results() : nullptr;
}

int CollectLogsViewModel::phoneCount() const
{
    return m_job ? m_job->targets().size() : 0;
}

bool CollectLogsViewModel::collect(const QStringList &serials)
{
    // Detaching the replaced job keeps its late progress or finished signals from reaching this
    // model.
    if (m_job)
        m_job->disconnect(this);
    const Collection c =
        collectLogs(backend::operations(), serials, QString(), config::value<bool>(config::Key::CollectBugReport));
    m_job = c.job;
    m_folder = c.folder;
    m_error = c.error;
    if (m_job) {
        connect(m_job, &operations::Job::progressChanged, this, &CollectLogsViewModel::progressChanged);
        connect(m_job, &operations::Job::stateChanged, this, &CollectLogsViewModel::jobChanged);
        connect(m_job, &operations::Job::destroyed, this, &CollectLogsViewModel::jobChanged);
        connect(m_job, &operations::Job::finished, this, [this] {
            // The outcome counts are read from the job's result rows when it reports finished.
            const BatchResultModel *rows = m_job->resultModel();
            emit finished(rows->succeededCount(), rows->failedCount());
        });
    }
    emit jobChanged();
    emit progressChanged();
    // False when no job started; error then holds the reason.
    return m_job != nullptr;
}

void CollectLogsViewModel::cancel()
{
    if (m_job)
        m_job->cancel();
}

bool CollectLogsViewModel::openFolder() const
{
    return !m_folder.isEmpty() && platform::openFolder(m_folder);
}

} // namespace logs

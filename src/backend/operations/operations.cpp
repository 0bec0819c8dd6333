#include "operations/operations.h"

#include "discovery/devicemanager.h"
#include "operations/job.h"
#include "operations/lane.h"

#include <climits>

namespace operations {

Operations::Operations(DeviceListModel *devices, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_parallel(new Lane(INT_MAX, this))
{
}

Lane *Operations::serialLane(const QString &name)
{
    Lane *&lane = m_serialLanes[name];
    if (!lane)
        lane = new Lane(1, this);
    return lane;
}

QString Operations::adbPath()
{
    return DeviceManager::adbPath();
}

Job *Operations::create(const QString &kind, const QVector<Unit> &units, Lane *lane, const QString &tag)
{
    auto *job =
        new Job(QString::number(m_nextId++), kind, tag, units, lane ? lane : m_parallel, adbPath(), m_devices, this);
    m_jobs.append(job);
    connect(job, &Job::finished, this, [this, job] { onFinished(job); });
    emit jobCreated(job);
    return job;
}

void Operations::onFinished(Job *job)
{
    m_jobs.removeAll(job);
    m_finished.append(job);
    emit jobFinished(job);
    while (m_finished.size() > kKeepFinished) {
        const QPointer<Job> oldest = m_finished.takeFirst();
        if (oldest)
            oldest->deleteLater();
    }
}

QList<Job *> Operations::jobs() const
{
    QList<Job *> all;
    for (const QList<QPointer<Job>> *list : {&m_finished, &m_jobs}) {
        for (const QPointer<Job> &job : *list) {
            if (job)
                all << job;
        }
    }
    return all;
}

Job *Operations::job(const QString &id) const
{
    for (Job *job : jobs()) {
        if (job->id() == id)
            return job;
    }
    return nullptr;
}

} // namespace operations

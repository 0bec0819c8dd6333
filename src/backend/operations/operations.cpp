/*
 * Makes every job and the lanes its steps wait in. Each name passed to serialLane gets one lane of
 * phones, made on first use, whose capacity is read from phonesAtOnce() each time it gives a
 * place. All other steps share one parallel lane with no practical limit. create() numbers jobs
 * from 1 and keeps them as running until their finished signal moves them to the list of finished
 * ones, of which only the newest kKeepFinished are kept.
 */
#include "operations/operations.h"

#include "configtable.h"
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
    // A reference into the hash, so that a lane made here is stored under `name` and later calls
    // return the same lane.
    Lane *&lane = m_serialLanes[name];
    if (!lane)
        lane = new Lane([this] { return phonesAtOnce(); }, this);
    return lane;
}

int Operations::boundedPhonesAtOnce(int phones)
{
    return qBound(config::kPhonesAtOnceMin, phones, config::kPhonesAtOnceMax);
}

int Operations::phonesAtOnce() const
{
    // An override set through setPhonesAtOnce wins over the stored setting.
    if (m_phonesAtOnce > 0)
        return m_phonesAtOnce;
    // A stored value out of range (an edited store) is held to the range.
    return boundedPhonesAtOnce(config::value<int>(config::Key::PhonesAtOnce));
}

void Operations::setPhonesAtOnce(int phones)
{
    // Zero or a negative number clears the override; a positive one is held to the configured
    // range, so a value above the maximum becomes the maximum.
    m_phonesAtOnce = phones > 0 ? boundedPhonesAtOnce(phones) : 0;
    // Lanes waiting under a smaller capacity start the steps that now fit.
    wakeLanes();
}

void Operations::wakeLanes()
{
    for (Lane *lane : qAsConst(m_serialLanes))
        lane->wake();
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
    // The oldest finished jobs go first; a QPointer that is already null needs no deletion.
    while (m_finished.size() > kKeepFinished) {
        const QPointer<Job> oldest = m_finished.takeFirst();
        if (oldest)
            oldest->deleteLater();
    }
}

QList<Job *> Operations::jobs() const
{
    QList<Job *> all;
    // Finished jobs are listed before running ones, skipping any already deleted.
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

#include "operations/lane.h"

#include "operations/job.h"

namespace operations {

Lane::Lane(int capacity, QObject *parent)
    : QObject(parent)
    , m_capacity(qMax(1, capacity))
{
}

void Lane::request(Job *job, int unit)
{
    m_waiting.enqueue({job, unit});
    grant();
}

int Lane::drop(Job *job)
{
    int dropped = 0;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->job == job) {
            it = m_waiting.erase(it);
            ++dropped;
        } else if (!it->job) {
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    return dropped;
}

void Lane::release()
{
    if (m_busy > 0)
        --m_busy;
    grant();
}

void Lane::grant()
{
    // A step that ends while it starts (adb missing) gives its place back
    // from inside this loop; the loop goes on instead of recursing.
    if (m_granting)
        return;
    m_granting = true;
    while (m_busy < m_capacity && !m_waiting.isEmpty()) {
        const Request next = m_waiting.dequeue();
        if (!next.job)
            continue;
        ++m_busy;
        next.job->runStep(next.unit);
    }
    m_granting = false;
}

} // namespace operations

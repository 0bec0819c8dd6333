#include "operations/lane.h"

#include "operations/job.h"

namespace operations {

Lane::Lane(int capacity, QObject *parent)
    : QObject(parent)
    , m_capacity(qMax(1, capacity))
{
}

Lane::Lane(std::function<int()> capacity, QObject *parent)
    : QObject(parent)
    , m_capacity(1)
    , m_capacityOf(std::move(capacity))
{
}

int Lane::capacity() const
{
    return m_capacityOf ? qMax(1, m_capacityOf()) : m_capacity;
}

void Lane::request(Job *job, int unit)
{
    m_waiting.enqueue({job, unit, job ? job->unit(unit).serial : QString()});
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

void Lane::release(const QString &phone)
{
    if (m_busy > 0)
        --m_busy;
    if (perPhone()) {
        if (phone.isEmpty()) {
            m_alone = false;
        } else {
            auto it = m_running.find(phone);
            if (it != m_running.end() && --it.value() <= 0)
                m_running.erase(it);
        }
    }
    grant();
}

bool Lane::takeNext(Request *next)
{
    if (!perPhone()) {
        if (m_waiting.isEmpty())
            return false;
        *next = m_waiting.dequeue();
        return true;
    }
    if (m_alone)
        return false;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (!it->job) {
            it = m_waiting.erase(it);
            continue;
        }
        if (it->phone.isEmpty()) {
            // A command aimed at no phone ("connect HOST:PORT", "disconnect")
            // keeps its place in the one order: it waits for every step asked
            // before it, and nothing asked after it passes it.
            if (m_busy > 0 || it != m_waiting.begin())
                return false;
            *next = *it;
            m_waiting.erase(it);
            m_alone = true;
            return true;
        }
        if (m_running.contains(it->phone)) {
            ++it;
            continue;
        }
        *next = *it;
        m_waiting.erase(it);
        ++m_running[next->phone];
        return true;
    }
    return false;
}

void Lane::grant()
{
    // A step that ends while it starts (adb missing) gives its place back
    // and may ask for its unit's next step from inside this loop; the loop
    // goes on, from the head of the queue again, instead of recursing.
    if (m_granting)
        return;
    m_granting = true;
    const int limit = capacity();
    Request next;
    while (m_busy < limit && takeNext(&next)) {
        ++m_busy;
        if (next.job)
            next.job->runStep(next.unit);
        else
            release(next.phone);
    }
    m_granting = false;
}

} // namespace operations

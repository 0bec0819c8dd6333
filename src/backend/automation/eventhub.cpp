/*
 * Keeps numbered events in a bounded queue under one mutex. A condition variable wakes readers
 * blocked in takeAfter when publish adds an event or close ends the hub.
 */
#include "automation/eventhub.h"

#include <QJsonDocument>

#include <algorithm>

namespace automation {

void EventHub::publish(const QByteArray &kind, const QJsonObject &data)
{
    const QByteArray json = QJsonDocument(data).toJson(QJsonDocument::Compact);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back({++m_lastId, kind, json});
        while (m_events.size() > kKeep)
            m_events.pop_front();
    }
    m_added.notify_all();
}

quint64 EventHub::lastId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastId;
}

std::vector<EventHub::Event> EventHub::takeAfter(quint64 afterId, std::chrono::milliseconds wait, bool *missed)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_added.wait_for(lock, wait, [&] { return m_closed || m_lastId > afterId; });
    std::vector<Event> out;
    if (missed)
        *missed = !m_events.empty() && m_events.front().id > afterId + 1;
    if (m_closed)
        return out;
    // Walks back from the newest event only as far as needed, then reverses the result into
    // ascending order.
    for (auto it = m_events.rbegin(); it != m_events.rend() && it->id > afterId; ++it)
        out.push_back(*it);
    std::reverse(out.begin(), out.end());
    return out;
}

void EventHub::close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    m_added.notify_all();
}

} // namespace automation

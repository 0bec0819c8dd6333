// What the automation interface's event stream carries: phones appearing,
// leaving and changing state, jobs starting, each phone's outcome, progress
// and ends. Published on the user-interface thread, read by the server's
// stream threads; each event has a number so a client that reconnects picks
// up where it left off. The last kKeep events are kept.
#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace automation {

class EventHub
{
public:
    static constexpr size_t kKeep = 20000;

    struct Event
    {
        quint64 id = 0;
        QByteArray kind;
        QByteArray data; // compact JSON
    };

    // Any thread.
    void publish(const QByteArray &kind, const QJsonObject &data);
    // The number of the newest event (0: none yet).
    quint64 lastId() const;
    // Events after `afterId`, waiting up to `wait` for the first one; empty
    // after the wait or once close() was called. `*missed` is set when events
    // after `afterId` were already dropped.
    std::vector<Event> takeAfter(quint64 afterId, std::chrono::milliseconds wait, bool *missed = nullptr);
    // Wakes every waiting reader for good (the server is stopping).
    void close();
    bool closed() const { return m_closed; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_added;
    std::deque<Event> m_events;
    quint64 m_lastId = 0;
    std::atomic<bool> m_closed{false};
};

} // namespace automation

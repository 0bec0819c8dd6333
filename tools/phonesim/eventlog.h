#pragma once
// The event log: one JSON object a line, {"t": microseconds since start, "mono":
// CLOCK_MONOTONIC microseconds (shared with other processes), "phone": index,
// "kind": ..., fields...}, flushed per line so tests can read it while it grows.

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QString>

class EventLog
{
public:
    EventLog();
    bool open(const QString &path); // empty path: events go nowhere
    void write(int phone, const QString &kind, const QJsonObject &fields = QJsonObject());
    qint64 elapsedUs() const { return m_clock.nsecsElapsed() / 1000; }
    // steady_clock is CLOCK_MONOTONIC on Linux: another process on this machine
    // can compare these times with its own.
    static qint64 monotonicUs();

private:
    QFile m_file;
    QElapsedTimer m_clock;
};

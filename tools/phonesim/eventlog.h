#pragma once
// The event log: one JSON object a line, {"t": microseconds since start, "phone": index,
// "kind": ..., fields...}, flushed per line so tests can read it while it grows.

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QString>

class EventLog {
public:
    EventLog();
    bool open(const QString &path);  // empty path: events go nowhere
    void write(int phone, const QString &kind, const QJsonObject &fields = QJsonObject());
    qint64 elapsedUs() const { return m_clock.nsecsElapsed() / 1000; }

private:
    QFile m_file;
    QElapsedTimer m_clock;
};

/*
 * Writes timestamped JSON events, one compact object per line, to an unbuffered file opened for
 * appending. write does nothing until open succeeds with a non-empty path.
 */
#include "eventlog.h"

#include <QJsonDocument>

#include <chrono>

EventLog::EventLog()
{
    // "t" counts from construction, not from open().
    m_clock.start();
}

qint64 EventLog::monotonicUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool EventLog::open(const QString &path)
{
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void EventLog::write(int phone, const QString &kind, const QJsonObject &fields)
{
    if (!m_file.isOpen())
        return;
    QJsonObject o = fields;
    o.insert("t", m_clock.nsecsElapsed() / 1000);
    o.insert("mono", double(monotonicUs()));
    o.insert("phone", phone);
    o.insert("kind", kind);
    QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact);
    line.append('\n');
    m_file.write(line); // one write a line: a reader never sees half an object
}

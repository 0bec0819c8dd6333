// Follows one phone's `adb logcat -v threadtime` on a thread of its own:
// reads and parses the lines there and hands them over in batches, never a
// signal a line. When the phone drops it waits for the phone through adb and
// goes on from the time of the last line it had, without repeating lines.
// Lives on the thread LogViewModel gives it; all its slots run there.
#pragma once

#include "logs/logline.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace platform {
class ChildProcess;
}
class QTimer;

namespace logs {

class LogReader : public QObject
{
    Q_OBJECT

public:
    enum State { Connecting, Live, Lost, Stopped };
    Q_ENUM(State)

    // Batches go at least this often while lines come…
    static constexpr int kBatchMs = 50;
    // …and sooner when this many are waiting.
    static constexpr int kBatchLines = 5000;

    LogReader(const QString &adbPath, const QString &serial, QObject *parent = nullptr);
    ~LogReader() override;

    // On the reader's thread (queued).
    void start();
    void stop();

signals:
    // Emitted on the reader's thread; receivers connect queued.
    void linesRead(const logs::LogLines &lines);
    void stateChanged(int state, const QString &detail);

private:
    void runLogcat();
    void waitForPhone();
    void onOutput();
    void onLogcatEnded();
    void take(const QString &text);
    void flush();
    void setState(State state, const QString &detail = QString());

    const QString m_adbPath;
    const QString m_serial;
    platform::ChildProcess *m_logcat = nullptr;
    platform::ChildProcess *m_wait = nullptr;
    QTimer *m_batch = nullptr;
    QTimer *m_retry = nullptr;
    QByteArray m_partial; // a line not yet ended
    // The line a drop cut short: it comes again whole when the phone is back
    // (its time is not before the last line's), and is shown as it is only
    // when the reader stops first.
    QString m_cut;
    LogLines m_pending;
    State m_state = Stopped;
    // The time of the last line taken and the lines seen at that time: a
    // restart from that time gives them again.
    QString m_lastTime;
    QSet<QString> m_atLastTime;
    bool m_resumed = false; // lines before m_lastTime are skipped until a later one comes
    QString m_errors;
};

} // namespace logs

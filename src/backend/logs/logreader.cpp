/*
 * Runs adb logcat as a child process, cuts its output into lines, parses them, and emits them in
 * batches on a short timer or when many are waiting. When logcat ends unasked, it keeps any cut
 * line, flushes, reports Lost and runs adb wait-for-device. A successful wait restarts logcat with
 * -T from the last line's time, and take() skips the repeated lines. stop() ends both children and
 * flushes what is left.
 */
#include "logs/logreader.h"

#include "adbprocesstarget.h"
#include "childprocess.h"

#include <QDebug>
#include <QTimer>

#include <utility>

namespace logs {

LogReader::LogReader(const QString &adbPath, const QString &serial, QObject *parent)
    : QObject(parent)
    , m_adbPath(adbPath)
    , m_serial(serial)
{
    // The registration lets linesRead carry the list over a queued connection.
    qRegisterMetaType<logs::LogLines>();
}

LogReader::~LogReader() = default;

void LogReader::start()
{
    if (!m_batch) {
        // Made here, so that their timers and notifiers belong to this thread.
        m_batch = new QTimer(this);
        m_batch->setSingleShot(true);
        m_batch->setInterval(kBatchMs);
        connect(m_batch, &QTimer::timeout, this, &LogReader::flush);
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        m_retry->setInterval(1000);
        connect(m_retry, &QTimer::timeout, this, &LogReader::waitForPhone);
    }
    runLogcat();
}

void LogReader::stop()
{
    // A line cut by a drop that never came back whole is kept as it stands.
    if (!m_cut.isEmpty())
        take(std::exchange(m_cut, QString()));
    setState(Stopped);
    if (m_retry)
        m_retry->stop();
    // Their destructors kill and reap the children.
    delete m_logcat;
    m_logcat = nullptr;
    delete m_wait;
    m_wait = nullptr;
    flush();
}

void LogReader::runLogcat()
{
    QStringList args = qsc::adbtarget::argsFor(m_serial);
    args << QStringLiteral("logcat") << QStringLiteral("-v") << QStringLiteral("threadtime");
    if (!m_lastTime.isEmpty()) {
        // Back from a drop: from the last line's time on, not the whole buffer again.
        args << QStringLiteral("-T") << m_lastTime.right(18);
        m_resumed = true;
    }
    qInfo().noquote() << "[logs]" << args.join(QLatin1Char(' '));
    // The new process starts at a line boundary, so the old process's unfinished bytes and errors
    // are dropped.
    m_partial.clear();
    m_errors.clear();
    delete m_logcat;
    m_logcat = new platform::ChildProcess(this);
    connect(m_logcat, &platform::ChildProcess::readyReadStandardOutput, this, &LogReader::onOutput);
    connect(m_logcat, qOverload<int, QProcess::ExitStatus>(&platform::ChildProcess::finished), this,
            &LogReader::onLogcatEnded);
    // A process that fails to start emits no finished signal, so this sends it down the same
    // ending path.
    connect(m_logcat, &platform::ChildProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onLogcatEnded();
    });
    setState(Connecting);
    m_logcat->start(m_adbPath, args);
}

void LogReader::onOutput()
{
    const QByteArray bytes = m_logcat->readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    if (m_state != Live)
        setState(Live);
    m_partial += bytes;
    int from = 0;
    // Only whole lines are taken, without a trailing \r; bytes after the last \n stay in m_partial
    // for the next read.
    for (int nl; (nl = m_partial.indexOf('\n', from)) >= 0; from = nl + 1) {
        int end = nl;
        if (end > from && m_partial.at(end - 1) == '\r')
            --end;
        take(QString::fromUtf8(m_partial.constData() + from, end - from));
    }
    m_partial.remove(0, from);
    // The single-shot timer is started only when idle and is not restarted by later reads, so a
    // line waits at most about kBatchMs.
    if (m_pending.size() >= kBatchLines)
        flush();
    else if (!m_pending.isEmpty() && !m_batch->isActive())
        m_batch->start();
}

void LogReader::take(const QString &text)
{
    // logcat's own headers ("--------- beginning of main") are no line of the phone's.
    if (text.startsWith(QLatin1String("--------- ")))
        return;
    LogLine line = parseThreadtime(text);
    if (line.parsed()) {
        const QString time = line.time();
        if (m_resumed) {
            // -T gives the lines of the last time again (and a clock step back may give earlier ones).
            if (time < m_lastTime || (time == m_lastTime && m_atLastTime.contains(text)))
                return;
            // The first new line ends the skipping; the cut line has by then come again whole, so
            // it is dropped.
            m_resumed = false;
            m_cut.clear();
        }
        // Only the lines of the newest time are remembered; earlier lines are skipped by the time
        // comparison alone.
        if (time != m_lastTime) {
            m_lastTime = time;
            m_atLastTime.clear();
        }
        m_atLastTime.insert(text);
    }
    m_pending.append(std::move(line));
}

void LogReader::flush()
{
    if (m_batch)
        m_batch->stop();
    if (m_pending.isEmpty())
        return;
    LogLines batch;
    batch.swap(m_pending);
    emit linesRead(batch);
}

void LogReader::onLogcatEnded()
{
    if (!m_logcat || m_state == Stopped)
        return;
    // The process is disconnected first so that it calls back no more; deleteLater is used because
    // this may run inside the process's own signal.
    m_logcat->disconnect(this);
    m_errors = QString::fromUtf8(m_logcat->readAllStandardError()).trimmed();
    if (!m_partial.isEmpty()) {
        m_cut = QString::fromUtf8(m_partial);
        m_partial.clear();
    }
    flush();
    m_logcat->deleteLater();
    m_logcat = nullptr;
    qInfo().noquote() << "[logs]" << m_serial << "log ended:" << m_errors;
    setState(Lost, m_errors);
    waitForPhone();
}

void LogReader::waitForPhone()
{
    if (m_state == Stopped)
        return;
    delete m_wait;
    m_wait = new platform::ChildProcess(this);
    connect(m_wait, qOverload<int, QProcess::ExitStatus>(&platform::ChildProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) {
                m_wait->deleteLater();
                m_wait = nullptr;
                if (m_state == Stopped)
                    return;
                if (status == QProcess::NormalExit && code == 0)
                    runLogcat();
                else
                    m_retry->start(); // no adb server for a moment, or it refused: ask again
            });
    connect(m_wait, &platform::ChildProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && m_state != Stopped)
            m_retry->start();
    });
    m_wait->start(m_adbPath, qsc::adbtarget::argsFor(m_serial) << QStringLiteral("wait-for-device"));
}

void LogReader::setState(State state, const QString &detail)
{
    // Equal states are not emitted again, so Live is signalled once per connection.
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state, detail);
}

} // namespace logs

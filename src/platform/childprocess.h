// ChildProcess: runs a program as a child with its output captured, with the
// part of QProcess's interface (and QProcess's enums) that the adb runners use.
//
// On Unix QProcess (Qt 5) forks the whole console: every page of every live
// session is then write-protected until the child has exec'd, and each decoder
// takes a page fault (and a TLB flush on every core) per page it writes next.
// With dozens of phones mirroring, one `adb` command cost hundreds of
// milliseconds of decoding time. Here the child is started with posix_spawn,
// which shares the parent's memory until exec and copies nothing. Windows has
// no fork: QProcess is used there as it is.
#pragma once

#include <QProcess>

#ifndef Q_OS_WIN
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <thread>

class QSocketNotifier;
#endif

namespace platform {

#ifdef Q_OS_WIN

class ChildProcess : public QProcess
{
    Q_OBJECT
public:
    using QProcess::QProcess;
    // No pseudo-terminals here: output stays a pipe.
    void setOutputToTerminal(bool) {}
};

#else

class ChildProcess : public QObject
{
    Q_OBJECT
public:
    explicit ChildProcess(QObject *parent = nullptr);
    // A child still running is killed and reaped, without signals.
    ~ChildProcess() override;

    // Starts `program` (a path, or a name looked up on PATH) with the
    // current environment. started() or errorOccurred(FailedToStart) follows
    // from the event loop, as with QProcess.
    void start(const QString &program, const QStringList &arguments);
    QString program() const { return m_program; }
    QStringList arguments() const { return m_arguments; }
    QProcess::ProcessState state() const { return m_state; }
    qint64 processId() const { return m_pid; }
    QProcess::ProcessError error() const { return m_error; }
    int exitCode() const { return m_exitCode; }
    QProcess::ExitStatus exitStatus() const { return m_exitStatus; }
    // For the next start: standard output goes to a pseudo-terminal (read
    // back as standard output, "\n" as "\r\n") and TERM names a real
    // terminal. Tools such as `adb push` report progress only to a terminal.
    // Standard error stays a pipe.
    void setOutputToTerminal(bool on) { m_outputToTerminal = on; }

    bool waitForStarted(int msecs = 30000);
    // Reads output while it waits; emits finished() before it returns true.
    bool waitForFinished(int msecs = 30000);
    QByteArray readAllStandardOutput();
    QByteArray readAllStandardError();
    void kill();
    void terminate();

    // Tests: watch for the child's end with a waiting thread instead of a
    // process descriptor (the form used where the kernel has none).
    static void setUseProcessDescriptor(bool use);

signals:
    void started();
    void finished(int exitCode, QProcess::ExitStatus exitStatus);
    void errorOccurred(QProcess::ProcessError error);
    void readyReadStandardOutput();
    void readyReadStandardError();

private:
    struct Channel {
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
        QByteArray buffer;
    };

    bool spawn();
    bool openExitWatch();
    void emitStartedOnce();
    // Reads what the pipe has now; false at its end. Emits readyRead for new data.
    bool readChannel(Channel &channel);
    // True when the child has ended; its end is then reported.
    bool reapIfEnded();
    // Kills the running child, waits for its end and releases everything.
    void killAndReap();
    void closeChannel(Channel &channel);
    void cleanup();

    QString m_program;
    QStringList m_arguments;
    QProcess::ProcessState m_state = QProcess::NotRunning;
    QProcess::ProcessError m_error = QProcess::UnknownError;
    QProcess::ExitStatus m_exitStatus = QProcess::NormalExit;
    int m_exitCode = 0;
    pid_t m_pid = 0;
    bool m_startedPending = false;
    bool m_outputToTerminal = false;
    int m_stdinFd = -1;
    Channel m_stdout;
    Channel m_stderr;
    int m_exitFd = -1;          // readable once the child has ended
    QSocketNotifier *m_exitNotifier = nullptr;
    std::thread m_waiter;       // without a process descriptor: waits for the end
    quint64 m_startToken = 0;   // drops queued start notices of an earlier start
};

#endif

} // namespace platform

/*
 * Runs one child program at a time on systems other than Windows, giving QProcess's signals and
 * exit values. spawn() starts the program with posix_spawn, joining its input and error to pipes
 * and its output to a pipe or a pseudo-terminal. QSocketNotifiers on the parent's read ends drive
 * readChannel(), which drains each channel into its buffer. openExitWatch() arms a process
 * descriptor, or a waiting thread that writes one byte to a pipe; when either becomes ready,
 * reapIfEnded() reaps the child, drains the last output and emits finished. cleanup() closes every
 * descriptor and notifier and returns to NotRunning, so start() can be called again.
 */
#include "childprocess.h"

#ifndef Q_OS_WIN

#include <QDebug>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#endif

extern char **environ;

namespace platform {

namespace {

// Shared by every ChildProcess. It has an effect only on Linux builds that know pidfd_open, and it
// applies to processes started after the change.
std::atomic<bool> s_useProcessDescriptor{true};

bool makePipe(int fds[2])
{
    // O_CLOEXEC keeps both ends out of any program started later. The child gets only the copies
    // dup2'd onto its standard descriptors, and those copies do not carry the flag.
    return ::pipe2(fds, O_CLOEXEC) == 0;
}

// A pseudo-terminal as a pipe: fds[0] the side the parent reads, fds[1] the
// terminal the child writes to.
bool makeTerminal(int fds[2])
{
    fds[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fds[0] < 0)
        return false;
    char name[128];
    // On a failure after posix_openpt, fds[0] stays open for the caller to close, as spawn()'s
    // closeAll does.
    if (::grantpt(fds[0]) != 0 || ::unlockpt(fds[0]) != 0 || ::ptsname_r(fds[0], name, sizeof(name)) != 0)
        return false;
    fds[1] = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    return fds[1] >= 0;
}

// The environment with TERM naming a terminal that can move the cursor.
std::vector<QByteArray> terminalEnvironment()
{
    std::vector<QByteArray> env;
    QByteArray term = "TERM=xterm";
    // Every entry but TERM is copied. A TERM that is empty or "dumb" becomes "TERM=xterm" and any
    // other TERM is kept; the chosen TERM is added last.
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("TERM="))
            env.push_back(entry);
        else if (entry != "TERM=" && entry != "TERM=dumb")
            term = entry;
    }
    env.push_back(term);
    return env;
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    // Leaves fd at -1, so a second call does nothing.
    fd = -1;
}

int processDescriptor(pid_t pid)
{
#if defined(Q_OS_LINUX) && defined(SYS_pidfd_open)
    // The descriptor becomes readable once the process has ended. It is -1 when the call fails or
    // is switched off, which sends openExitWatch() to its waiting thread instead.
    if (s_useProcessDescriptor)
        return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid)
#endif
    return -1;
}

} // namespace

ChildProcess::ChildProcess(QObject *parent)
    : QObject(parent)
{
    // For queued connections and signal spies, as QProcess's own users expect.
    static const bool registered = (qRegisterMetaType<QProcess::ProcessError>(),
                                    qRegisterMetaType<QProcess::ExitStatus>(), true);
    Q_UNUSED(registered)
}

ChildProcess::~ChildProcess()
{
    if (m_state == QProcess::NotRunning)
        return;
    // Signals are blocked so that no finished or errorOccurred reaches receivers while the object
    // is being destroyed.
    blockSignals(true);
    killAndReap();
}

void ChildProcess::killAndReap()
{
    ::kill(m_pid, SIGKILL);
    // A waiting thread returns once the child has ended; it never reaps.
    if (m_waiter.joinable())
        m_waiter.join();
    int status = 0;
    // Blocks until the killed child is gone, retrying when a signal interrupts. cleanup() then
    // finds the waiting thread already joined.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    cleanup();
}

void ChildProcess::setUseProcessDescriptor(bool use)
{
    s_useProcessDescriptor = use;
}

void ChildProcess::start(const QString &program, const QStringList &arguments)
{
    // A second start while running is refused, and the running child is left untouched.
    if (m_state != QProcess::NotRunning) {
        qWarning("ChildProcess::start: %s is already running", qUtf8Printable(m_program));
        return;
    }
    m_program = program;
    m_arguments = arguments;
    m_stdout.buffer.clear();
    m_stderr.buffer.clear();
    m_exitCode = 0;
    m_exitStatus = QProcess::NormalExit;
    m_error = QProcess::UnknownError;
    // Each start gets a new token. A queued started or error call left over from an earlier start
    // sees a different token and does nothing.
    const quint64 token = ++m_startToken;

    if (!spawn()) {
        m_error = QProcess::FailedToStart;
        // The failure is reported from the event loop rather than inside start(), so a caller can
        // connect after calling start. The state stays NotRunning.
        QMetaObject::invokeMethod(this, [this, token]() {
            if (token == m_startToken)
                emit errorOccurred(QProcess::FailedToStart);
        }, Qt::QueuedConnection);
        return;
    }
    m_state = QProcess::Running;
    // started stays pending until the queued call, waitForStarted(), waitForFinished() or the reap
    // emits it. Whichever comes first emits it, and the others find the flag cleared.
    m_startedPending = true;
    QMetaObject::invokeMethod(this, [this, token]() {
        if (token == m_startToken)
            emitStartedOnce();
    }, Qt::QueuedConnection);
}

bool ChildProcess::spawn()
{
    if (m_program.isEmpty())
        return false;
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    auto closeAll = [&]() {
        for (int *fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]})
            closeFd(*fd);
    };
    // All three pairs must be made. On any failure, every descriptor opened so far is closed.
    if (!makePipe(in) || !(m_outputToTerminal ? makeTerminal(out) : makePipe(out)) || !makePipe(err)) {
        closeAll();
        return false;
    }

    const QByteArray path = QFile::encodeName(m_program);
    // argv[0] is the program as given. words owns the bytes that argv points into and lives until
    // after the spawn.
    std::vector<QByteArray> words{path};
    for (const QString &a : m_arguments)
        words.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envWords;
    std::vector<char *> envp;
    if (m_outputToTerminal) {
        envWords = terminalEnvironment();
        for (QByteArray &w : envWords)
            envp.push_back(w.data());
        envp.push_back(nullptr);
    }
    // Without a terminal, the child inherits this process's environment unchanged.
    char **childEnv = m_outputToTerminal ? envp.data() : environ;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The child starts with no signal blocked and SIGPIPE back to its default,
    // whatever the spawning thread had.
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &pipe);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // A name containing a slash is run as that path. A bare name is searched for in PATH by
    // posix_spawnp.
    const int rc = path.contains('/') ? ::posix_spawn(&pid, path.constData(), &actions, &attr, argv.data(), childEnv)
                                      : ::posix_spawnp(&pid, path.constData(), &actions, &attr, argv.data(), childEnv);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent closes the child's ends at once; otherwise its own copy of each writer would keep
    // reads from ever reaching end of data.
    closeFd(in[0]);
    closeFd(out[1]);
    closeFd(err[1]);
    if (rc != 0) {
        // On failure the parent's remaining ends are closed as well, so nothing stays open.
        closeAll();
        return false;
    }
    m_pid = pid;
    // Kept open and never written, as QProcess keeps it: `adb shell` reads its
    // input and would otherwise see its end.
    m_stdinFd = in[1];
    m_stdout.fd = out[0];
    m_stderr.fd = err[0];
    for (Channel *c : {&m_stdout, &m_stderr}) {
        ::fcntl(c->fd, F_SETFL, ::fcntl(c->fd, F_GETFL) | O_NONBLOCK);
        c->notifier = new QSocketNotifier(c->fd, QSocketNotifier::Read, this);
        connect(c->notifier, &QSocketNotifier::activated, this, [this, c]() { readChannel(*c); });
    }
    if (!openExitWatch()) {
        // Its end could never be noticed: not started, as far as callers know.
        killAndReap();
        return false;
    }
    return true;
}

bool ChildProcess::openExitWatch()
{
    m_exitFd = processDescriptor(m_pid);
    if (m_exitFd < 0) {
        int fds[2];
        if (!makePipe(fds)) {
            qCritical("ChildProcess: no pipe to watch %s", qUtf8Printable(m_program));
            return false;
        }
        m_exitFd = fds[0];
        const pid_t pid = m_pid;
        const int writeFd = fds[1];
        // Waits without reaping; the owner reaps, on its own thread.
        m_waiter = std::thread([pid, writeFd]() {
            siginfo_t info{};
            // WNOWAIT leaves the child unreaped, so its pid stays taken until the owner's waitpid
            // and cannot name another process in between.
            while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
            }
            const char byte = 1;
            // One byte is enough to make the read end readable. The write is retried when a signal
            // interrupts it.
            while (::write(writeFd, &byte, 1) < 0 && errno == EINTR) {
            }
            ::close(writeFd);
        });
    }
    m_exitNotifier = new QSocketNotifier(m_exitFd, QSocketNotifier::Read, this);
    // Each time the descriptor is ready, a non-blocking reap is tried. cleanup() removes the
    // notifier once the child is reaped.
    connect(m_exitNotifier, &QSocketNotifier::activated, this, [this]() { reapIfEnded(); });
    return true;
}

void ChildProcess::emitStartedOnce()
{
    if (!m_startedPending)
        return;
    // The flag is cleared before the emit, so a slot that calls waitForStarted() does not emit
    // started a second time.
    m_startedPending = false;
    emit started();
}

bool ChildProcess::readChannel(Channel &channel)
{
    const bool isError = &channel == &m_stderr;
    if (channel.fd < 0)
        return false;
    bool more = true;
    const int before = channel.buffer.size();
    // Reads 64 KiB at a time until the descriptor has nothing more to give. A read of 0 means
    // every writer is gone.
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(channel.fd, chunk, sizeof(chunk));
        if (n > 0) {
            channel.buffer.append(chunk, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // End of data, or any error other than "nothing yet", closes the channel. Bytes already
        // buffered stay there for readAll.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            closeChannel(channel);
            more = false;
        }
        break;
    }
    // At most one ready-read signal per call, and only when the call added bytes.
    if (channel.buffer.size() > before) {
        if (isError)
            emit readyReadStandardError();
        else
            emit readyReadStandardOutput();
    }
    return more;
}

bool ChildProcess::reapIfEnded()
{
    if (m_state == QProcess::NotRunning)
        return true;
    int status = 0;
    pid_t rc;
    do {
        rc = ::waitpid(m_pid, &status, WNOHANG);
    } while (rc < 0 && errno == EINTR);
    // 0 means the child is still running, and nothing changes.
    if (rc == 0)
        return false;
    // started comes before any finished, even when the child ended before the queued start call
    // ran.
    emitStartedOnce();
    // Everything the child wrote before it ended is in the pipes now; a
    // descendant that still holds them is not waited for.
    readChannel(m_stdout);
    readChannel(m_stderr);
    const bool exited = rc > 0 && WIFEXITED(status);
    // Example: an exit with status 3 gives code 3 and NormalExit, and a child killed by SIGKILL
    // gives 9 and CrashExit. A failed waitpid gives -1 and CrashExit.
    if (exited)
        m_exitCode = WEXITSTATUS(status);
    else
        m_exitCode = rc > 0 && WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    m_exitStatus = exited ? QProcess::NormalExit : QProcess::CrashExit;
    if (!exited) {
        m_error = QProcess::Crashed;
        // errorOccurred(Crashed) is emitted before finished.
        emit errorOccurred(QProcess::Crashed);
    }
    // cleanup() runs before finished, so handlers of finished see NotRunning and may call start()
    // again.
    cleanup();
    emit finished(m_exitCode, m_exitStatus);
    return true;
}

void ChildProcess::closeChannel(Channel &channel)
{
    if (channel.notifier) {
        // The notifier is disabled first so that no activation arrives for a closed descriptor.
        // deleteLater is used because this may run inside that notifier's own activated slot.
        channel.notifier->setEnabled(false);
        channel.notifier->deleteLater();
        channel.notifier = nullptr;
    }
    closeFd(channel.fd);
}

void ChildProcess::cleanup()
{
    closeChannel(m_stdout);
    closeChannel(m_stderr);
    if (m_exitNotifier) {
        m_exitNotifier->setEnabled(false);
        m_exitNotifier->deleteLater();
        m_exitNotifier = nullptr;
    }
    // The child has ended by now, so a waiting thread, if one exists, is finishing its wait and
    // its write.
    if (m_waiter.joinable())
        m_waiter.join();
    closeFd(m_exitFd);
    // The child's input end stays open for the child's whole life and is closed only here.
    closeFd(m_stdinFd);
    m_state = QProcess::NotRunning;
    m_startedPending = false;
    m_pid = 0;
}

bool ChildProcess::waitForStarted(int)
{
    // The timeout is ignored because spawn() finishes inside start(), so a running child counts as
    // started at once.
    if (m_state != QProcess::Running)
        return false;
    emitStartedOnce();
    return true;
}

bool ChildProcess::waitForFinished(int msecs)
{
    if (m_state == QProcess::NotRunning)
        return false;
    emitStartedOnce();
    // A negative msecs waits with no limit, and 0 makes one non-blocking check.
    QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(msecs));
    for (;;) {
        // poll() skips a channel that is already closed, since its fd is -1. Output is read while
        // waiting, so a child blocked on a full pipe can go on.
        pollfd fds[3] = {{m_exitFd, POLLIN, 0}, {m_stdout.fd, POLLIN, 0}, {m_stderr.fd, POLLIN, 0}};
        const qint64 left = deadline.isForever() ? -1 : deadline.remainingTime();
        const int rc = ::poll(fds, 3, int(left));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return false;
        if (fds[1].revents)
            readChannel(m_stdout);
        if (fds[2].revents)
            readChannel(m_stderr);
        // Readiness of the exit descriptor returns only after a successful reap, by which point
        // finished has been emitted.
        if (fds[0].revents && reapIfEnded())
            return true;
        // A timeout sets Timedout and leaves the child running.
        if (rc == 0 && deadline.hasExpired()) {
            m_error = QProcess::Timedout;
            return false;
        }
    }
}

QByteArray ChildProcess::readAllStandardOutput()
{
    QByteArray out;
    // swap hands over the whole buffer and leaves it empty, so each byte is returned once.
    out.swap(m_stdout.buffer);
    return out;
}

QByteArray ChildProcess::readAllStandardError()
{
    QByteArray out;
    out.swap(m_stderr.buffer);
    return out;
}

void ChildProcess::kill()
{
    // Only sends the signal. The state stays Running until the exit watch reaps the child and
    // emits finished.
    if (m_state != QProcess::NotRunning && m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

void ChildProcess::terminate()
{
    // SIGTERM asks the child to end, and the child may ignore it. finished still comes from the
    // reap.
    if (m_state != QProcess::NotRunning && m_pid > 0)
        ::kill(m_pid, SIGTERM);
}

} // namespace platform

#endif

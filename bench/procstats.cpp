// The process's own clocks, CPU time, memory and load, read from the kernel.
#include "procstats.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTimer>

#include <chrono>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace bench {

qint64 monoUs()
{
    // Microseconds since steady_clock's epoch; only differences and comparisons taken on the same
    // clock mean anything.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double threadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds become microseconds: 2 s and 500000 ns give 2000500.
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time are summed, whole seconds first, then the microsecond parts.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double threadsCpuMs(const QByteArray &prefix)
{
    double ms = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    // Walks every thread of this process; a thread that exits between the listing and the opens is
    // skipped.
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        // With an empty prefix only the thread whose id equals the process id, the main thread,
        // counts; otherwise each thread whose name begins with `prefix` does.
        const bool wanted = prefix.isEmpty() ? tid == self : comm.readAll().startsWith(prefix);
        if (wanted)
            ms += stat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return ms;
}

double descendantsCpuSeconds()
{
    // Clock ticks per second, to turn the tick counts of /proc/<pid>/stat into seconds.
    const long hz = sysconf(_SC_CLK_TCK);
    QHash<qint64, qint64> parent;
    QHash<qint64, double> cpu;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 id = pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = f.readAll();
        // Fields are split after the last ')' because the command name in parentheses may hold
        // spaces; here index 1 is the parent pid, 11 and 12 user and system ticks.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            continue;
        parent.insert(id, fields.at(1).toLongLong());
        cpu.insert(id, (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(hz));
    }
    const qint64 self = QCoreApplication::applicationPid();
    double total = 0;
    for (auto it = parent.constBegin(); it != parent.constEnd(); ++it) {
        // Climbs the parent chain until this process, pid 1 or an unknown pid (read as 0) is
        // reached; the chain starts at the parent, so this process's own CPU is never added.
        for (qint64 p = it.value(); p > 1; p = parent.value(p, 0)) {
            if (p == self) {
                total += cpu.value(it.key());
                break;
            }
        }
    }
    return total;
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    f.open(QIODevice::ReadOnly);
    // Keeps the first three space-separated fields.
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

void runFor(int ms)
{
    QEventLoop loop;
    // The timer quits the local loop, and events keep being delivered meanwhile.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench

// This test process's child processes, read from /proc (Linux). Children are
// found by the parent field of /proc/*/stat: the kernel's per-thread
// "children" lists may miss a child that is changing state, so a check on
// them flickers.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

// A field of /proc/PID/stat after the name (which may hold blanks): 0 the
// state letter, 1 the parent's pid. Empty when there is no such process.
inline QByteArray procStatField(pid_t pid, int field, QByteArray *name = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray line = stat.readAll();
    const int open = line.indexOf('(');
    const int close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return QByteArray();
    if (name)
        *name = line.mid(open + 1, close - open - 1);
    return line.mid(close + 2).split(' ').value(field);
}

// Still a child of this process: running, or ended and not reaped yet.
inline bool isChild(pid_t pid)
{
    return procStatField(pid, 1) == QByteArray::number(::getpid());
}

// Live children whose command line holds `word`; with `program`, only those
// whose program has that name. A child in the middle of an exec reads with an
// empty command line for a moment, so wait for the program it becomes.
inline QList<pid_t> childrenRunning(const QByteArray &word, const QByteArray &program = QByteArray())
{
    QList<pid_t> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const pid_t pid = pid_t(entry.toInt(&isPid));
        QByteArray name;
        if (!isPid || !isChild(pid) || procStatField(pid, 0, &name) == "Z" || (!program.isEmpty() && name != program))
            continue;
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().replace('\0', ' ').contains(word))
            found << pid;
    }
    return found;
}

} // namespace testsupport

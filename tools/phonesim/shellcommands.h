#pragma once
// The phone shell's commands: one handler function a name, in a table that
// shellbuiltins.cpp and androidcommands.cpp fill and the interpreter looks up.

#include "shell.h"

#include <QHash>

#include <initializer_list>

// How a command was called.
struct ShellCall
{
    Shell &shell;
    Phone *phone;
    const QStringList &argv;               // as run: argv[0] may be a /system/bin path
    const QString &name;                   // argv[0] without its /system/bin/ or /system/xbin/
    const QMap<QString, QString> &assigns; // the NAME=value words before it
};

// Runs a command on its arguments (the words after its name); returns its exit status.
using ShellHandler = int (*)(const ShellCall &call, const QStringList &a, ShellIo &io);

class ShellCommandTable
{
public:
    void add(std::initializer_list<const char *> names, ShellHandler handler)
    {
        for (const char *name : names) {
            Q_ASSERT_X(!m_handlers.contains(QLatin1String(name)), "ShellCommandTable::add", name);
            m_handlers.insert(QLatin1String(name), handler);
        }
    }
    ShellHandler find(const QString &name) const { return m_handlers.value(name); }

private:
    QHash<QString, ShellHandler> m_handlers;
};

void addShellBuiltins(ShellCommandTable &table);   // shellbuiltins.cpp
void addAndroidCommands(ShellCommandTable &table); // androidcommands.cpp

// One line of a command's output.
inline QByteArray line(const QString &s)
{
    return s.toUtf8() + '\n';
}

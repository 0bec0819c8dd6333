#pragma once
// The phone's log: a bounded buffer of threadtime lines, filled by a load
// generator at the rate and with the levels of the "log-rate" and "log-levels"
// faults (changeable while it runs), dumped by `logcat -d` and followed by a
// streaming `logcat`. Also `bugreportz`, whose report adb pulls.

#include "shellcommands.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class Phone;

namespace logcat {

// The shell's logcat and bugreportz (androidcommands.cpp's table).
int command(const ShellCall &c, const QStringList &a, ShellIo &io);
int bugreportz(const ShellCall &c, const QStringList &a, ShellIo &io);

// A logcat that stays: the shell result it left (logcat without -d, -t or -c).
bool isFollow(const ShellResult &r);
// Streams the phone's log through `write` from the point the arguments name
// until `owner` goes; the follower is a child of `owner`.
void follow(Phone *phone, const QStringList &argv, QObject *owner, std::function<void(const QByteArray &)> write);

// Phone::setFault and the phone's start: the load follows the log faults.
void faultSwitched(Phone *phone, const QString &name);

} // namespace logcat

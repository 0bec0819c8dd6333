// Units of jobs that run plain adb command lines: one command on many phones,
// or a series of commands on every phone, each command a unit of its own so
// that one phone's failure stops none of the commands after it.
#pragma once

#include "operations/step.h"

#include <QList>
#include <QStringList>
#include <QVector>

namespace operations {

// One unit a phone running `args`, in list order, numbered as the command
// service reports a batch. An empty serial runs the command without "-s"
// (one that names its own endpoint, such as "disconnect HOST:PORT").
QVector<Unit> commandUnits(const QStringList &serials, const QStringList &args);

// `commands` one after the other on every phone: command by command, each
// phone's in list order. In a lane of phones at one phone at a time every
// phone has run a command before any phone runs the next; with more at once
// only each phone's own order holds.
QVector<Unit> commandSeriesUnits(const QStringList &serials, const QList<QStringList> &commands);

} // namespace operations

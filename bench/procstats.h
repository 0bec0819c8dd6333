// What the mirror benchmark measures of its own process: the clock shared with
// phonesim, CPU time (whole process, one thread, threads by name), the CPU of
// its children, resident memory and the machine's load average.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace bench {

// CLOCK_MONOTONIC, the clock phonesim writes as "mono" in its events.
qint64 monoUs();
// CPU time of the calling thread (µs).
double threadCpuUs();
// CPU time of the whole process, user and system (s).
double cpuSeconds();
// CPU (the scheduler's own run time, not tick samples) of this process's live
// threads: the main thread, or those whose name starts with `prefix`.
double threadsCpuMs(const QByteArray &prefix);
// CPU seconds of this process's descendants (the simulated phones, the adb
// server), which share the machine with the console.
double descendantsCpuSeconds();
long rssKb();
// The 1, 5 and 15 minute figures, as /proc/loadavg gives them.
QString loadAverage();
// Runs the event loop for `ms` without spinning: the measured CPU is the work's own.
void runFor(int ms);

} // namespace bench

// Ends the event loop cleanly when the process is asked to stop (SIGTERM,
// SIGINT, SIGHUP), so sessions, child processes and the log close in order.
#pragma once

class QCoreApplication;

namespace platform {

// Installs the handlers; each signal then quits the application's event loop.
// Does nothing where the platform has no such signals.
void quitOnTerminationSignals(QCoreApplication *app);

// True for the signals that ask a process to stop (SIGTERM, SIGINT, SIGHUP):
// a child that ended by one was stopped, by a person or by the system, and
// did not fail. Always false where the platform has no such signals.
bool isStopSignal(int signal);

} // namespace platform

// Ends the event loop cleanly when the process is asked to stop (SIGTERM,
// SIGINT, SIGHUP), so sessions, child processes and the log close in order.
#pragma once

class QCoreApplication;

namespace platform {

// Installs the handlers; each signal then quits the application's event loop.
// Does nothing where the platform has no such signals.
void quitOnTerminationSignals(QCoreApplication *app);

} // namespace platform

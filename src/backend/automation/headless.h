// The console without a window (`--serve`): finding phones, jobs, mirroring
// where a picture is asked for, and the automation interface, for a machine
// with no display. Ends on SIGTERM, SIGINT or SIGHUP with its running jobs
// cancelled and reported.
#pragma once

#include <QByteArray>
#include <QString>

namespace automation {

struct ServeOptions
{
    bool serve = false;
    QString address; // empty: the setting's
    int port = 0;    // 0: the setting's
    QString error;   // a bad option
};

// "--serve" with its own "--address A" and "--port N".
ServeOptions serveOptions(int argc, char **argv);

// Runs the headless console until it is asked to stop; the exit status.
int runHeadless(int argc, char **argv, const ServeOptions &options);

} // namespace automation

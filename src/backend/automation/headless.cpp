/*
 * Parses the serve options and runs the console without a window. It starts a Qt application on
 * the offscreen platform, opens the log file, scans for phones and starts the automation server.
 * The event loop then runs until a termination signal ends it, after which running jobs are
 * cancelled and the server and mirrors are stopped.
 */
#include "automation/headless.h"

#include "automation/apiservice.h"
#include "automation/automationcontrol.h"
#include "services.h"
#include "datapaths.h"
#include "discovery/devicemanager.h"
#include "logging.h"
#include "mirror/mirrormanager.h"
#include "operations/operations.h"
#include "termination.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace automation {

ServeOptions serveOptions(int argc, char **argv)
{
    ServeOptions options;
    // Unknown arguments are skipped; an option that takes a value consumes the next argument.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--serve") {
            options.serve = true;
        } else if (arg == "--port" || arg == "--address") {
            if (i + 1 >= argc) {
                options.error = QStringLiteral("%1 needs a value").arg(QString::fromLatin1(arg));
                // Parsing stops here, so any later arguments are ignored once a value is missing.
                break;
            }
            const QString value = QString::fromLocal8Bit(argv[++i]);
            if (arg == "--address") {
                options.address = value;
                continue;
            }
            bool ok = false;
            options.port = value.toInt(&ok);
            // The error stays set even if a later --port is valid, and the loop goes on.
            if (!ok || options.port < 1 || options.port > 65535)
                options.error = QStringLiteral("--port takes 1 to 65535, not %1").arg(value);
        }
    }
    return options;
}

int runHeadless(int argc, char **argv, const ServeOptions &options)
{
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(options.error));
        // Status 2 for a bad command line, 3 when the server cannot listen; otherwise the event
        // loop's own status.
        return 2;
    }
    // The backend's renderers and pictures need a GUI application, not a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::quitOnTerminationSignals(&app);

    const QString logPath = platform::debugLogPath(QCoreApplication::applicationDirPath(),
                                                   qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
    if (logging::open(logPath)) {
        qInfo("=== varel serve begin ===");
        qInfo().noquote() << "[startup] log file:" << logPath;
    }

    backend::mirrorManager();
    backend::deviceManager()->scanNow();
    AutomationControl *control = backend::automationControl();
    if (!control->start(options.address, options.port)) {
        std::fprintf(stderr, "%s\n", qPrintable(control->errorText()));
        logging::close();
        return 3;
    }
    // Reports the port the control says it is listening on, flushed so a process reading the pipe
    // sees it at once.
    std::fprintf(stdout, "serving on port %u\n", unsigned(control->listeningPort()));
    std::fflush(stdout);

    const int code = app.exec();

    // Jobs are cancelled first and logged by name, then the server and all mirrors are stopped, so
    // the log records which jobs the shutdown interrupted.
    const QStringList cancelled = control->service()->cancelRunningJobs();
    if (!cancelled.isEmpty())
        qInfo().noquote() << "[automation] stopping: cancelled jobs" << cancelled.join(QStringLiteral(", "));
    control->stop();
    if (MirrorManager *mirror = backend::mirrorManager())
        mirror->stopAll();
    qInfo("=== varel serve exit (code %d) ===", code);
    logging::close();
    return code;
}

} // namespace automation

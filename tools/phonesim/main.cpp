// phonesim: many simulated Android phones in one process (see --help).

#include "encoder.h"
#include "options.h"
#include "simulator.h"

#include <QGuiApplication>

extern "C" {
#include <libavutil/log.h>
}
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The signal handler writes into element [1]. A QSocketNotifier watches [0] inside the event loop.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // The handler only writes one byte, because write() is async-signal-safe and quitting the
    // event loop from inside the handler would not be.
    const char c = 1;
    (void)!::write(g_signalPipe[1], &c, 1);
}
} // namespace

int main(int argc, char **argv)
{
    // Pictures are drawn off-screen: no display is ever needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    app.setApplicationName("phonesim");
    app.setApplicationVersion("1.0");
    // With SIGPIPE ignored, writing to a socket the peer has closed returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    av_log_set_level(AV_LOG_ERROR);

    SimOptions opt;
    int code = -1;
    // When parsing stops the program, parseOptions supplies the exit code in code.
    if (!parseOptions(app.arguments(), &opt, &code))
        return code;

    // Record mode encodes one loop, saves it, and exits without starting any phones.
    if (!opt.record.isEmpty()) {
        ReplayStore::Loop loop;
        QString error;
        ReplayStore::Content content;
        content.kind = opt.replayContent;
        content.bitRate = opt.replayBitRate;
        if (!ReplayStore::encodeLoop(opt.size, opt.fps, opt.recordSeconds, opt.profile, &loop, &error, content) ||
            !ReplayStore::save(loop, opt.record, &error)) {
            fprintf(stderr, "phonesim: %s\n", qPrintable(error));
            return 1;
        }
        fprintf(stdout, "recorded %d frames at %dx%d to %s\n", int(loop.frames.size()), opt.size.width(),
                opt.size.height(), qPrintable(opt.record));
        return 0;
    }

    // SIGINT/SIGTERM end the event loop, so phones close their sockets in order.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto *n = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(n, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    Simulator sim(opt);
    QString error;
    if (!sim.start(&error)) {
        fprintf(stderr, "phonesim: %s\n", qPrintable(error));
        return 1;
    }
    return app.exec();
}

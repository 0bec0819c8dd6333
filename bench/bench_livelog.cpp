// The live log window's cost beside the grid: 16 mirrored phones' frames
// reaching their renderers and the console's CPU, first without a log, then
// with one more phone logging 5 000 lines a second into a live log model (the
// window's own reader thread and ring). Prints a table; never fails a build.
//   bench_livelog [--seconds N] [--phones N] [--rate LINES]
#include "logs/logviewmodel.h"
#include "mirrorworld.h"
#include "procstats.h"
#include "render/qmlvideorenderer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

namespace {

// One phase's figures. Each is a counter's difference divided by the phase's measured wall time.
struct Figures
{
    double cpuPercent = 0;      // the console's CPU (main thread and every other), of one core
    double mainPercent = 0;     // the user-interface thread alone
    double framesPerSecond = 0; // over every mirrored phone
    double linesPerSecond = 0;
    long rssKb = 0;
};

// Adds up the frames shown across the mirrored phones. A phone whose renderer is not a
// QmlVideoRenderer adds nothing.
quint64 framesShown(const MirrorWorld &world, int phones)
{
    quint64 sum = 0;
    for (int i = 0; i < phones; ++i) {
        auto *r = qobject_cast<QmlVideoRenderer *>(world.device(i)->deviceRendererViewModel());
        sum += r ? r->framesShown() : 0;
    }
    return sum;
}

Figures measure(const MirrorWorld &world, int phones, int seconds, logs::LogViewModel *log)
{
    // Every counter is read before the phase and again after it, and only the differences are
    // used.
    const quint64 frames = framesShown(world, phones);
    const qint64 lines = log ? log->receivedCount() : 0;
    const double cpu = bench::cpuSeconds();
    const double main = bench::threadsCpuMs(QByteArray());
    const qint64 start = bench::monoUs();
    bench::runFor(seconds * 1000);
    const double wall = (bench::monoUs() - start) / 1e6;
    Figures f;
    // Process CPU seconds over wall seconds, as a percentage of one core: 4.5 s over 10 s gives
    // 45.
    f.cpuPercent = 100.0 * (bench::cpuSeconds() - cpu) / wall;
    // The thread CPU is in milliseconds, so dividing by 10 and by the wall seconds gives a
    // percentage: 1500 ms over 10 s gives 15.
    f.mainPercent = (bench::threadsCpuMs(QByteArray()) - main) / 10.0 / wall;
    f.framesPerSecond = double(framesShown(world, phones) - frames) / wall;
    f.linesPerSecond = log ? double(log->receivedCount() - lines) / wall : 0;
    f.rssKb = bench::rssKb();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOpt("seconds", "Measured seconds of each phase.", "N", "30");
    const QCommandLineOption phonesOpt("phones", "Mirrored phones.", "N", "16");
    const QCommandLineOption rateOpt("rate", "Lines a second the logging phone writes.", "N", "5000");
    parser.addOptions({secondsOpt, phonesOpt, rateOpt});
    parser.process(app);
    // Every option is floored at 1, so a value that is not a number gives 1.
    const int seconds = qMax(1, parser.value(secondsOpt).toInt());
    const int phones = qMax(1, parser.value(phonesOpt).toInt());
    const int rate = qMax(1, parser.value(rateOpt).toInt());

    MirrorWorld world;
    // One phone more than the number mirrored is started. The extra phone, at index phones, only
    // writes the log.
    auto options = MirrorWorld::replayPhones(phones + 1, QSize(720, 1280));
    options.fps = 30;
    if (!world.start(options)) {
        std::fprintf(stderr, "could not start the phones: %s\n", qPrintable(world.sim->errorString()));
        return 1;
    }
    const int logging = phones; // the extra phone, not mirrored
    for (int i = 0; i < phones; ++i) {
        // Each tile is marked as in view before its mirror starts.
        world.mirror->setTileInView(world.sim->serial(i), true);
        world.mirror->startMirror(world.sim->serial(i), false);
    }
    // A phone that does not reach Mirroring within 60 s is reported, but the measurement goes on
    // with the others.
    for (int i = 0; i < phones; ++i)
        if (!world.waitForState(i, QmlDevice::Mirroring, 60000))
            std::fprintf(stderr, "could not mirror phone %d\n", i);
    bench::runFor(3000); // decoders settle

    const Figures without = measure(world, phones, seconds, nullptr);

    logs::LogViewModel log;
    log.setSerial(world.sim->serial(logging));
    log.start();
    // The reader starts before the phone writes at the set rate. The 2 s that follow are left out
    // of the measurement, so the phase does not include the reader's start.
    world.sim->setFault(logging, QStringLiteral("log-rate"), true, QString::number(rate));
    bench::runFor(2000);
    const Figures with = measure(world, phones, seconds, &log);
    // The rate fault is turned off before the kept count is read and the reader stopped.
    world.sim->setFault(logging, QStringLiteral("log-rate"), false);
    const int kept = log.keptCount();
    log.stop();

    std::printf("### Live log at %d lines/s beside %d mirrored phones (%d s each, load %s)\n\n", rate, phones, seconds,
                qPrintable(bench::loadAverage()));
    std::printf("| | console CPU %% | UI thread CPU %% | frames/s delivered | per phone | lines/s read | RSS MB |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    auto row = [&](const char *name, const Figures &f) {
        std::printf("| %s | %.0f | %.0f | %.0f | %.1f | %.0f | %.0f |\n", name, f.cpuPercent, f.mainPercent,
                    f.framesPerSecond, f.framesPerSecond / phones, f.linesPerSecond, f.rssKb / 1024.0);
    };
    row("grid alone", without);
    row("grid + live log", with);
    // If no frames were delivered without the log, the ratio is printed as 0 so nothing is divided
    // by zero.
    std::printf("\nframes delivered with the log / without: %.2f; lines kept at the end: %d\n",
                without.framesPerSecond > 0 ? with.framesPerSecond / without.framesPerSecond : 0.0, kept);
    world.stop();
    return 0;
}

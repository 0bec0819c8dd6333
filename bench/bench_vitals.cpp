// Reading the vitals of many simulated phones through the real adb: the fleet
// monitor on its shortest cycle over a device list of them, beside the same
// shell line sent by a shell loop (xargs, 4 phones at once, paced to the same
// number of cycles in the same time). Prints CPU (the process's own and its
// reaped adb children's) and adb processes started, per minute, and the ratios.
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "discovery/devicemanager.h"
#include "fleet/fleetmonitor.h"
#include "fleet/vitalsparser.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "phonesimfixture.h"
#include "procstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using testsupport::PhoneSimFixture;

namespace {

// CPU seconds (user + system) of the children this process has waited for.
double reapedChildrenCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int intOption(const QStringList &args, const QString &name, const char *env, int fallback)
{
    const int at = args.indexOf(name);
    if (at >= 0 && at + 1 < args.size())
        return args.at(at + 1).toInt();
    return qEnvironmentVariableIntValue(env) > 0 ? qEnvironmentVariableIntValue(env) : fallback;
}

struct Side
{
    double seconds = 0;
    double ownCpu = 0;
    double childCpu = 0;
    int adbStarts = 0;   // adb client processes started
    int read = 0;        // answers that came back whole
    int phoneShells = 0; // vitals lines the phones saw (phonesim's own count)
    double perMinute(double v) const { return seconds > 0 ? v * 60.0 / seconds : 0; }
};

int vitalsShellsSeen(const PhoneSimFixture &sim)
{
    int n = 0;
    for (const QJsonObject &e : sim.events(-1, QStringLiteral("shell")))
        n += e.value(QStringLiteral("command")).toString().contains(QLatin1String("@@vitals-df")) ? 1 : 0;
    return n;
}

// The monitor on its own cycle for `seconds`; adb starts counted as the steps its jobs run (one adb client each).
Side consoleRun(const PhoneSimFixture &sim, DeviceListModel *devices, int intervalS, int seconds)
{
    operations::Operations ops(devices);
    Side side;
    bool counting = false;
    // Answers are counted for the readings started inside the span, wherever they end.
    QObject::connect(&ops, &operations::Operations::jobCreated, &ops, [&](operations::Job *job) {
        if (job->kind() != QLatin1String("vitals"))
            return;
        auto inSpan = std::make_shared<bool>(false);
        QObject::connect(job, &operations::Job::stepRequested, &ops, [&, inSpan](int, const operations::Step &) {
            *inSpan = counting;
            side.adbStarts += counting ? 1 : 0;
        });
        QObject::connect(job, &operations::Job::stepFinished, &ops,
                         [&, inSpan](int, const operations::Step &, const QString &, bool ok) {
                             side.read += *inSpan && ok ? 1 : 0;
                         });
    });
    fleet::FleetMonitor monitor(devices, &ops);
    monitor.setIntervalMs(qint64(intervalS) * 1000);
    monitor.start();
    // Past the first-reading delay, so the span sees the monitor at its steady pace.
    bench::runFor(int(fleet::FleetMonitor::kFirstReadDelayMs) + 2000);
    const int shellsBefore = vitalsShellsSeen(sim);
    counting = true;
    const double own0 = bench::cpuSeconds(), child0 = reapedChildrenCpuSeconds();
    QElapsedTimer t;
    t.start();
    bench::runFor(seconds * 1000);
    side.seconds = t.nsecsElapsed() / 1e9;
    side.ownCpu = bench::cpuSeconds() - own0;
    side.childCpu = reapedChildrenCpuSeconds() - child0;
    counting = false;
    monitor.stop();
    // Readings still under way finish outside the span.
    bench::runFor(3000);
    side.phoneShells = vitalsShellsSeen(sim) - shellsBefore;
    return side;
}

// The same shell line from a shell: whole cycles over the phones, 4 at once,
// each cycle given `cycleS` seconds like the monitor's. adb starts are the
// lines fed to xargs, checked by what the phones saw.
Side shellRun(const PhoneSimFixture &sim, const QStringList &serials, int cycles, double cycleS)
{
    const QString adb = PhoneSimFixture::adbProgram();
    auto quoted = [](QString s) {
        return QLatin1Char('\'') + s.replace(QLatin1String("'"), QLatin1String("'\\''")) + QLatin1Char('\'');
    };
    // The leanest loop: xargs starts adb itself; a shell (or grep) a phone would
    // add its own process start to every reading.
    const QString perPhone = quoted(adb) + QStringLiteral(" -s {} shell ") + quoted(fleet::vitalsCommand());
    // Built by concatenation: the shell's own % signs are not QString::arg's.
    const QString script =
        QStringLiteral("ms=") + QString::number(qRound64(cycleS * 1000)) + QStringLiteral("; c=0; while [ $c -lt ") +
        QString::number(cycles) +
        QStringLiteral(" ]; do c=$((c+1)); end=$(( $(date +%s%3N) + ms )); "
                       "printf '%s\\n' \"$@\" | xargs -P 4 -I{} ") +
        perPhone +
        QStringLiteral("; left=$(( end - $(date +%s%3N) )); "
                       "if [ $left -gt 0 ]; then sleep \"$((left / 1000)).$(printf %03d $((left % 1000)))\"; fi; "
                       "done");
    Side side;
    const int shellsBefore = vitalsShellsSeen(sim);
    QProcess sh;
    sh.setProcessEnvironment(sim.adbEnvironment());
    const double child0 = reapedChildrenCpuSeconds();
    QElapsedTimer t;
    t.start();
    sh.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + serials);
    sh.waitForFinished(-1);
    side.seconds = t.nsecsElapsed() / 1e9;
    // The shell side is the shell and everything it started; this process only waited.
    side.childCpu = reapedChildrenCpuSeconds() - child0;
    side.ownCpu = 0;
    // Each phone's answer once, as adb printed it.
    const QByteArray out = sh.readAllStandardOutput();
    side.adbStarts = cycles * serials.size();
    side.read = out.count("@@vitals-props");
    side.phoneShells = vitalsShellsSeen(sim) - shellsBefore;
    return side;
}

QString ratio(double a, double b)
{
    return b > 0 ? QString::number(a / b, 'f', 2) : QStringLiteral("-");
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QCoreApplication app(argc, argv);
    appidentity::apply();
    QSettings().clear();
    const QStringList args = app.arguments();
    const int phones = qMax(4, intOption(args, QStringLiteral("--phones"), "VAREL_BENCH_VITALS_PHONES", 150));
    const int seconds = qMax(10, intOption(args, QStringLiteral("--seconds"), "VAREL_BENCH_VITALS_SECONDS", 80));
    // The setting's shortest cycle.
    const int intervalS = qMax(10, intOption(args, QStringLiteral("--interval"), "VAREL_BENCH_VITALS_INTERVAL", 10));

    PhoneSimFixture::Options o;
    o.phones = phones;
    o.startTimeoutMs = 120000;
    o.extraArgs << QStringLiteral("--no-packet-log");
    PhoneSimFixture sim(o);
    if (!sim.start()) {
        std::fprintf(stderr, "phonesim: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    sim.useAdbEnvironmentHere();
    // The device list filled once from adb's listing; the scanner then goes, so
    // the span holds the monitor's adb processes only.
    DeviceListModel devices;
    {
        DeviceManager scanner(&devices);
        QSignalSpy scanned(&scanner, &DeviceManager::scanFinished);
        scanner.scanNow();
        if (!scanned.wait(30000) || devices.rowCount() != phones) {
            std::fprintf(stderr, "could not list the phones (%d of %d)\n", devices.rowCount(), phones);
            return 1;
        }
    }
    if (devices.rowCount() != phones) {
        std::fprintf(stderr, "could not keep the phones listed (%d of %d)\n", devices.rowCount(), phones);
        return 1;
    }

    const Side console = consoleRun(sim, &devices, intervalS, seconds);
    const double cycles = console.adbStarts / double(phones);
    const int shellCycles = qMax(1, int(std::lround(cycles)));
    const Side shell = shellRun(sim, sim.serials(), shellCycles, console.seconds / qMax(1.0, cycles));

    std::printf("%d phones, vitals cycle setting %d s, span %.0f s (console %.2f cycles, shell %d); load %s\n\n",
                phones, intervalS, console.seconds, cycles, shellCycles, qPrintable(bench::loadAverage()));
    std::printf("| side | span (s) | adb started | adb / min | answers read | phone saw | own CPU (s) | adb children "
                "CPU (s) | CPU s / min (own + children) | CPU ms / reading |\n"
                "|---|---|---|---|---|---|---|---|---|---|\n");
    auto row = [](const char *name, const Side &s) {
        const double total = s.ownCpu + s.childCpu;
        std::printf("| %s | %.1f | %d | %.1f | %d | %d | %.3f | %.3f | %.3f | %.2f |\n", name, s.seconds, s.adbStarts,
                    s.perMinute(s.adbStarts), s.read, s.phoneShells, s.ownCpu, s.childCpu, s.perMinute(total),
                    s.adbStarts > 0 ? total * 1000 / s.adbStarts : 0.0);
    };
    row("console (fleet monitor)", console);
    row("shell loop (xargs -P 4)", shell);
    const double cTotal = console.ownCpu + console.childCpu, sTotal = shell.ownCpu + shell.childCpu;
    std::printf(
        "\n| console / shell | adb / min | CPU / min (own + children) | CPU / reading | console own CPU / shell "
        "CPU, per min |\n|---|---|---|---|---|\n");
    std::printf("| ratio | %s | %s | %s | %s |\n",
                qPrintable(ratio(console.perMinute(console.adbStarts), shell.perMinute(shell.adbStarts))),
                qPrintable(ratio(console.perMinute(cTotal), shell.perMinute(sTotal))),
                qPrintable(ratio(console.adbStarts ? cTotal / console.adbStarts : 0,
                                 shell.adbStarts ? sTotal / shell.adbStarts : 0)),
                qPrintable(ratio(console.perMinute(console.ownCpu), shell.perMinute(sTotal))));
    std::fflush(stdout);
    return 0;
}

// Batch jobs on many simulated phones through the real adb: a 20 MB file sent
// to 16 and 40 phones, and a 5 MB APK installed on 40 phones whose package
// manager takes 1.5 s. The push window's own job (its view model over the
// documents' command service) at 1 and at 8 phones worked on at once, beside
// the same adb commands run by a shell as parallel processes, 8 at a time and
// all at once. Prints one table row a case; the ratios are what to compare.
#include "appidentity.h"
#include "batch/batchresultmodel.h"
#include "batch/pushfileviewmodel.h"
#include "operations/operations.h"
#include "phonesimfixture.h"
#include "services/adbcommandbridge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>

using testsupport::PhoneSimFixture;

namespace {

constexpr int kInstallMs = 1500;

bool writeFile(const QString &path, qint64 bytes, const QByteArray &head = QByteArray())
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, 'v');
    f.write(head);
    for (qint64 left = bytes - head.size(); left > 0; left -= block.size())
        f.write(block.constData(), qMin<qint64>(left, block.size()));
    return true;
}

// Seconds the push window's job takes; failed phones counted into *failed.
double consoleRun(AdbCommandBridge *commands, bool install, const QStringList &serials, const QString &file, int atOnce,
                  int *failed)
{
    commands->operations()->setPhonesAtOnce(atOnce);
    PushFileViewModel window(commands, nullptr);
    window.setInstallApk(install);
    QEventLoop loop;
    QObject::connect(&window, &PushFileViewModel::signalPushFileFinished, &loop, [&loop](int, bool isFinal) {
        if (isFinal)
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(600000);
    QElapsedTimer t;
    t.start();
    window.startPushFiles(serials, {QUrl::fromLocalFile(file).toString()});
    loop.exec();
    const double seconds = t.nsecsElapsed() / 1e9;
    *failed = window.resultModel()->serialsIn(BatchResultModel::Failed).size();
    return seconds;
}

// Seconds the same adb commands take from a shell, `atOnce` processes at a time.
double shellRun(bool install, const QStringList &serials, const QString &file, int atOnce, int *failed)
{
    const QString adb = PhoneSimFixture::adbProgram();
    const QString perPhone =
        install ? QStringLiteral("'%1' -s \"$0\" push '%2' /data/local/tmp/bench.apk >/dev/null && "
                                 "'%1' -s \"$0\" shell pm install -r /data/local/tmp/bench.apk | grep -q Success")
                      .arg(adb, file)
                : QStringLiteral("'%1' -s \"$0\" push '%2' /sdcard/Download/bench.bin >/dev/null").arg(adb, file);
    // One line a phone that failed.
    const QString script = QStringLiteral("printf '%s\\n' \"$@\" | xargs -P %1 -n 1 sh -c '%2 || echo failed'")
                               .arg(atOnce)
                               .arg(QString(perPhone).replace(QLatin1String("'"), QLatin1String("'\\''")));
    QProcess sh;
    QElapsedTimer t;
    t.start();
    sh.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + serials);
    sh.waitForFinished(600000);
    const double seconds = t.nsecsElapsed() / 1e9;
    *failed = QString::fromUtf8(sh.readAllStandardOutput()).count(QLatin1String("failed"));
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QCoreApplication app(argc, argv);
    appidentity::apply();
    const int phones = qMax(16, qEnvironmentVariableIntValue("VAREL_BENCH_BATCH_PHONES") > 0
                                    ? qEnvironmentVariableIntValue("VAREL_BENCH_BATCH_PHONES")
                                    : 40);
    QTemporaryDir files;
    const QString bin = files.filePath(QStringLiteral("bench.bin"));
    const QString apk = files.filePath(QStringLiteral("bench.apk"));
    if (!writeFile(bin, 20 << 20) || !writeFile(apk, 5 << 20, "package=com.sim.bench\n")) {
        std::fprintf(stderr, "could not write the files\n");
        return 1;
    }
    PhoneSimFixture::Options o;
    o.phones = phones;
    o.extraArgs << QStringLiteral("--no-packet-log");
    PhoneSimFixture sim(o);
    if (!sim.start()) {
        std::fprintf(stderr, "phonesim: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    sim.useAdbEnvironmentHere();
    // The documents' command service as the push window meets it.
    AdbCommandBridge commands(nullptr, nullptr, nullptr, QStringLiteral("documents"));

    struct Case
    {
        const char *name;
        bool install;
        int phones;
    };
    const Case cases[] = {
        {"push 20 MB", false, 16}, {"push 20 MB", false, phones}, {"install 5 MB APK, 1.5 s", true, phones}};
    std::printf(
        "| job | phones | console at 1 (s) | console at 8 (s) | shell 8 at a time (s) | shell all at once (s) | "
        "console at 8 / shell 8 | console at 8 / shell all | console at 1 / console at 8 | failed |\n"
        "|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Case &c : cases) {
        const QStringList serials = sim.serials().mid(0, c.phones);
        const QString file = c.install ? apk : bin;
        if (c.install)
            sim.setFault(-1, QStringLiteral("slow-shell"), true, QString::number(kInstallMs));
        int f1 = 0, f8 = 0, s8 = 0, sAll = 0;
        // A first shell run warms adb's connections; it is not counted.
        shellRun(c.install, serials, file, c.phones, &sAll);
        const double shell8 = shellRun(c.install, serials, file, 8, &s8);
        const double shellAll = shellRun(c.install, serials, file, c.phones, &sAll);
        const double console1 = consoleRun(&commands, c.install, serials, file, 1, &f1);
        const double console8 = consoleRun(&commands, c.install, serials, file, 8, &f8);
        if (c.install)
            sim.setFault(-1, QStringLiteral("slow-shell"), false);
        std::printf("| %s | %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %d/%d/%d/%d |\n", c.name, c.phones,
                    console1, console8, shell8, shellAll, console8 / shell8, console8 / shellAll, console1 / console8,
                    f1, f8, s8, sAll);
        std::fflush(stdout);
    }
    return 0;
}

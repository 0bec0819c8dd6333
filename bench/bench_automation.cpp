// The automation interface's costs on this machine: listing 150 phones
// through HTTP (answer time percentiles), and one shell command on 60
// simulated phones started three ways in one run: through the interface,
// through the shell window's path, and as a shell loop of `adb -s … shell`
// run in parallel (the floor: what adb and the phones cost). Prints tables;
// never fails a build.
#include "appidentity.h"
#include "automation/apiservice.h"
#include "automation/automationserver.h"
#include "automation/eventhub.h"
#include "bridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "operator/shellviewmodel.h"
#include "phonesimfixture.h"
#include "services/adbcommandbridge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using testsupport::PhoneSimFixture;

namespace {

// The same token is given to the server and sent in every request's Bearer header.
const std::string kToken(64, 'b');

// Nearest-rank percentile on a sorted copy of the values: the index is floor(p/100 × n), clamped
// to the last element. With 500 values, p99 picks index 495, and p100 gives 500, which is clamped
// to 499, the maximum. An empty set gives 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p / 100.0 * double(values.size())));
    return values[index];
}

// Runs `work` on a thread of its own while this thread's event loop serves the console.
void whileServing(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    // This thread runs its event loop in 5 ms slices until work sets done. The join then only
    // collects a thread that has already finished.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    t.join();
}

double median(std::vector<double> v)
{
    return percentile(std::move(v), 50);
}

} // namespace

int main(int argc, char **argv)
{
    // The console runs with no display. Its settings and state go to a temporary home that is
    // removed when the program exits.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral("state")).toUtf8());
    appidentity::apply();
    QGuiApplication app(argc, argv);
    // Only the text of warnings and critical messages is printed, so the console's other messages
    // do not break up the tables.
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}%{if-critical}%{message}%{endif}"));
    int phones = 60, listed = 150, rounds = 3;
    const QStringList args = app.arguments();
    // A flag is read only when a value follows it. A value that is not a number gives 0, and
    // phones at 0 or below stops the program after the listing table.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--phones"))
            phones = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--listed"))
            listed = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
    }

    automation::EventHub events;
    automation::ApiService service(&events);
    automation::AutomationServer server(&service, &events);
    automation::AutomationServer::Options options;
    options.token = QByteArray::fromStdString(kToken);
    // If the interface cannot start, the program prints a note and returns 0, so a build never
    // fails on this bench.
    if (!server.start(options)) {
        std::puts("(the interface did not start)");
        return 0;
    }
    const int port = server.port();
    const httplib::Headers auth{{"Authorization", "Bearer " + kToken}};

    // The load average is the first line of /proc/loadavg, or empty if that file cannot be read.
    std::printf("Machine: %d cores; load average %s\n\n", QThread::idealThreadCount(),
                qPrintable(QString::fromLatin1([] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
                }())));

    // Listing: rows of the device list as the scanner would make them.
    DeviceListModel *model = backend::sharedModel();
    for (int i = 0; i < listed; ++i) {
        QmlDevice *d = model->addDevice(QStringLiteral("bench-%1").arg(i));
        d->setNumber(i + 1);
        d->setDeviceState(QmlDevice::Connected);
    }
    std::vector<double> times;
    size_t bytes = 0;
    whileServing([&] {
        httplib::Client client("127.0.0.1", port);
        // The client sends 520 requests on one connection. The first 20 are warm-up, so at most
        // 500 answers are timed, and only answers with status 200 count. The body size shown is
        // the one from the last counted answer.
        for (int i = 0; i < 520; ++i) {
            QElapsedTimer clock;
            clock.start();
            const auto res = client.Get("/api/v1/phones", auth);
            if (i >= 20 && res && res->status == 200) {
                times.push_back(clock.nsecsElapsed() / 1e6);
                bytes = res->body.size();
            }
        }
    });
    std::printf("### Listing %d phones (GET /api/v1/phones, one client, kept-alive connection)\n\n", listed);
    std::printf("| answers | body | p50 | p99 | max |\n|---|---|---|---|---|\n");
    std::printf("| %zu | %zu B | %.2f ms | %.2f ms | %.2f ms |\n\n", times.size(), bytes, percentile(times, 50),
                percentile(times, 99), percentile(times, 100));
    // The listing rows are removed before the simulated phones are scanned, so the second part
    // starts with only the rows the scanner makes.
    for (int i = 0; i < listed; ++i)
        model->removeDevice(QStringLiteral("bench-%1").arg(i));

    if (phones <= 0)
        return 0;
    PhoneSimFixture::Options o;
    o.phones = phones;
    o.size = QSize(360, 640);
    o.startTimeoutMs = 120000;
    PhoneSimFixture sim(o);
    if (!sim.start()) {
        std::printf("(phonesim did not start: %s)\n", qPrintable(sim.errorString()));
        return 0;
    }
    sim.useAdbEnvironmentHere();
    backend::deviceManager()->scanNow();
    QElapsedTimer waiting;
    waiting.start();
    auto connected = [&] {
        int n = 0;
        for (const QString &serial : sim.serials()) {
            const QmlDevice *d = model->getBySerial(serial);
            n += d && d->deviceState() == QmlDevice::Connected;
        }
        return n;
    };
    // The scan is requested first. The event loop then runs in 50 ms slices for up to 60 s until
    // every simulated serial is listed as Connected.
    while (connected() < phones && waiting.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (connected() < phones) {
        std::printf("(only %d of %d phones listed)\n", connected(), phones);
        return 0;
    }

    const QString command = QStringLiteral("echo bench");
    // Through the interface: from the request to the job's end as a client sees it.
    auto viaInterface = [&] {
        // ms stays at -1 when the job cannot be posted or cannot be read back.
        double ms = -1;
        whileServing([&] {
            httplib::Client client("127.0.0.1", port);
            QElapsedTimer clock;
            clock.start();
            const std::string body = R"({"kind":"shell","command":"echo bench","targets":{"all":true}})";
            const auto res = client.Post("/api/v1/jobs", auth, body, "application/json");
            if (!res || res->status != 202)
                return;
            const std::string id = QJsonDocument::fromJson(QByteArray::fromStdString(res->body))
                                       .object()
                                       .value("id")
                                       .toString()
                                       .toStdString();
            // The job is polled every 5 ms until its state is finished. The time measured can
            // therefore run up to one poll interval past the job's end.
            for (;;) {
                const auto job = client.Get(("/api/v1/jobs/" + id).c_str(), auth);
                if (!job)
                    return;
                const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(job->body)).object();
                if (o.value(QStringLiteral("state")).toString() == QLatin1String("finished")) {
                    ms = clock.nsecsElapsed() / 1e6;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        return ms;
    };
    // The shell window's path: its command on the documents' command service.
    ShellViewModel window(backend::documentAdbCommandBridge(), QString());
    auto viaWindow = [&] {
        int answers = 0;
        // The window is expected to send one finished signal per phone. The count rises with each
        // signal until every phone has answered or 300 s have passed.
        const auto c = QObject::connect(&window, &ShellViewModel::signalExecShellFinished, [&] { ++answers; });
        QElapsedTimer clock;
        clock.start();
        window.execShell(sim.serials(), command);
        while (answers < phones && clock.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The connection is removed before returning because its lambda holds a reference to
        // answers, which is local to this call.
        QObject::disconnect(c);
        return answers == phones ? clock.nsecsElapsed() / 1e6 : -1.0;
    };
    // The floor: one `adb -s … shell` a phone, all at once, from a shell loop.
    auto viaLoop = [&] {
        QString script = QStringLiteral("for s in");
        for (const QString &serial : sim.serials())
            script += QLatin1Char(' ') + serial;
        // Each adb runs in the background, and wait returns after the last one. The time is the
        // slowest phone's plus the shell's own start.
        script += QStringLiteral("; do adb -s \"$s\" shell echo bench >/dev/null & done; wait");
        QProcess sh;
        // Given the simulator's adb environment, the loop's adb commands reach the simulated
        // phones.
        sh.setProcessEnvironment(sim.adbEnvironment());
        QElapsedTimer clock;
        clock.start();
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        sh.waitForFinished(300000);
        return clock.nsecsElapsed() / 1e6;
    };
    std::vector<double> api, win, loop;
    viaLoop(); // one unmeasured pass: adb's connections warm
    // Each round runs the three paths one after another. A change in the machine's load during the
    // run therefore falls on all three about equally.
    for (int r = 0; r < rounds; ++r) {
        loop.push_back(viaLoop());
        api.push_back(viaInterface());
        win.push_back(viaWindow());
    }
    std::printf("### A shell command on %d phones: time to the last phone's result (median of %d rounds)\n\n", phones,
                rounds);
    std::printf("| path | median | /loop |\n|---|---|---|\n");
    // The ratio column is each path's median divided by the shell loop's median.
    const double floor = median(loop);
    std::printf("| parallel shell loop of adb -s … shell | %.0f ms | 1.00 |\n", floor);
    std::printf("| automation interface (POST a job, read it until it ends) | %.0f ms | %.2f |\n", median(api),
                median(api) / floor);
    std::printf("| shell window's path (documents' serial lane) | %.0f ms | %.2f |\n\n", median(win),
                median(win) / floor);
    server.stop();
    return 0;
}

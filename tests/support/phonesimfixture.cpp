/*
 * Runs the simulated phones as a child process and, unless told otherwise, a private adb server on
 * a random local port, then connects and waits for each phone in adb. start() launches phonesim,
 * parses its first stdout line for a JSON description of the phones, loops over ports until its
 * own adb server answers, and then connects the phones; stop() undoes all of it and the destructor
 * calls it. Every adb call goes through adbEnvironment(), so clients reach this fixture's server.
 * Events are read incrementally from the JSON-lines log phonesim writes, and sendCommand writes
 * numbered lines to phonesim's stdin and waits for the matching "command" event.
 */
#include "phonesimfixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace testsupport {

namespace {

// Faults that keep a phone out of the "device" state: such phones get a background `adb connect`
// and are skipped by the device wait in start().
const QStringList kStateFaults = {"unauthorized", "authorizing", "offline", "drop-adb"};

// The part before the first '=': "offline=5" gives "offline", and "drop-adb" comes back whole.
QString faultName(const QString &f)
{
    return f.section('=', 0, 0);
}

// Children get SIGTERM when this test process dies (a crash, or ctest's time-out
// kill), so no phonesim or adb server outlives a test whose destructor never ran.
void startOwned(QProcess *p, const QString &program, const QStringList &args)
{
    // Looked up once per test process; without setpriv the child is started plainly and gets no
    // death signal.
    static const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        p->start(program, args);
    else
        p->start(setpriv, QStringList{"--pdeathsig", "TERM", "--", program} + args);
}

}  // namespace

struct PhoneSimFixture::Private {
    Options opt;
    std::unique_ptr<QTemporaryDir> dir;
    QProcess *sim = nullptr;
    QProcess *adbServer = nullptr;
    QList<QProcess *> pendingConnects;  // `adb connect` to silent phones waits 10 s
    QByteArray simOut;
    QByteArray adbLog;
    int adbPort = 0;
    QJsonArray phones;
    QString error;
    qint64 seq = 0;
    // The parsed events, the byte offset already consumed from the log file, and a trailing line
    // whose newline has not arrived yet; mutable so const queries can pull in new lines.
    mutable QList<QJsonObject> events;
    mutable qint64 logOffset = 0;
    mutable QByteArray partial;

    QString logPath() const { return dir ? dir->filePath("events.jsonl") : QString(); }

    // Reads only what the log gained since the last call. A line cut mid-write waits in partial
    // until its newline arrives, and lines that are not JSON objects are dropped: partial
    // "{..}\n{.." parses the first object and keeps "{.." for the next read.
    void readEvents() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return;
        // A failed open or seek reads nothing and leaves the offset as it was.
        if (!f.seek(logOffset))
            return;
        const QByteArray chunk = f.readAll();
        logOffset += chunk.size();
        partial += chunk;
        // One removal a read, not one a line: a read of many lines (a busy
        // phonesim between two looks) was quadratic in its size.
        int from = 0;
        int nl;
        while ((nl = partial.indexOf('\n', from)) >= 0) {
            const QJsonDocument d = QJsonDocument::fromJson(partial.mid(from, nl - from));
            if (d.isObject())
                events << d.object();
            from = nl + 1;
        }
        partial.remove(0, from);
    }

    // Global faults apply to every phone and are checked together with the phone's own; an index
    // without a perPhone entry adds an empty list.
    bool phoneHasStateFault(int i) const
    {
        QStringList faults = opt.faults + opt.perPhone.value(i).faults;
        for (const QString &f : faults)
            if (kStateFaults.contains(faultName(f)))
                return true;
        return false;
    }
};

PhoneSimFixture::PhoneSimFixture() : PhoneSimFixture(Options()) {}

PhoneSimFixture::PhoneSimFixture(const Options &options) : d(new Private)
{
    d->opt = options;
}

PhoneSimFixture::~PhoneSimFixture()
{
    stop();
}

QString PhoneSimFixture::phonesimProgram()
{
    // VAREL_PHONESIM runs another build (a sanitizer build, say) under the same tests.
    const QString other = qEnvironmentVariable("VAREL_PHONESIM");
    // VAREL_PHONESIM_PATH is fixed at build time.
    return other.isEmpty() ? QStringLiteral(VAREL_PHONESIM_PATH) : other;
}

QString PhoneSimFixture::adbProgram()
{
    const QString found = QStandardPaths::findExecutable("adb");
    return found.isEmpty() ? QStringLiteral("adb") : found;
}

// Picks from 20000 to 31999. The probe server closes when s goes out of scope, so the port is only
// known to be free at that moment, and callers must cope with losing it; 0 after 200 failed tries.
int PhoneSimFixture::freeTcpPort()
{
    // Below the kernel's ephemeral range (32768 and up): a port picked there could be
    // taken by any outgoing connection before its user binds it.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = 20000 + int(QRandomGenerator::global()->bounded(12000));
        QTcpServer s;
        if (s.listen(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
    return 0;
}

QString PhoneSimFixture::errorString() const
{
    return d->error;
}

QString PhoneSimFixture::workDir() const
{
    return d->dir ? d->dir->path() : QString();
}

QString PhoneSimFixture::eventLogPath() const
{
    return d->logPath();
}

bool PhoneSimFixture::start()
{
    // Records the message and stops whatever was started so far, so a failed start leaves no child
    // process behind.
    auto failWith = [this](const QString &msg) {
        d->error = msg;
        stop();
        return false;
    };
    // One deadline covers the whole start: the ready line, the adb server attempts and the device
    // waits.
    const QDeadlineTimer deadline(d->opt.startTimeoutMs);
    const QString program = phonesimProgram();
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return failWith("phonesim not found at '" + program + "'");
    // The temporary folder holds the event log and is the working directory of every adb call.
    d->dir = std::make_unique<QTemporaryDir>();
    if (!d->dir->isValid())
        return failWith("cannot create a temporary folder");

    QStringList args{"--phones", QString::number(d->opt.phones), "--event-log", d->logPath(), "--size",
                     QString("%1x%2").arg(d->opt.size.width()).arg(d->opt.size.height())};
    if (!d->opt.name.isEmpty())
        args << "--name" << d->opt.name;
    if (!d->opt.model.isEmpty())
        args << "--model" << d->opt.model;
    for (const QString &f : d->opt.faults)
        args << "--fault" << f;
    for (auto it = d->opt.perPhone.cbegin(); it != d->opt.perPhone.cend(); ++it) {
        const QString i = QString::number(it.key());
        if (!it->name.isEmpty())
            args << "--phone-name" << i + "=" + it->name;
        if (!it->model.isEmpty())
            args << "--phone-model" << i + "=" + it->model;
        if (it->size.isValid())
            args << "--phone-size" << QString("%1=%2x%3").arg(i).arg(it->size.width()).arg(it->size.height());
        for (const QString &f : it->faults)
            args << "--phone-fault" << i + "=" + f;
    }
    if (d->opt.emulator)
        args << "--emulator";
    if (!d->opt.replay.isEmpty())
        args << "--replay" << d->opt.replay;
    if (d->opt.fps > 0)
        args << "--fps" << QString::number(d->opt.fps);
    args << d->opt.extraArgs;

    d->sim = new QProcess;
    // phonesim's stderr goes straight to the test's stderr; only stdout is captured, for the ready
    // line.
    d->sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startOwned(d->sim, program, args);
    if (!d->sim->waitForStarted(5000))
        return failWith("phonesim did not start: " + d->sim->errorString());
    // The ready line carries the ports the phones got.
    while (!d->simOut.contains('\n')) {
        // Polls in 100 ms steps until a whole first line is there, the process exits or the
        // deadline passes.
        if (d->sim->state() != QProcess::Running)
            return failWith("phonesim exited before it was ready: " + QString::fromUtf8(d->simOut));
        if (deadline.hasExpired())
            return failWith("phonesim was not ready in time");
        d->sim->waitForReadyRead(100);
        d->simOut += d->sim->readAllStandardOutput();
    }
    // After the 15-character "PHONESIM READY " marker comes a JSON object whose "phones" array
    // gives each phone's serial, port, name and wlan address, as read by the accessors below.
    const QByteArray first = d->simOut.left(d->simOut.indexOf('\n'));
    const int at = first.indexOf("PHONESIM READY ");
    if (at < 0)
        return failWith("unexpected phonesim output: " + QString::fromUtf8(first));
    d->phones = QJsonDocument::fromJson(first.mid(at + 15)).object().value("phones").toArray();
    // Malformed JSON yields an empty array, which fails here whenever phones were asked for.
    if (d->phones.size() != d->opt.phones)
        return failWith("phonesim reported " + QString::number(d->phones.size()) + " phones");
    // Keep draining its stdout so it never blocks on a full pipe.
    QObject::connect(d->sim, &QProcess::readyReadStandardOutput, d->sim,
                     [this] { d->simOut += d->sim->readAllStandardOutput().right(65536); });

    // Without its own server the fixture is done here and adbPort stays 0.
    if (!d->opt.startAdbServer)
        return true;
    // In the foreground, on 127.0.0.1 only, owned by this fixture. Another test may
    // grab the same port first: then try another one.
    for (int attempt = 0;; ++attempt) {
        // Each attempt takes a new random port; at most five attempts are made before giving up.
        d->adbPort = freeTcpPort();
        if (!d->adbPort)
            return failWith("no free port for the adb server");
        d->adbServer = new QProcess;
        d->adbServer->setProcessEnvironment(adbEnvironment());
        d->adbServer->setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(d->adbServer, &QProcess::readyReadStandardOutput, d->adbServer, [this] {
            d->adbLog += d->adbServer->readAllStandardOutput();
            // Past 4 MiB only the newest 2 MiB are kept.
            if (d->adbLog.size() > 4 * 1024 * 1024)
                d->adbLog = d->adbLog.right(2 * 1024 * 1024);
        });
        startOwned(d->adbServer, adbProgram(), {"-P", QString::number(d->adbPort), "nodaemon", "server", "start"});
        if (!d->adbServer->waitForStarted(5000))
            return failWith("adb server did not start: " + d->adbServer->errorString());
        if (waitForOwnServer(deadline))
            break;
        // Taken before the process is deleted, so the failure message can quote it.
        const QString log = adbServerLog();
        delete d->adbServer;
        d->adbServer = nullptr;
        if (attempt >= 4 || deadline.hasExpired())
            return failWith("adb server not answering: " + log.right(2000));
        // Cleared so the next attempt's log starts empty.
        d->adbLog.clear();
    }
    // In emulator mode no phone is connected by address.
    if (!d->opt.emulator && d->opt.connectPhones) {
        for (int i = 0; i < phoneCount(); ++i) {
            const QString s = serial(i);
            if (d->phoneHasStateFault(i)) {
                // A silent phone keeps `adb connect` waiting 10 s: do not wait for it.
                auto *p = new QProcess;
                p->setProcessEnvironment(adbEnvironment());
                p->start(adbProgram(), {"connect", s});
                d->pendingConnects << p;
                continue;
            }
            // Success is judged by "connected" appearing in adb's stdout, not by the exit code.
            const AdbResult r = adb({"connect", s}, 15000);
            if (!r.outText().contains("connected"))
                return failWith("adb connect " + s + " failed: " + r.outText() + r.errText());
        }
    }
    if (d->opt.waitForDevices) {
        for (int i = 0; i < phoneCount(); ++i) {
            if (d->phoneHasStateFault(i))
                continue;
            // At least 100 ms even once the deadline has passed, so every phone still gets one
            // check.
            const int left = int(qMax<qint64>(100, deadline.remainingTime()));
            if (!waitForDeviceState(serial(i), "device", left))
                return failWith(QString("%1 did not become a device (state '%2')").arg(serial(i), deviceState(serial(i))));
        }
    }
    return true;
}

// False when our process exits (another process took the port), when the deadline passes, or when
// the answering server does not list devices.
bool PhoneSimFixture::waitForOwnServer(const QDeadlineTimer &deadline)
{
    // Our server must be the one that answers: a client finding nothing on the
    // port would start a daemon of its own there.
    for (;;) {
        // The 50 ms wait doubles as the polling interval.
        if (d->adbServer->waitForFinished(50))
            return false;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(d->adbPort));
        if (probe.waitForConnected(200)) {
            probe.abort();
            if (d->adbServer->waitForFinished(100))
                return false;  // it lost the port to someone else
            // Only a working `adb devices` while our process is still alive proves the answering
            // server is ours.
            return adb({"devices"}, 3000).ok() && d->adbServer->state() == QProcess::Running;
        }
        if (deadline.hasExpired())
            return false;
    }
}

// Stops pending connects, then the adb server (terminate, then kill), then any server left on the
// port, then phonesim; pointers and the port are reset, so a second call does nothing.
void PhoneSimFixture::stop()
{
    for (QProcess *p : d->pendingConnects) {
        p->kill();
        p->waitForFinished(2000);
        delete p;
    }
    d->pendingConnects.clear();
    if (d->adbServer) {
        d->adbServer->terminate();
        if (!d->adbServer->waitForFinished(3000)) {
            d->adbServer->kill();
            d->adbServer->waitForFinished(2000);
        }
        delete d->adbServer;
        d->adbServer = nullptr;
    }
    if (d->adbPort) {
        // A server that aborted may have been restarted as a daemon by a later client.
        QProcess k;
        k.setProcessEnvironment(adbEnvironment());
        k.start(adbProgram(), {"-P", QString::number(d->adbPort), "kill-server"});
        k.waitForFinished(5000);
        d->adbPort = 0;
    }
    if (d->sim) {
        d->sim->terminate();
        if (!d->sim->waitForFinished(3000)) {
            d->sim->kill();
            d->sim->waitForFinished(2000);
        }
        delete d->sim;
        d->sim = nullptr;
    }
}

int PhoneSimFixture::phoneCount() const
{
    return d->phones.size();
}

// An index past the array gives an undefined JSON value and so an empty string; the other
// accessors behave the same way.
QString PhoneSimFixture::serial(int phone) const
{
    return d->phones.at(phone).toObject().value("serial").toString();
}

QStringList PhoneSimFixture::serials() const
{
    QStringList out;
    for (int i = 0; i < phoneCount(); ++i)
        out << serial(i);
    return out;
}

int PhoneSimFixture::phonePort(int phone) const
{
    return d->phones.at(phone).toObject().value("port").toInt();
}

// -1 when no phone has that serial.
int PhoneSimFixture::phoneIndex(const QString &s) const
{
    for (int i = 0; i < phoneCount(); ++i)
        if (serial(i) == s)
            return i;
    return -1;
}

QString PhoneSimFixture::phoneName(int phone) const
{
    return d->phones.at(phone).toObject().value("name").toString();
}

QString PhoneSimFixture::wlanAddress(int phone) const
{
    return d->phones.at(phone).toObject().value("wlan").toString();
}

int PhoneSimFixture::adbPort() const
{
    return d->adbPort;
}

// Points every adb client at this fixture's port and turns off mDNS and USB discovery; ADB_EMU is
// set to 0 except in emulator mode, where the inherited value is removed.
QProcessEnvironment PhoneSimFixture::adbEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ANDROID_ADB_SERVER_PORT", QString::number(d->adbPort));
    env.insert("ADB_MDNS", "0");
    env.insert("ADB_USB", "0");
    if (d->opt.emulator)
        env.remove("ADB_EMU");
    else
        env.insert("ADB_EMU", "0");
    return env;
}

void PhoneSimFixture::useAdbEnvironmentHere() const
{
    const QProcessEnvironment env = adbEnvironment();
    // Copies exactly those four variables into this process, so code under test that runs adb
    // itself talks to the same server.
    for (const char *key : {"ANDROID_ADB_SERVER_PORT", "ADB_MDNS", "ADB_USB", "ADB_EMU"}) {
        if (env.contains(QLatin1String(key)))
            qputenv(key, env.value(QLatin1String(key)).toUtf8());
        else
            qunsetenv(key);
    }
}

// Waits in a nested event loop rather than waitForFinished, so the test's own objects keep
// handling signals. started stays false when adb does not start within 5 s; when the timer fires
// first, timedOut is set and the process killed; exitCode is only filled in after a normal exit.
AdbResult PhoneSimFixture::adb(const QStringList &args, int timeoutMs) const
{
    AdbResult r;
    QProcess p;
    p.setProcessEnvironment(adbEnvironment());
    p.setWorkingDirectory(workDir());
    QEventLoop loop;
    QObject::connect(&p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    p.start(adbProgram(), args);
    if (!p.waitForStarted(5000))
        return r;
    r.started = true;
    timer.start(timeoutMs);
    // The caller's objects keep running while adb does its work.
    if (p.state() == QProcess::Running)
        loop.exec();
    if (p.state() == QProcess::Running) {
        r.timedOut = true;
        p.kill();
        p.waitForFinished(2000);
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    if (!r.timedOut && p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    return r;
}

AdbResult PhoneSimFixture::adbShell(int phone, const QString &command, int timeoutMs) const
{
    return adb({"-s", serial(phone), "shell", command}, timeoutMs);
}

// Parses the "serial state" lines of `adb devices`; the header never matches a serial. Empty when
// the serial is absent or adb failed.
QString PhoneSimFixture::deviceState(const QString &s) const
{
    const AdbResult r = adb({"devices"}, 5000);
    for (const QString &line : QString::fromUtf8(r.out).split('\n')) {
        const QStringList w = line.trimmed().split(QRegularExpression("\\s+"));
        if (w.size() >= 2 && w[0] == s)
            return w[1];
    }
    return QString();
}

bool PhoneSimFixture::waitForDeviceState(const QString &s, const QString &state, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (deviceState(s) == state)
            return true;
        if (deadline.hasExpired())
            return false;
        // qWait keeps events processed while polling.
        QTest::qWait(100);
    }
}

bool PhoneSimFixture::adbServerRunning() const
{
    return d->adbServer && d->adbServer->state() == QProcess::Running;
}

QString PhoneSimFixture::adbServerLog() const
{
    if (d->adbServer)
        d->adbLog += d->adbServer->readAllStandardOutput();
    return QString::fromUtf8(d->adbLog);
}

// A negative phone matches any phone, and an empty kind matches any kind.
QList<QJsonObject> PhoneSimFixture::events(int phone, const QString &kind) const
{
    d->readEvents();
    QList<QJsonObject> out;
    for (const QJsonObject &e : qAsConst(d->events))
        if ((phone < 0 || e.value("phone").toInt() == phone) && (kind.isEmpty() || e.value("kind").toString() == kind))
            out << e;
    return out;
}

int PhoneSimFixture::eventCount(int phone, const QString &kind) const
{
    return events(phone, kind).size();
}

// Scans every event ever logged, so one written before this call also matches; checked keeps
// already tested events from being tested again as the log grows. A null pred accepts the first
// event passing the filters.
bool PhoneSimFixture::waitForEvent(int phone, const QString &kind,
                                   const std::function<bool(const QJsonObject &)> &pred, int timeoutMs,
                                   QJsonObject *found) const
{
    const QDeadlineTimer deadline(timeoutMs);
    int checked = 0;
    for (;;) {
        d->readEvents();
        for (; checked < d->events.size(); ++checked) {
            const QJsonObject &e = d->events.at(checked);
            if ((phone >= 0 && e.value("phone").toInt() != phone) ||
                (!kind.isEmpty() && e.value("kind").toString() != kind))
                continue;
            if (!pred || pred(e)) {
                if (found)
                    *found = e;
                return true;
            }
        }
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
}

bool PhoneSimFixture::sendCommand(const QString &line, int ackTimeoutMs)
{
    if (!d->sim || d->sim->state() != QProcess::Running)
        return false;
    // Each command gets the next number, sent as "#<seq> <command>", and the acknowledging event
    // carries the same seq.
    const qint64 seq = ++d->seq;
    d->sim->write(QString("#%1 %2\n").arg(seq).arg(line).toUtf8());
    QJsonObject ack;
    if (!waitForEvent(-1, "command", [seq](const QJsonObject &e) { return e.value("seq").toInt() == seq; },
                      ackTimeoutMs, &ack))
        return false;
    return ack.value("ok").toBool();
}

bool PhoneSimFixture::setFault(int phone, const QString &fault, bool on, const QString &value)
{
    // Phone -1, "offline", on and an empty value give "fault all offline on" once the trailing
    // space is trimmed.
    return sendCommand(QString("fault %1 %2 %3 %4")
                           .arg(phone < 0 ? QStringLiteral("all") : QString::number(phone), fault,
                                on ? "on" : "off", value)
                           .trimmed());
}

bool PhoneSimFixture::setClipboard(int phone, const QString &text)
{
    return sendCommand(QString("clipboard %1 %2").arg(phone).arg(text));
}

}  // namespace testsupport

// Server, Demuxer and Decoder against a simulated phone through the real adb:
// from nothing to decoded frames in both tunnel modes, and every failure of
// the start and of the stream ending with its message and signal.
#include "decoder.h"
#include "demuxer.h"
#include "phonesimfixture.h"
#include "server.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QMutex>
#include <QSignalSpy>
#include <QtTest>

using qsc::Decoder;
using qsc::Demuxer;
using qsc::Server;
using testsupport::PhoneSimFixture;

namespace {

// Messages can be logged from threads other than the test's, so every read and write of g_messages
// goes through this lock.
QMutex g_messagesMutex;
// Holds the text of every message logged since init() last cleared it. Type and context are
// dropped.
QStringList g_messages;
// Holds the handler that qInstallMessageHandler returned, so captured messages still reach the
// usual output.
QtMessageHandler g_previous = nullptr;
void captureHandler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    {
        QMutexLocker l(&g_messagesMutex);
        g_messages << msg;
    }
    g_previous(type, ctx, msg);
}
// Matches whole messages only, not substrings. The expected texts in the data tables must
// therefore equal a logged line exactly.
bool logged(const QString &text)
{
    QMutexLocker l(&g_messagesMutex);
    return g_messages.contains(text);
}
// Counts identical messages. startFailures uses this to count automatic restarts: one fewer than
// the server runs, so two runs give one "restart server auto".
int loggedCount(const QString &text)
{
    QMutexLocker l(&g_messagesMutex);
    return g_messages.count(text);
}

// A name of 70 characters, longer than the name field, so sessionToFrames expects only its first
// 63 to arrive.
const QString kLongName = QString(70, QChar('L'));
// 26 is 0x1a, which the checks below expect as eight hex digits: "0000001a" in the socket name and
// the scid option.
constexpr qint32 kScid = 26;

// What the session does after a successful start, without the session: the
// video socket goes to the demuxer, packets to the decoder on its thread.
struct Pipeline {
    // Incremented from the decoder's callback, which need not run on the test's thread. Hence the
    // atomics, read with loadAcquire.
    QAtomicInt frames;
    QAtomicInt wrongSize;
    // Set by start() before the decoder opens, so every callback compares against the session's
    // size.
    QSize expected;
    Decoder decoder{[this](AVFrame *f) {
        frames.ref();
        if (QSize(f->width, f->height) != expected)
            wrongSize.ref();
    }};
    Demuxer demuxer;
    // Created together with the demuxer, so it sees every onStreamStop. The tests expect exactly
    // one per stream.
    QSignalSpy streamStop{&demuxer, &Demuxer::onStreamStop};

    // Opens the decoder before wiring and starting the demuxer, so no packet reaches a closed
    // decoder. Returns false if either the open or startDecode fails. After this the server no
    // longer holds the video socket.
    bool start(Server &server, const QSize &size)
    {
        expected = size;
        if (!decoder.open())
            return false;
        // With DirectConnection, push runs in whichever thread emits getFrame, without waiting for
        // the test's event loop.
        QObject::connect(&demuxer, &Demuxer::getFrame, &decoder,
                         [this](AVPacket *p) { decoder.push(p); }, Qt::DirectConnection);
        demuxer.installVideoSocket(server.removeVideoSocket());
        demuxer.setFrameSize(size);
        return demuxer.startDecode();
    }
    // Stops the demuxer before closing the decoder, so no push follows the close. The destructor
    // calls this again after a test's own stop.
    void stop()
    {
        demuxer.stopDecode();
        decoder.close();
    }
    ~Pipeline() { stop(); }
};

} // namespace

class TestMirroring : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sessionToFrames_data();
    void sessionToFrames();
    void startFailures_data();
    void startFailures();
    void streamFailures_data();
    void streamFailures();

private:
    static PhoneSimFixture::Options options(const QStringList &faults);
    static Server::ServerParams params(const PhoneSimFixture &sim, bool useReverse);
};

// Runs once for the whole class: it installs the capturing handler, initialises the demuxer and
// checks that the server file exists at the build-time path.
void TestMirroring::initTestCase()
{
    g_previous = qInstallMessageHandler(captureHandler);
    QVERIFY(Demuxer::init());
    QVERIFY2(QFile::exists(QStringLiteral(VAREL_SERVER_FILE)), VAREL_SERVER_FILE);
}

// Runs before every data row, so logged() only sees messages from the current row.
void TestMirroring::init()
{
    QMutexLocker l(&g_messagesMutex);
    g_messages.clear();
}

// One phone of 640x1280 with the long name at 30 fps, plus the given fault names for the
// simulator.
PhoneSimFixture::Options TestMirroring::options(const QStringList &faults)
{
    PhoneSimFixture::Options opt;
    opt.phones = 1;
    opt.size = QSize(640, 1280);
    opt.name = kLongName;
    opt.fps = 30;
    opt.faults = faults;
    return opt;
}

Server::ServerParams TestMirroring::params(const PhoneSimFixture &sim, bool useReverse)
{
    Server::ServerParams p;
    p.serial = sim.serial(0);
    p.serverLocalPath = QStringLiteral(VAREL_SERVER_FILE);
    p.localPort = quint16(PhoneSimFixture::freeTcpPort());
    // Caps the long side. 1280 becomes 720, a factor of 0.5625, so 640 becomes 360 and the
    // expected size is 360x720.
    p.maxSize = 720;
    p.bitRate = 2000000;
    p.logLevel = "warn";
    p.useReverse = useReverse;
    p.scid = kScid;
    return p;
}

void TestMirroring::sessionToFrames_data()
{
    QTest::addColumn<bool>("useReverse");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("forwardExpected");
    QTest::newRow("reverse tunnel") << true << QStringList() << false;
    QTest::newRow("forward tunnel with the dummy byte") << false << QStringList() << true;
    // The reverse tunnel is asked for but refused, so the same start falls back to forward and the
    // forward expectations hold.
    QTest::newRow("reverse refused: forward in the same start") << true << QStringList{"refuse-reverse"} << true;
}

void TestMirroring::sessionToFrames()
{
    QFETCH(bool, useReverse);
    QFETCH(QStringList, faults);
    QFETCH(bool, forwardExpected);

    PhoneSimFixture sim(options(faults));
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    sim.useAdbEnvironmentHere(); // the runners start plain `adb`

    Server server;
    QSignalSpy started(&server, &Server::serverStarted);
    QSignalSpy stopped(&server, &Server::serverStoped);
    const Server::ServerParams p = params(sim, useReverse);
    server.start(p);
    QVERIFY(started.wait(20000));
    QCOMPARE(started.count(), 1);
    // The serverStarted arguments are success, device name and frame size.
    QVERIFY2(started.at(0).at(0).toBool(), "the start failed");
    // The phone's name is longer than the field: 63 bytes reach us.
    QCOMPARE(started.at(0).at(1).toString(), kLongName.left(63));
    const QSize size = started.at(0).at(2).toSize();
    QCOMPARE(size, QSize(360, 720));
    // isReverse is true only when the reverse tunnel carried the session.
    QCOMPARE(server.isReverse(), !forwardExpected);
    QVERIFY(server.getControlSocket());

    Pipeline pipeline;
    QVERIFY(pipeline.start(server, size));
    QTRY_VERIFY_WITH_TIMEOUT(pipeline.frames.loadAcquire() >= 5, 15000);
    QCOMPARE(pipeline.wrongSize.loadAcquire(), 0);

    // What the phone got, in order: the pushed file, its mode, the tunnel and
    // the server with the arguments of this mode.
    const auto pushes = sim.events(0, "push");
    QCOMPARE(pushes.size(), 1);
    QCOMPARE(pushes[0].value("path").toString(), QString("/data/local/tmp/scrcpy-server.jar"));
    QVERIFY(sim.waitForEvent(0, "shell", [](const QJsonObject &e) {
        return e.value("command").toString().contains("chmod 644 /data/local/tmp/scrcpy-server.jar");
    }, 1000));
    // The request names the socket from kScid and the local port; for example, port 5000 ends it
    // with ";tcp:5000".
    const QString rule = QString("forward:localabstract:scrcpy_0000001a;tcp:%1").arg(p.localPort);
    const auto reverses = sim.events(0, "reverse");
    if (useReverse) {
        QVERIFY(!reverses.isEmpty());
        QCOMPARE(reverses[0].value("request").toString(), rule);
        // The refused row logs this request with ok false.
        QCOMPARE(reverses[0].value("ok").toBool(), !forwardExpected);
    } else {
        QVERIFY2(reverses.isEmpty(), "forward-only start must not touch reverse tunnels");
    }
    QJsonObject serverStart;
    QVERIFY(sim.waitForEvent(0, "server_start", nullptr, 1000, &serverStart));
    QCOMPARE(serverStart.value("forward").toBool(), forwardExpected);
    const QJsonObject opts = serverStart.value("options").toObject();
    QCOMPARE(opts.value("scid").toString(), QString("0000001a"));
    QCOMPARE(opts.value("max_size").toString(), QString("720"));
    QCOMPARE(opts.contains("tunnel_forward"), forwardExpected);
    QCOMPARE(serverStart.value("socket").toString(), QString("scrcpy_0000001a"));

    // The rule is removed only when the reverse tunnel actually served the session.
    if (useReverse && !forwardExpected) {
        // Once connected the reverse rule is removed again.
        QVERIFY(sim.waitForEvent(0, "reverse", [](const QJsonObject &e) {
            return e.value("request").toString() == "killforward:localabstract:scrcpy_0000001a";
        }, 5000));
    }

    // With the server stopped first, the demuxer must still report exactly one stream stop.
    server.stop();
    pipeline.stop();
    QCOMPARE(pipeline.streamStop.count(), 1);
    QVERIFY(sim.waitForEvent(0, "server_stop", nullptr, 5000));
    // Gives late signals time to arrive, so the later checks catch an unwanted second
    // serverStarted or any serverStoped.
    QTest::qWait(200);
    QCOMPARE(started.count(), 1);
    QVERIFY2(sim.adbServerRunning(), qPrintable(sim.adbServerLog()));
    // A stop the test asked for must not emit serverStoped.
    QVERIFY(stopped.isEmpty());
}

void TestMirroring::startFailures_data()
{
    QTest::addColumn<bool>("useReverse");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("message");   // logged on the way
    QTest::addColumn<int>("serverRuns");    // app_process starts the phone saw
    // A lower bound on the time to failure, in milliseconds; 0 means no bound.
    QTest::addColumn<int>("minMs");         // the failure comes no sooner

    // The delay outlasts the server's wait for the handshake, so the start fails with a read
    // timeout no sooner than 3 s.
    QTest::newRow("handshake never comes (reverse)")
        << true << QStringList{"handshake-delay=10000"} << "readInfo timeout" << 1 << 3000;
    QTest::newRow("handshake cut (reverse)")
        << true << QStringList{"handshake-cut"} << "Could not retrieve device information" << 1 << 0;
    // In forward mode a failed start is retried once, so the phone sees two pushes and two server
    // runs.
    QTest::newRow("handshake cut (forward): one automatic restart")
        << false << QStringList{"handshake-cut"} << "restart server auto" << 2 << 0;
    QTest::newRow("server refuses to run (forward): one automatic restart")
        << false << QStringList{"reject-server"} << "restart server auto" << 2 << 0;
    QTest::newRow("server refuses to run (reverse)")
        << true << QStringList{"reject-server"} << "server connection not accepted in time" << 1 << 1000;
}

void TestMirroring::startFailures()
{
    QFETCH(bool, useReverse);
    QFETCH(QStringList, faults);
    QFETCH(QString, message);
    QFETCH(int, serverRuns);
    QFETCH(int, minMs);

    PhoneSimFixture sim(options(faults));
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    sim.useAdbEnvironmentHere(); // the runners start plain `adb`

    Server server;
    QSignalSpy started(&server, &Server::serverStarted);
    QSignalSpy stopped(&server, &Server::serverStoped);
    QElapsedTimer timer;
    timer.start();
    server.start(params(sim, useReverse));
    // Generous enough to cover an automatic restart as well as the first attempt.
    QVERIFY(started.wait(60000));
    const qint64 elapsed = timer.elapsed();
    QTest::qWait(300);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toBool(), false);
    QCOMPARE(started.at(0).at(1).toString(), QString());
    // A failed start reports no name and a default, invalid QSize of -1x-1.
    QCOMPARE(started.at(0).at(2).toSize(), QSize(-1, -1));
    QVERIFY(stopped.isEmpty());
    QVERIFY2(logged(message), qPrintable(message));
    QVERIFY2(elapsed >= minMs, qPrintable(QString::number(elapsed)));
    QCOMPARE(loggedCount("restart server auto"), serverRuns - 1);
    // Each server run pushes the file again.
    QCOMPARE(sim.events(0, "push").size(), serverRuns);
    const auto shells = sim.events(0, "shell");
    int runs = 0;
    // Counts only the shell commands that launch the server class, not chmod or other shells.
    for (const QJsonObject &e : shells)
        runs += e.value("command").toString().contains("com.genymobile.scrcpy.Server") ? 1 : 0;
    QCOMPARE(runs, serverRuns);
    // After a failure the server must be back at StepNone, ready for another start.
    QCOMPARE(server.step(), Server::StepNone);
    QVERIFY2(sim.adbServerRunning(), qPrintable(sim.adbServerLog()));
}

void TestMirroring::streamFailures_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("critical");  // the stream's last word, or empty
    QTest::addColumn<int>("minFrames");
    // The socket is cut during a packet, so only one decoded frame is required and no critical
    // message is checked.
    QTest::newRow("video socket closed mid-packet") << QStringList{"video-cut=15"} << QString() << 1;
    // With a zero session size no frame is required; the stream must end with the logged message.
    QTest::newRow("zero session size") << QStringList{"zero-size"} << "Invalid video session size" << 0;
}

void TestMirroring::streamFailures()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, critical);
    QFETCH(int, minFrames);

    PhoneSimFixture sim(options(faults));
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    sim.useAdbEnvironmentHere(); // the runners start plain `adb`

    Server server;
    QSignalSpy started(&server, &Server::serverStarted);
    server.start(params(sim, true));
    QVERIFY(started.wait(20000));
    QVERIFY(started.at(0).at(0).toBool());

    Pipeline pipeline;
    QVERIFY(pipeline.start(server, started.at(0).at(2).toSize()));
    QVERIFY(pipeline.streamStop.wait(15000));
    // Waits for the demuxer's thread to finish after it has reported the stop.
    QVERIFY(pipeline.demuxer.wait(5000));
    // Retried because frames the decoder finishes late may still be counted after the stop.
    QTRY_VERIFY(pipeline.frames.loadAcquire() >= minFrames);
    if (!critical.isEmpty())
        QVERIFY2(logged(critical), qPrintable(critical));
    QCOMPARE(pipeline.streamStop.count(), 1);
    server.stop();
}

// Runs the tests under a core application, without a GUI.
QTEST_GUILESS_MAIN(TestMirroring)
#include "tst_mirroring.moc"

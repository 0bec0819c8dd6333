// One console, three adb servers on loopback: the local private server and two
// more in network mode (`adb -a -P PORT nodaemon server`), each with its own
// connect-style simulated phones. Every phone is listed with its server and
// mirrored (the others' through the forward tunnel), a host touch reaches the
// selected phones of all three, a push lands on phones of two; one server
// killed takes only its phones offline, and restarted brings them back.
#include "adbprocesstarget.h"
#include "mirror/qmldevicecontroller.h"
#include "mirrorworld.h"
#include "render/qmlvideorenderer.h"
#include "services/adbcommandbridge.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <QtTest>

using testsupport::PhoneSimFixture;

namespace {
constexpr int kPhonesPerServer = 2;

// True when a control event is an injected touch whose action field equals `action`; the touch
// test waits for action 1 on each selected phone.
bool isTouch(const QJsonObject &e, int action)
{
    return e.value(QStringLiteral("msg")).toString() == QLatin1String("inject_touch") &&
           e.value(QStringLiteral("action")).toInt() == action;
}

// An adb server of "another PC": network mode on its own port, its phones
// connected to it alone.
struct ExtraServer
{
    std::unique_ptr<PhoneSimFixture> sim;
    std::unique_ptr<QProcess> server;
    quint16 port = 0;

    // Builds the environment shared by client calls and the server. Removing
    // ANDROID_ADB_SERVER_PORT leaves -P as the only source of the port. The three variables set to
    // 0 turn off adb's own device discovery, so the server lists only the phones that startServer
    // connects.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ANDROID_ADB_SERVER_PORT"));
        env.insert(QStringLiteral("ADB_MDNS"), QStringLiteral("0"));
        env.insert(QStringLiteral("ADB_USB"), QStringLiteral("0"));
        env.insert(QStringLiteral("ADB_EMU"), QStringLiteral("0"));
        return env;
    }
    QString key() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    QString id(int phone) const { return sim->serial(phone) + QLatin1Char('@') + key(); }
    // A client call to this server only (-P); true on exit status 0.
    bool adb(const QStringList &args, QString *out = nullptr) const
    {
        // A call still running after 15 s counts as a failure, and `out` is then left untouched.
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(PhoneSimFixture::adbProgram(), QStringList{QStringLiteral("-P"), QString::number(port)} + args);
        if (!p.waitForFinished(15000))
            return false;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool startServer()
    {
        // Replaces any earlier process object, since the last test calls startServer again after
        // killServer.
        server = std::make_unique<QProcess>();
        server->setProcessEnvironment(environment());
        // The server's stderr goes to the test log. Its stdout stays captured and is never read.
        server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server->start(PhoneSimFixture::adbProgram(), {QStringLiteral("-a"), QStringLiteral("-P"), QString::number(port),
                                                      QStringLiteral("nodaemon"), QStringLiteral("server")});
        if (!server->waitForStarted(5000))
            return false;
        // A client call fails until the new server listens on its port, so this polls `devices`
        // until one exits with status 0.
        if (!QTest::qWaitFor([this] { return adb({QStringLiteral("devices")}); }, 15000))
            return false;
        // The fixture was told not to connect its phones. Each one is connected here to this
        // server alone, by its serial.
        for (int i = 0; i < sim->phoneCount(); ++i) {
            if (!adb({QStringLiteral("connect"), sim->serial(i)}))
                return false;
        }
        // Setup counts as done only when `devices` shows every phone in the "device" state. Lines
        // such as "\toffline" do not contain "\tdevice", so they do not count.
        return QTest::qWaitFor(
            [this] {
                QString out;
                adb({QStringLiteral("devices")}, &out);
                return out.count(QStringLiteral("\tdevice")) == sim->phoneCount();
            },
            20000);
    }
    void killServer()
    {
        // Does nothing when no server runs, so the destructor, cleanupTestCase and the restart
        // test may each call it.
        if (!server)
            return;
        // kill stops the process at once, and the wait reaps it before the object is dropped.
        server->kill();
        server->waitForFinished(5000);
        server.reset();
    }
    bool start()
    {
        // The fixture only starts the simulated phones here. It starts no server, connects nothing
        // and waits for nothing; startServer does those steps against this object's own port.
        PhoneSimFixture::Options o;
        o.phones = kPhonesPerServer;
        o.replay = QStringLiteral("auto");
        o.size = QSize(720, 1280);
        o.startAdbServer = false;
        o.connectPhones = false;
        o.waitForDevices = false;
        sim = std::make_unique<PhoneSimFixture>(o);
        if (!sim->start())
            return false;
        // A free port from the fixture becomes the -P port of this server, and from it the key and
        // the ids.
        port = static_cast<quint16>(PhoneSimFixture::freeTcpPort());
        return startServer();
    }
    ~ExtraServer() { killServer(); }
};
} // namespace

class TestThreeServers : public QObject
{
    Q_OBJECT

    MirrorWorld m_world; // the local server and the console's objects
    // Servers B and C. Their phones follow the local ones in m_ids.
    ExtraServer m_b;
    ExtraServer m_c;
    QStringList m_ids; // every phone: local ones, then B's, then C's

    // Null when the model lists no device with that id.
    QmlDevice *device(const QString &id) const { return m_world.model->getBySerial(id); }
    // Polls until the device exists and reports `state`, and gives false after the timeout.
    bool waitForState(const QString &id, int state, int timeoutMs = 30000) const
    {
        return QTest::qWaitFor(
            [&] {
                QmlDevice *d = device(id);
                return d && d->deviceState() == state;
            },
            timeoutMs);
    }
    // The simulated phone behind an id, and its index there.
    PhoneSimFixture *simOf(const QString &id, int *phone) const
    {
        // The position in m_ids picks the server and the phone. For example, index 3 is not below
        // 2 but is below 4, so it is server B, phone 3 % 2 = 1.
        const int at = m_ids.indexOf(id);
        *phone = at % kPhonesPerServer;
        return at < kPhonesPerServer ? m_world.sim.get() : at < 2 * kPhonesPerServer ? m_b.sim.get() : m_c.sim.get();
    }
    int touches(const QString &id) const
    {
        int phone = 0;
        PhoneSimFixture *sim = simOf(id, &phone);
        int n = 0;
        // Counts every injected touch, whatever its action, so any touch at all on an unselected
        // phone shows up.
        for (const QJsonObject &e : sim->events(phone, QStringLiteral("control")))
            n += e.value(QStringLiteral("msg")).toString() == QLatin1String("inject_touch");
        return n;
    }
    bool mirrorAndWait(const QString &id)
    {
        m_world.mirror->startMirror(id, false);
        // Mirroring is ready only once the state is Mirroring and the renderer has a valid frame
        // size, that is, after a first frame has been decoded.
        if (!waitForState(id, QmlDevice::Mirroring))
            return false;
        auto *r = qobject_cast<QmlVideoRenderer *>(device(id)->deviceRendererViewModel());
        return r && QTest::qWaitFor([r] { return r->frameSize().isValid(); }, 15000);
    }

private slots:
    void initTestCase()
    {
        PhoneSimFixture::Options o;
        o.phones = kPhonesPerServer;
        o.replay = QStringLiteral("auto");
        o.size = QSize(720, 1280);
        // B and C, with their phones connected, are up before the console world starts.
        QVERIFY2(m_b.start(), qPrintable(m_b.sim->errorString()));
        QVERIFY2(m_c.start(), qPrintable(m_c.sim->errorString()));
        // The list is read when the scanner starts, inside MirrorWorld::start
        // (which clears the settings first, so it is written again after).
        QVERIFY2(m_world.start(o), qPrintable(m_world.sim->errorString()));
        QSettings().setValue(QStringLiteral("VarelConfig/adbServers"), QStringList{m_b.key(), m_c.key()});
        QSettings().setValue(QStringLiteral("VarelConfig/groupWindowResolutionRatio"), 0);
        m_world.scanner->setServers(DeviceManager::storedServers());
        // The order in m_ids is local, then B, then C. simOf depends on this order.
        for (int i = 0; i < kPhonesPerServer; ++i)
            m_ids << m_world.sim->serial(i);
        for (int i = 0; i < kPhonesPerServer; ++i)
            m_ids << m_b.id(i);
        for (int i = 0; i < kPhonesPerServer; ++i)
            m_ids << m_c.id(i);
    }
    void cleanupTestCase()
    {
        m_world.stop();
        m_b.killServer();
        m_c.killServer();
    }

    void listsEveryPhoneWithItsServer()
    {
        // Every phone must reach Connected first, so the row count below is checked against a
        // complete list.
        for (const QString &id : m_ids)
            QVERIFY2(waitForState(id, QmlDevice::Connected), qPrintable(id));
        QCOMPARE(m_world.model->rowCount(), m_ids.size());
        // Local phones carry an empty server. Remote ones carry their server key, and adbSerial is
        // the id without the "@key" part.
        QCOMPARE(device(m_ids.at(0))->adbServer(), QString());
        QCOMPARE(device(m_b.id(0))->adbServer(), m_b.key());
        QCOMPARE(device(m_c.id(1))->adbServer(), m_c.key());
        QCOMPARE(device(m_c.id(1))->adbSerial(), m_c.sim->serial(1));
        QCOMPARE(int(m_world.scanner->reachability(m_b.key())), int(DeviceManager::Reachable));
    }

    void mirrorsEveryPhone()
    {
        for (const QString &id : m_ids)
            QVERIFY2(mirrorAndWait(id), qPrintable(id));
        // The phones of the other servers ran their server for the forward tunnel.
        for (ExtraServer *extra : {&m_b, &m_c}) {
            for (int i = 0; i < kPhonesPerServer; ++i) {
                QJsonObject start;
                // Each remote phone must report a server_start event with forward set to true.
                QVERIFY(extra->sim->waitForEvent(i, QStringLiteral("server_start"), nullptr, 5000, &start));
                QVERIFY2(start.value(QStringLiteral("forward")).toBool(), qPrintable(extra->id(i)));
            }
        }
    }

    void hostTouchReachesSelectedPhonesOfAllServers()
    {
        const QString host = m_ids.at(0);
        // One phone of each extra server is left unselected. A touch sent to a whole server
        // instead of to the chosen phones would then show up on that phone.
        const QStringList selected{m_ids.at(1), m_b.id(0), m_c.id(1)};
        const QStringList unselected{m_b.id(1), m_c.id(0)};
        for (const QString &id : selected)
            device(id)->setSelect(true);
        device(host)->setHostControl(true);
        QCOMPARE(m_world.mirror->hostSerial(), host);
        // Both lists are sorted because only the set of targets matters, not their order.
        QStringList targets = m_world.mirror->broadcastTargets();
        QStringList expected = selected;
        targets.sort();
        expected.sort();
        QCOMPARE(targets, expected);

        auto *controller = qobject_cast<QmlDeviceController *>(device(host)->deviceControllerViewModel());
        QVERIFY(controller);
        // A press and a release at the centre of a 360x640 view. That view is half the phones'
        // 720x1280 size.
        controller->mouseEvent(QSize(360, 640), QmlDeviceController::MouseButtonPress, QPointF(180, 320),
                               Qt::LeftButton, Qt::LeftButton, 0);
        controller->mouseEvent(QSize(360, 640), QmlDeviceController::MouseButtonRelease, QPointF(180, 320),
                               Qt::LeftButton, Qt::NoButton, 0);
        for (const QString &id : selected) {
            int phone = 0;
            PhoneSimFixture *sim = simOf(id, &phone);
            QVERIFY2(sim->waitForEvent(
                         phone, QStringLiteral("control"), [](const QJsonObject &e) { return isTouch(e, 1); }, 10000),
                     qPrintable(id));
        }
        // Gives a stray touch time to arrive before the unselected phones are checked for none.
        QTest::qWait(300);
        for (const QString &id : unselected)
            QVERIFY2(touches(id) == 0, qPrintable(id));
        // Clears host control and selection so the later tests start with no broadcast.
        device(host)->setHostControl(false);
        for (const QString &id : selected)
            device(id)->setSelect(false);
    }

    void pushLandsOnPhonesOfTwoServers()
    {
        // The source file is written into the local fixture's work directory.
        const QString local = m_world.sim->workDir() + QStringLiteral("/notes.txt");
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("across hosts\n");
        f.close();
        AdbCommandBridge bridge(m_world.scanner.get());
        QSignalSpy results(&bridge, &AdbCommandBridge::pushResult);
        QSignalSpy done(&bridge, &AdbCommandBridge::pushFinished);
        const QStringList targets{m_b.id(1), m_c.id(0)};
        bridge.pushFiles(QStringLiteral("push-servers"), targets, {QUrl::fromLocalFile(local).toString()},
                         QStringLiteral("/sdcard/Download/"));
        QVERIFY(done.wait(30000));
        // There is one pushResult per target. Argument 5 must be true, and arguments 1 and 4 go
        // into the failure message.
        QCOMPARE(results.size(), 2);
        for (const QList<QVariant> &r : results)
            QVERIFY2(r.at(5).toBool(), qPrintable(r.at(1).toString() + QLatin1Char(' ') + r.at(4).toString()));
        for (const QString &id : targets) {
            int phone = 0;
            PhoneSimFixture *sim = simOf(id, &phone);
            QVERIFY2(sim->waitForEvent(
                         phone, QStringLiteral("push"),
                         [](const QJsonObject &e) {
                             // Each target must record a successful push of the file under the
                             // destination directory.
                             return e.value(QStringLiteral("path")).toString() ==
                                        QLatin1String("/sdcard/Download/notes.txt") &&
                                    e.value(QStringLiteral("ok")).toBool();
                         },
                         5000),
                     qPrintable(id));
        }
    }

    void serverGoneTakesOnlyItsPhonesAndComesBack()
    {
        m_b.killServer();
        for (int i = 0; i < kPhonesPerServer; ++i)
            QVERIFY2(waitForState(m_b.id(i), QmlDevice::Offline), qPrintable(m_b.id(i)));
        QTRY_COMPARE_WITH_TIMEOUT(int(m_world.scanner->reachability(m_b.key())), int(DeviceManager::Unreachable),
                                  10000);
        // A few more listings: the others stay as they were.
        QTest::qWait(2 * DeviceManager::kScanIntervalMs);
        for (const QString &id : m_ids) {
            // Phones are sorted by the server parsed from their id. B's phones stay listed but
            // Offline, while local and C phones keep mirroring.
            if (qsc::adbtarget::serverOf(id).key() == m_b.key())
                QCOMPARE(device(id)->deviceState(), int(QmlDevice::Offline));
            else
                QVERIFY2(device(id)->deviceState() == QmlDevice::Mirroring, qPrintable(id));
        }
        // Going offline removes no row.
        QCOMPARE(m_world.model->rowCount(), m_ids.size());

        // Restarts B on the same port and reconnects its phones. They must come back to Connected,
        // then mirror again.
        QVERIFY(m_b.startServer());
        for (int i = 0; i < kPhonesPerServer; ++i) {
            QVERIFY2(waitForState(m_b.id(i), QmlDevice::Connected), qPrintable(m_b.id(i)));
            QVERIFY2(mirrorAndWait(m_b.id(i)), qPrintable(m_b.id(i)));
        }
        QCOMPARE(int(m_world.scanner->reachability(m_b.key())), int(DeviceManager::Reachable));
    }
};

QTEST_MAIN(TestThreeServers)
#include "tst_threeservers.moc"

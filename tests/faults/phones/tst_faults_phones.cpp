// Every fault of the simulated phones against the running console (device
// scan, automatic starts, mirror manager, sessions, real adb): what the tile
// of the faulty phone shows, that the event loop is never held, that the other
// phones go on mirroring in the sessions they had, and that the phone mirrors
// again by itself once the fault is gone.
#include "faultworld.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

enum Outcome {
    KeepsMirroring, // the session starts (again) and stays
    FailsToStart,   // starts fail; after the second the tile says "did not start"
    EndsAtOnce,     // sessions end right after they start; the tile says "ended at once"
    SessionEnds,    // the running session ends; the phone stays reachable
    ShowsState,     // adb's own verdict on the phone shows on the tile
};

enum When { AtStart, WhileMirroring };

constexpr int kPhones = 4;
constexpr int kFaulty = 1;

} // namespace

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(When)

class TestFaultsPhones : public QObject
{
    Q_OBJECT

    FaultWorld m_world;
    QString m_rowFault; // switched on by the running row, off again in cleanup()

    QString serial(int phone) const { return m_world.sim->serial(phone); }
    QVector<int> others() const
    {
        QVector<int> v;
        for (int i = 0; i < kPhones; ++i) {
            if (i != kFaulty)
                v << i;
        }
        return v;
    }
    QVector<int> startsOf(const QVector<int> &phones) const
    {
        QVector<int> v;
        for (int i : phones)
            v << m_world.serverStarts(i);
        return v;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_world.start(MirrorWorld::replayPhones(kPhones, QSize(360, 640))),
                 qPrintable(m_world.sim->errorString()));
        QVERIFY(m_world.allMirroring());
    }
    void cleanupTestCase() { m_world.stop(); }
    // A row that failed with its fault still on must not fail the rows after it.
    void cleanup()
    {
        if (m_rowFault.isEmpty())
            return;
        m_world.sim->setFault(kFaulty, m_rowFault, false);
        m_rowFault.clear();
        m_world.allMirroring(90000);
    }

    void faultOfOnePhone_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("value");
        QTest::addColumn<When>("when");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("state"); // for ShowsState

        QTest::newRow("refuse-reverse: forward tunnel") << "refuse-reverse" << "" << AtStart << KeepsMirroring << 0;
        QTest::newRow("handshake-delay 2 s") << "handshake-delay" << "2000" << AtStart << KeepsMirroring << 0;
        QTest::newRow("slow-shell 1.5 s") << "slow-shell" << "1500" << AtStart << KeepsMirroring << 0;
        QTest::newRow("handshake-cut") << "handshake-cut" << "" << AtStart << FailsToStart << 0;
        QTest::newRow("reject-server") << "reject-server" << "" << AtStart << FailsToStart << 0;
        QTest::newRow("zero-size") << "zero-size" << "" << AtStart << EndsAtOnce << 0;
        QTest::newRow("bad-device-msg") << "bad-device-msg" << "" << AtStart << EndsAtOnce << 0;
        QTest::newRow("oversized-device-msg") << "oversized-device-msg" << "" << AtStart << EndsAtOnce << 0;
        QTest::newRow("video-cut") << "video-cut" << "10" << WhileMirroring << SessionEnds << 0;
        QTest::newRow("control-cut") << "control-cut" << "" << WhileMirroring << SessionEnds << 0;
        QTest::newRow("server-exit") << "server-exit" << "1000" << WhileMirroring << SessionEnds << 0;
        QTest::newRow("unauthorized") << "unauthorized" << "" << WhileMirroring << ShowsState
                                      << int(QmlDevice::Unauthorized);
        QTest::newRow("authorizing") << "authorizing" << "" << WhileMirroring << ShowsState
                                     << int(QmlDevice::Unknown);
        QTest::newRow("offline") << "offline" << "" << WhileMirroring << ShowsState << int(QmlDevice::Offline);
        QTest::newRow("drop-adb") << "drop-adb" << "" << WhileMirroring << ShowsState << int(QmlDevice::Offline);
    }
    void faultOfOnePhone()
    {
        QFETCH(QString, fault);
        QFETCH(QString, value);
        QFETCH(When, when);
        QFETCH(Outcome, outcome);
        QFETCH(int, state);

        QVERIFY2(m_world.allMirroring(), "every phone mirrors before the fault");
        QmlDevice *device = m_world.device(kFaulty);
        const QVector<int> healthy = others();
        const QVector<int> healthyStarts = startsOf(healthy);
        const int startsBefore = m_world.serverStarts(kFaulty);
        const int stopsBefore = m_world.sim->eventCount(kFaulty, QStringLiteral("server_stop"));
        m_world.longestGapMs = 0;

        m_rowFault = fault;
        QVERIFY(m_world.sim->setFault(kFaulty, fault, true, value));
        if (when == AtStart)
            m_world.mirror->restartMirrorsForDevices({serial(kFaulty)});

        switch (outcome) {
        case KeepsMirroring:
            QTRY_VERIFY_WITH_TIMEOUT(m_world.serverStarts(kFaulty) > startsBefore, 20000);
            QVERIFY(m_world.waitForState(kFaulty, QmlDevice::Mirroring, 30000));
            QTest::qWait(2000);
            QCOMPARE(device->deviceState(), int(QmlDevice::Mirroring));
            QCOMPARE(device->mirrorFailures(), 0);
            break;
        case FailsToStart:
        case EndsAtOnce: {
            const int kind = outcome == FailsToStart ? QmlDevice::StartFailed : QmlDevice::EndedAtOnce;
            QTRY_VERIFY_WITH_TIMEOUT(device->mirrorFailures() >= 2, 40000);
            QCOMPARE(device->mirrorFailureKind(), kind);
            QVERIFY(device->deviceState() != QmlDevice::Mirroring);
            // Backing off: the tile is not restarted over and over meanwhile.
            const int starts = m_world.serverStarts(kFaulty);
            QTest::qWait(2000);
            QVERIFY(m_world.serverStarts(kFaulty) <= starts + 1);
            break;
        }
        case SessionEnds:
            QTRY_VERIFY_WITH_TIMEOUT(m_world.sim->eventCount(kFaulty, QStringLiteral("server_stop")) > stopsBefore,
                                     20000);
            QTRY_VERIFY_WITH_TIMEOUT(!m_world.mirror->isMirroring(serial(kFaulty))
                                         || m_world.serverStarts(kFaulty) > startsBefore,
                                     20000);
            break;
        case ShowsState:
            QVERIFY2(m_world.waitForState(kFaulty, state, 40000),
                     qPrintable(QStringLiteral("state %1").arg(device->deviceState())));
            QVERIFY(!m_world.mirror->isMirroring(serial(kFaulty)));
            break;
        }
        const QString harmed = m_world.disturbed(healthy, healthyStarts);
        QVERIFY2(harmed.isEmpty(), qPrintable(harmed));
        QVERIFY2(m_world.longestGapMs < 10000, qPrintable(QString::number(m_world.longestGapMs)));

        // Fault gone: the console mirrors the phone again on its own.
        QVERIFY(m_world.sim->setFault(kFaulty, fault, false));
        m_rowFault.clear();
        QVERIFY2(m_world.waitForState(kFaulty, QmlDevice::Mirroring, 90000),
                 qPrintable(QStringLiteral("state %1").arg(m_world.device(kFaulty)->deviceState())));
        // Its failures are forgotten while this session lives.
        QTRY_COMPARE_WITH_TIMEOUT(m_world.device(kFaulty)->mirrorFailures(), 0,
                                  int(MirrorManager::kQuickFailMs) + 5000);
        const QString harmedLater = m_world.disturbed(healthy, healthyStarts);
        QVERIFY2(harmedLater.isEmpty(), qPrintable(harmedLater));
    }

    // Faults of what a running session is asked: the answer (or its absence)
    // reaches the asker, and the session and the other phones go on.
    void faultOfARequest_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("errorCode"); // of the app list's end, -1: no end comes
        QTest::addColumn<int>("count");     // items announced by the end

        QTest::newRow("list-error") << "list-error" << "3" << 3 << 0;
        QTest::newRow("list-empty") << "list-empty" << "" << 0 << 0;
        QTest::newRow("list-hang") << "list-hang" << "" << -1 << 0;
    }
    void faultOfARequest()
    {
        QFETCH(QString, fault);
        QFETCH(QString, value);
        QFETCH(int, errorCode);
        QFETCH(int, count);

        QVERIFY(m_world.allMirroring());
        const QVector<int> healthy = others();
        const QVector<int> healthyStarts = startsOf(healthy);
        const int faultyStarts = m_world.serverStarts(kFaulty);
        qsc::IDevice *session = qsc::IDeviceManage::getInstance().getDevice(serial(kFaulty));
        QVERIFY(session);
        m_rowFault = fault;
        QVERIFY(m_world.sim->setFault(kFaulty, fault, true, value));
        QSignalSpy finished(session, &qsc::IDevice::signalAppListFinished);
        session->requestAppList(41);
        if (errorCode < 0) {
            QVERIFY(!finished.wait(3000));
        } else {
            QVERIFY(finished.wait(10000));
            QCOMPARE(finished.at(0).at(0).toUInt(), 41u);
            QCOMPARE(finished.at(0).at(1).toInt(), count);
            QCOMPARE(finished.at(0).at(2).toInt(), errorCode);
        }
        QCOMPARE(m_world.device(kFaulty)->deviceState(), int(QmlDevice::Mirroring));
        QCOMPARE(m_world.serverStarts(kFaulty), faultyStarts);
        // Fault gone: the next request is answered in full by the same session.
        QVERIFY(m_world.sim->setFault(kFaulty, fault, false));
        m_rowFault.clear();
        finished.clear();
        session->requestAppList(42);
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && finished.last().at(0).toUInt() == 42u, 10000);
        QVERIFY(finished.last().at(1).toInt() > 0);
        QCOMPARE(finished.last().at(2).toInt(), 0);
        const QString harmed = m_world.disturbed(healthy, healthyStarts);
        QVERIFY2(harmed.isEmpty(), qPrintable(harmed));
    }

    // A refused install is reported as failed, nothing is installed, and the
    // same file installs once the phone accepts it.
    void installRefused()
    {
        QVERIFY(m_world.allMirroring());
        QTemporaryDir dir;
        const QString apk = dir.filePath(QStringLiteral("Faulty.apk"));
        QFile f(apk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("package=com.sim.faultsuite\n" + QByteArray(20000, 'x'));
        f.close();
        qsc::IDevice *session = qsc::IDeviceManage::getInstance().getDevice(serial(kFaulty));
        QVERIFY(session);
        QSignalSpy done(session, &qsc::IDevice::fileTransferFinished);
        m_rowFault = QStringLiteral("install-fail");
        QVERIFY(m_world.sim->setFault(kFaulty, QStringLiteral("install-fail"), true));
        session->installApkRequest(apk);
        QVERIFY(done.wait(30000));
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QCOMPARE(done.at(0).at(1).toBool(), true);
        auto listed = m_world.sim->adbShell(kFaulty, QStringLiteral("pm list packages com.sim.faultsuite"));
        QVERIFY(!listed.outText().contains(QLatin1String("com.sim.faultsuite")));
        QCOMPARE(m_world.device(kFaulty)->deviceState(), int(QmlDevice::Mirroring));

        QVERIFY(m_world.sim->setFault(kFaulty, QStringLiteral("install-fail"), false));
        m_rowFault.clear();
        done.clear();
        session->installApkRequest(apk);
        QVERIFY(done.wait(30000));
        QCOMPARE(done.at(0).at(0).toBool(), true);
        listed = m_world.sim->adbShell(kFaulty, QStringLiteral("pm list packages com.sim.faultsuite"));
        QVERIFY(listed.outText().contains(QLatin1String("com.sim.faultsuite")));
    }

    // The Wi-Fi switch-over of a phone without a Wi-Fi address ends with one
    // failure that says so, connects nowhere, and the phone mirrors again
    // afterwards.
    void wifiSwitchOverWithoutWifi()
    {
        QVERIFY(m_world.allMirroring());
        m_rowFault = QStringLiteral("no-wifi");
        QVERIFY(m_world.sim->setFault(kFaulty, QStringLiteral("no-wifi"), true));
        QSignalSpy result(m_world.scanner.get(), &DeviceManager::wifiAdbResult);
        m_world.scanner->openWifiAdb(serial(kFaulty));
        QVERIFY(result.wait(60000));
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.at(0).at(0).toBool(), false);
        QCOMPARE(result.at(0).at(1).toString(), serial(kFaulty));
        QCOMPARE(result.at(0).at(3).toString(), QStringLiteral("no Wi-Fi address"));
        QTest::qWait(2000);
        QCOMPARE(m_world.model->rowCount(), kPhones);
        QVERIFY(m_world.sim->setFault(kFaulty, QStringLiteral("no-wifi"), false));
        m_rowFault.clear();
        QVERIFY(m_world.waitForState(kFaulty, QmlDevice::Mirroring, 90000));
    }

    // A phone that drops off and comes back twenty times in a row mirrors at
    // the end, and the others never notice.
    void flappingPhone()
    {
        QVERIFY(m_world.allMirroring());
        const QVector<int> healthy = others();
        const QVector<int> healthyStarts = startsOf(healthy);
        for (int round = 0; round < 20; ++round) {
            QVERIFY(m_world.sim->sendCommand(QStringLiteral("drop %1").arg(kFaulty)));
            QTest::qWait(round % 4 == 3 ? 2500 : 400);
        }
        QVERIFY2(m_world.waitForState(kFaulty, QmlDevice::Mirroring, 90000),
                 qPrintable(QStringLiteral("state %1").arg(m_world.device(kFaulty)->deviceState())));
        const QString harmed = m_world.disturbed(healthy, healthyStarts);
        QVERIFY2(harmed.isEmpty(), qPrintable(harmed));
        QVERIFY2(m_world.longestGapMs < 10000, qPrintable(QString::number(m_world.longestGapMs)));
    }

    // Every phone drops at once (a USB hub resets): all mirror again.
    void allPhonesDropAtOnce()
    {
        QVERIFY(m_world.allMirroring());
        QVector<int> starts;
        for (int i = 0; i < kPhones; ++i)
            starts << m_world.serverStarts(i);
        QVERIFY(m_world.sim->sendCommand(QStringLiteral("drop all")));
        for (int i = 0; i < kPhones; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(m_world.serverStarts(i) > starts.at(i), 60000);
        QVERIFY(m_world.allMirroring(60000));
    }
};

QTEST_MAIN(TestFaultsPhones)
#include "tst_faults_phones.moc"

// The mirror manager with eight simulated phones through the real adb:
// starts on distinct ports, user stops, settings restarts, stand-alone
// sessions beside grid sessions, and phones that drop off.
#include "mirror/tunnelports.h"
#include "mirrorworld.h"
#include "render/qmlvideorenderer.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestMirrorManager : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;
    static constexpr int kPhones = 8;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_world.start(MirrorWorld::replayPhones(kPhones)), qPrintable(m_world.sim->errorString()));
    }
    void cleanupTestCase() { m_world.stop(); }

    void eightPhonesMirrorOnDistinctPorts()
    {
        const quint16 firstPort = TunnelPorts::process().nextGridPort();
        for (int i = 0; i < kPhones; ++i)
            m_world.mirror->startMirror(m_world.sim->serial(i), false);
        for (int i = 0; i < kPhones; ++i) {
            QVERIFY2(m_world.waitForState(i, QmlDevice::Mirroring), qPrintable(m_world.sim->serial(i)));
            QVERIFY(m_world.mirror->isMirroring(m_world.sim->serial(i)));
        }
        QCOMPARE(TunnelPorts::process().nextGridPort(), quint16(firstPort + kPhones));
        // Each phone was reached through its own host port.
        QSet<QString> ports;
        const QRegularExpression tcp(QStringLiteral("tcp:(\\d+)"));
        for (const QJsonObject &e : m_world.sim->events(-1, QStringLiteral("reverse"))) {
            const auto m = tcp.match(e.value(QStringLiteral("request")).toString());
            if (m.hasMatch())
                ports.insert(m.captured(1));
        }
        QCOMPARE(ports.size(), kPhones);
        // Renderers receive frames of the phone's picture.
        auto *renderer = qobject_cast<QmlVideoRenderer *>(m_world.device(0)->deviceRendererViewModel());
        // 720x1280 limited to the grid's 720 long side (the server keeps sides a multiple of 8).
        QTRY_COMPARE_WITH_TIMEOUT(renderer->frameSize(), QSize(400, 720), 10000);
        QVERIFY(!m_world.mirror->currentFrame(m_world.sim->serial(0)).isNull());
        // A second start while mirroring is ignored.
        const int starts = m_world.serverStarts(0);
        m_world.mirror->startMirror(m_world.sim->serial(0), true);
        QTest::qWait(300);
        QCOMPARE(m_world.serverStarts(0), starts);
    }

    void userStopKeepsAutomaticStartsAway()
    {
        // Let the other sessions age past 5 s before phone 1 starts anew (used by the next test).
        QTest::qWait(4000);
        const QString serial = m_world.sim->serial(1);
        m_world.mirror->stopMirror(serial);
        QCOMPARE(m_world.device(1)->deviceState(), int(QmlDevice::Connected));
        const int starts = m_world.serverStarts(1);
        m_world.mirror->startMirror(serial, false);
        QTest::qWait(500);
        QCOMPARE(m_world.serverStarts(1), starts);
        QCOMPARE(m_world.device(1)->deviceState(), int(QmlDevice::Connected));
        m_world.mirror->startMirror(serial, true);
        QVERIFY(m_world.waitForState(1, QmlDevice::Mirroring));
        QCOMPARE(m_world.serverStarts(1), starts + 1);
    }

    void settingsChangeRestartsStableSessionsOnly()
    {
        // Phone 1 has just been restarted by the user: younger than 5 s.
        QTest::qWait(500);
        QVector<int> before;
        for (int i = 0; i < kPhones; ++i)
            before << m_world.serverStarts(i);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("skip just-connected .*%1").arg(
                                            QRegularExpression::escape(m_world.sim->serial(1)))));
        m_world.mirror->restartMirrorsWithNewConfig();
        for (int i = 0; i < kPhones; ++i) {
            if (i == 1)
                continue;
            QTRY_VERIFY2_WITH_TIMEOUT(m_world.serverStarts(i) == before.at(i) + 1,
                                      qPrintable(QStringLiteral("phone %1: %2 starts, %3 before, state %4")
                                                     .arg(i).arg(m_world.serverStarts(i)).arg(before.at(i))
                                                     .arg(m_world.device(i)->deviceState())), 20000);
            QVERIFY(m_world.waitForState(i, QmlDevice::Mirroring));
        }
        QCOMPARE(m_world.serverStarts(1), before.at(1));
        QCOMPARE(m_world.device(1)->deviceState(), int(QmlDevice::Mirroring));
    }

    void standaloneSessionBesideGrid()
    {
        QmlDevice *device = m_world.device(2);
        const QString serial = m_world.sim->serial(2);
        const int starts = m_world.serverStarts(2);
        device->setSingleWindow(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_world.mirror->isSingleStreaming(serial), 20000);
        QCOMPARE(m_world.serverStarts(2), starts + 1);
        QJsonObject single;
        QVERIFY(m_world.sim->waitForEvent(2, QStringLiteral("server_start"), [](const QJsonObject &e) {
            return e.value(QStringLiteral("audio")).toBool();
        }, 5000, &single));
        auto *renderer = qobject_cast<QmlVideoRenderer *>(device->singleWindowRendererViewModel());
        QCOMPARE(renderer->controlKey(), MirrorManager::singleKey(serial));
        QVERIFY(qsc::IDeviceManage::getInstance().getDevice(MirrorManager::singleKey(serial)));

        device->setSingleWindow(false);
        QTRY_VERIFY(!qsc::IDeviceManage::getInstance().getDevice(MirrorManager::singleKey(serial)));
        QVERIFY(!m_world.mirror->isSingleStreaming(serial));
        // The grid session is untouched.
        QVERIFY(m_world.mirror->isMirroring(serial));
        QCOMPARE(device->deviceState(), int(QmlDevice::Mirroring));
        QVERIFY(qsc::IDeviceManage::getInstance().getDevice(serial));
    }

    void droppedPhoneReturnsToConnectedAndMirrorsAgain()
    {
        QmlDevice *device = m_world.device(3);
        const QString serial = m_world.sim->serial(3);
        auto *renderer = qobject_cast<QmlVideoRenderer *>(device->deviceRendererViewModel());
        QVERIFY(m_world.sim->setFault(3, QStringLiteral("server-exit"), true));
        QVERIFY(m_world.waitForState(3, QmlDevice::Connected));
        QVERIFY(!m_world.mirror->isMirroring(serial));
        QVERIFY(m_world.sim->setFault(3, QStringLiteral("server-exit"), false));

        // The same renderer serves the next session.
        renderer->clearFrame();
        QSignalSpy ratio(renderer, &QmlVideoRenderer::widthHeightRatioChanged);
        m_world.mirror->startMirror(serial, false);
        QVERIFY(m_world.waitForState(3, QmlDevice::Mirroring));
        QTRY_VERIFY_WITH_TIMEOUT(!ratio.isEmpty(), 10000);
        QCOMPARE(renderer->frameSize(), QSize(400, 720));
        QCOMPARE(device->deviceRendererViewModel(), renderer);
    }

    // A phone whose session ends at once is not started again and again:
    // after the second failure in a row automatic starts wait, the device says
    // why, a start the user asks for goes at once, and a healthy session
    // clears it all.
    void failingPhoneBacksOff()
    {
        const int phone = 6;
        const QString serial = m_world.sim->serial(phone);
        QmlDevice *device = m_world.device(phone);
        m_world.mirror->stopMirror(serial);
        QVERIFY(m_world.sim->setFault(phone, QStringLiteral("bad-device-msg"), true));
        const int before = m_world.serverStarts(phone);
        m_world.mirror->startMirror(serial, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_world.serverStarts(phone), before + 1, 10000);
        QVERIFY(m_world.waitForState(phone, QmlDevice::Connected));
        QCOMPARE(device->mirrorFailures(), 0); // one failure: no back-off yet
        // The second automatic start goes after the usual pause, and fails too.
        QTRY_VERIFY_WITH_TIMEOUT((m_world.mirror->startMirror(serial, false), device->mirrorFailures() == 2), 15000);
        QCOMPARE(m_world.serverStarts(phone), before + 2);
        QCOMPARE(device->mirrorFailureKind(), int(QmlDevice::EndedAtOnce));
        QCOMPARE(device->deviceState(), int(QmlDevice::Connected));
        // Now automatic starts wait: past the usual pause, nothing starts.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < MirrorManager::kStartDebounceMs + 1000) {
            m_world.mirror->startMirror(serial, false);
            QTest::qWait(100);
        }
        QCOMPARE(m_world.serverStarts(phone), before + 2);
        // The user's start goes at once; with the fault gone it mirrors and the count is cleared.
        QVERIFY(m_world.sim->setFault(phone, QStringLiteral("bad-device-msg"), false));
        m_world.mirror->startMirror(serial, true);
        QVERIFY(m_world.waitForState(phone, QmlDevice::Mirroring));
        QCOMPARE(device->mirrorFailures(), 0);
        QCOMPARE(m_world.serverStarts(phone), before + 3);
    }

    // Without its control connection a session would show a live picture
    // while every touch to it is dropped: it ends instead, and starts again.
    void lostControlConnectionEndsTheSession()
    {
        const int phone = 5;
        const QString serial = m_world.sim->serial(phone);
        m_world.mirror->startMirror(serial, true);
        QVERIFY(m_world.waitForState(phone, QmlDevice::Mirroring));
        QTest::ignoreMessage(QtWarningMsg,
                             "The control connection closed while the video went on; ending the session");
        QVERIFY(m_world.sim->setFault(phone, QStringLiteral("control-cut"), true));
        QVERIFY(m_world.waitForState(phone, QmlDevice::Connected));
        QVERIFY(!m_world.mirror->isMirroring(serial));
        QVERIFY(m_world.sim->setFault(phone, QStringLiteral("control-cut"), false));
        m_world.mirror->startMirror(serial, true);
        QVERIFY(m_world.waitForState(phone, QmlDevice::Mirroring));
    }

    // A removed row takes its renderers with it: its session ends with it,
    // and nothing draws into the freed renderer afterwards.
    void removedRowEndsItsSession()
    {
        const int phone = 4;
        const QString serial = m_world.sim->serial(phone);
        m_world.mirror->startMirror(serial, true);
        QVERIFY(m_world.waitForState(phone, QmlDevice::Mirroring));
        QPointer<QObject> renderer = m_world.device(phone)->deviceRendererViewModel();
        m_world.model->removeDevice(serial);
        QVERIFY(!qsc::IDeviceManage::getInstance().getDevice(serial));
        QVERIFY(!m_world.mirror->isMirroring(serial));
        QTRY_VERIFY(!renderer);
        // Frames and the one-second rate tick would reach it now if the session lived on.
        QTest::qWait(1500);
        QVERIFY(!qsc::IDeviceManage::getInstance().getDevice(serial));
        // The phone is still there: the next scan brings the row back and it mirrors again.
        QSignalSpy scanned(m_world.scanner.get(), &DeviceManager::scanFinished);
        m_world.scanner->scanNow();
        QVERIFY(scanned.wait(15000));
        QTRY_VERIFY_WITH_TIMEOUT(m_world.device(phone), 10000);
        m_world.mirror->startMirror(serial, true);
        QVERIFY(m_world.waitForState(phone, QmlDevice::Mirroring));
    }

    void startsBeyondTheLimitWaitTheirTurn()
    {
        // Three at a time: the others show as starting and follow as places
        // free. A start that fails frees its place; one stopped while waiting
        // never starts.
        m_world.mirror->setMaxParallelStarts(3);
        for (int i = 0; i < kPhones; ++i)
            m_world.mirror->stopMirror(m_world.sim->serial(i));
        QTest::qWait(int(MirrorManager::kStartDebounceMs) + 100);
        QVERIFY(m_world.sim->setFault(0, QStringLiteral("reject-server"), true));
        const int lastStarts = m_world.serverStarts(kPhones - 1);
        for (int i = 0; i < kPhones; ++i)
            m_world.mirror->startMirror(m_world.sim->serial(i), true);
        for (int i = 0; i < kPhones; ++i)
            QCOMPARE(m_world.device(i)->deviceState(), int(QmlDevice::Starting));
        QCOMPARE(m_world.mirror->startsInFlight(), 3);
        m_world.mirror->stopMirror(m_world.sim->serial(kPhones - 1));
        QCOMPARE(m_world.device(kPhones - 1)->deviceState(), int(QmlDevice::Connected));

        int most = 0;
        auto othersMirroring = [&] {
            for (int i = 1; i < kPhones - 1; ++i) {
                if (m_world.device(i)->deviceState() != QmlDevice::Mirroring)
                    return false;
            }
            return true;
        };
        QElapsedTimer clock;
        clock.start();
        while (!othersMirroring() && clock.elapsed() < 60000) {
            most = qMax(most, m_world.mirror->startsInFlight());
            QTest::qWait(5);
        }
        QVERIFY(othersMirroring());
        QVERIFY(most <= 3);
        // The rejected start ends when the phone does not dial back in time.
        QTRY_COMPARE_WITH_TIMEOUT(m_world.mirror->startsInFlight(), 0, 15000);
        QCOMPARE(m_world.device(0)->deviceState(), int(QmlDevice::Connected));
        QCOMPARE(m_world.serverStarts(kPhones - 1), lastStarts);
        QVERIFY(m_world.sim->setFault(0, QStringLiteral("reject-server"), false));

        // Stop all ends the starts in flight and the waiting ones alike.
        m_world.mirror->stopAll();
        QTest::qWait(int(MirrorManager::kStartDebounceMs) + 100);
        m_world.mirror->setMaxParallelStarts(2);
        for (int i = 0; i < kPhones; ++i)
            m_world.mirror->startMirror(m_world.sim->serial(i), true);
        m_world.mirror->stopAll();
        QCOMPARE(m_world.mirror->startsInFlight(), 0);
        QTest::qWait(2000);
        for (int i = 0; i < kPhones; ++i)
            QCOMPARE(m_world.device(i)->deviceState(), int(QmlDevice::Connected));
        m_world.mirror->setMaxParallelStarts(MirrorManager::kMaxParallelStarts);
    }
};

QTEST_MAIN(TestMirrorManager)
#include "tst_mirrormanager.moc"

// The second streams behind device windows and the unlock pattern store,
// against simulated phones through the real adb: windows opened for many
// phones at once wait in the same start queue as grid sessions; a window
// asked for before its phone mirrors gets its stream once the grid session
// connects; each recorded tap reports its outcome; profiles stored by
// earlier versions still load.
#include "mirror/qmldevicecontroller.h"
#include "mirrorworld.h"

#include <QtTest>

namespace {
constexpr int kPhones = 3;
}

class TestSecondStreams : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;

    QString serial(int phone) const { return m_world.sim->serial(phone); }
    bool singleSession(int phone) const
    {
        return qsc::IDeviceManage::getInstance().getDevice(MirrorManager::singleKey(serial(phone)));
    }
    QmlDeviceController *controller(int phone) const
    {
        return qobject_cast<QmlDeviceController *>(m_world.device(phone)->deviceControllerViewModel());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_world.start(MirrorWorld::replayPhones(kPhones)), qPrintable(m_world.sim->errorString()));
    }
    void cleanupTestCase() { m_world.stop(); }

    // Marked before it mirrors: the second stream follows the grid session.
    void windowBeforeMirroring()
    {
        QmlDevice *d = m_world.device(0);
        QCOMPARE(d->deviceState(), int(QmlDevice::Connected));
        d->setSingleWindow(true);
        QVERIFY(!singleSession(0));
        m_world.mirror->startMirror(serial(0), true);
        QVERIFY(m_world.waitForState(0, QmlDevice::Mirroring));
        QTRY_VERIFY_WITH_TIMEOUT(m_world.mirror->isSingleStreaming(serial(0)), 20000);
        d->setSingleWindow(false);
        QTRY_VERIFY_WITH_TIMEOUT(!singleSession(0), 10000);
        QVERIFY(m_world.mirror->isMirroring(serial(0)));
    }

    // With one start at a time, three windows at once start one after the other.
    void windowsShareTheStartQueue()
    {
        for (int i = 1; i < kPhones; ++i) {
            m_world.mirror->startMirror(serial(i), true);
            QVERIFY(m_world.waitForState(i, QmlDevice::Mirroring));
        }
        QTRY_COMPARE(m_world.mirror->startsInFlight(), 0);
        m_world.mirror->setMaxParallelStarts(1);
        int most = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { most = qMax(most, m_world.mirror->startsInFlight()); });
        watch.start(1);
        for (int i = 0; i < kPhones; ++i)
            m_world.device(i)->setSingleWindow(true);
        QCOMPARE(m_world.mirror->startsInFlight(), 1);
        for (int i = 0; i < kPhones; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(m_world.mirror->isSingleStreaming(serial(i)), 30000);
        QTRY_COMPARE(m_world.mirror->startsInFlight(), 0);
        QCOMPARE(most, 1);
        // A window closed while its stream waits leaves the queue.
        for (int i = 0; i < kPhones; ++i)
            m_world.device(i)->setSingleWindow(false);
        for (int i = 0; i < kPhones; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(!singleSession(i), 10000);
        for (int i = 0; i < kPhones; ++i)
            m_world.device(i)->setSingleWindow(true);
        for (int i = 1; i < kPhones; ++i)
            m_world.device(i)->setSingleWindow(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_world.mirror->isSingleStreaming(serial(0)), 30000);
        QTRY_COMPARE(m_world.mirror->startsInFlight(), 0);
        QTest::qWait(500);
        QVERIFY(!singleSession(1) && !singleSession(2));
        m_world.device(0)->setSingleWindow(false);
        QTRY_VERIFY_WITH_TIMEOUT(!singleSession(0), 10000);
        m_world.mirror->setMaxParallelStarts(MirrorManager::kMaxParallelStarts);
        // The grid sessions went on throughout.
        for (int i = 0; i < kPhones; ++i)
            QVERIFY(m_world.mirror->isMirroring(serial(i)));
    }

    // Each recorded tap ends with its outcome; a phone without a session sends nothing.
    void recordedTapReportsOutcome()
    {
        QmlDeviceController *c = controller(0);
        QSignalSpy finished(c, &QmlDeviceController::passwordPointFinished);
        QVERIFY(c->recordPasswordPoint(QPointF(0.5, 0.5)));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);

        m_world.mirror->stopMirror(serial(1));
        QTRY_VERIFY(!qsc::IDeviceManage::getInstance().getDevice(serial(1)));
        QSignalSpy none(controller(1), &QmlDeviceController::passwordPointFinished);
        QVERIFY(!controller(1)->recordPasswordPoint(QPointF(0.5, 0.5)));
        QTest::qWait(100);
        QCOMPARE(none.size(), 0);
    }

    // Lists carry {id, name, isDefault}; a profile stored by the earlier
    // controller (points inside the list) loads unchanged; guide settings round-trip.
    void storedProfilesStillLoad()
    {
        const QVariantList stored{QVariantMap{{"id", "old-1"},
                                              {"name", "Old PIN"},
                                              {"points", QVariantList{QVariantList{0.1, 0.2}, QVariantList{0.3, 0.4}}}},
                                  QVariantMap{{"id", "old-2"}, {"name", "Other"}, {"points", QVariantList{}}}};
        QSettings().setValue(QStringLiteral("passwordProfiles/profiles"), stored);
        QSettings().setValue(QStringLiteral("passwordProfiles/defaultId"), QStringLiteral("old-1"));
        QmlDeviceController *c = controller(0);
        const QVariantList list = c->passwordProfiles();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).toMap(), (QVariantMap{{"id", "old-1"}, {"name", "Old PIN"}, {"isDefault", true}}));
        QCOMPARE(list.at(1).toMap(), (QVariantMap{{"id", "old-2"}, {"name", "Other"}, {"isDefault", false}}));
        QCOMPARE(c->passwordPoints(QStringLiteral("old-1")),
                 (QVariantList{QVariantList{0.1, 0.2}, QVariantList{0.3, 0.4}}));
        QCOMPARE(c->defaultPasswordProfileName(), QStringLiteral("Old PIN"));

        c->savePasswordKeyboardSettings(
            {{"showKeyboard", false}, {"left", 0.1}, {"top", 0.5}, {"width", 0.8}, {"height", 0.3}});
        const QVariantMap guide = c->passwordKeyboardSettings();
        QCOMPARE(guide.value("showKeyboard").toBool(), false);
        QCOMPARE(guide.value("width").toDouble(), 0.8);
        QCOMPARE(guide.value("top").toDouble(), 0.5);
    }
};

QTEST_MAIN(TestSecondStreams)
#include "tst_secondstreams.moc"

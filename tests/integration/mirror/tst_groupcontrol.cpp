// Group control against simulated phones of different sizes: a tap on the
// host lands at the mapped point of every selected, mirrored target and of no
// other phone; the random delay; buttons and text never delayed; deselection.
#include "mirror/qmldevicecontroller.h"
#include "mirrorworld.h"
#include "render/qmlvideorenderer.h"

#include <QJsonObject>
#include <QtTest>

namespace {
// Indices into the fixture's phones: Host is mirrored and controls, Small and Wide are mirrored
// and selected, Unselected is mirrored but never selected, and Unmirrored is selected but never
// mirrored, as set up in initTestCase.
enum Phone { Host = 0, Small = 1, Wide = 2, Unselected = 3, Unmirrored = 4 };

// Matches a control event that injects a touch with the given action; the tests read action 0 as
// the press and 1 as the release that tapHost sends.
bool isTouch(const QJsonObject &e, int action)
{
    return e.value(QStringLiteral("msg")).toString() == QLatin1String("inject_touch")
           && e.value(QStringLiteral("action")).toInt() == action;
}
} // namespace

class TestGroupControl : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;

    QmlDeviceController *controller(int phone) const
    {
        return qobject_cast<QmlDeviceController *>(m_world.device(phone)->deviceControllerViewModel());
    }
    // Counts touches of any action, so one tap adds two (press and release), which is why the
    // later checks expect a rise of 2.
    int touches(int phone) const
    {
        int n = 0;
        for (const QJsonObject &e : m_world.sim->events(phone, QStringLiteral("control")))
            n += e.value(QStringLiteral("msg")).toString() == QLatin1String("inject_touch");
        return n;
    }
    // Taps the host's view (360x780) at its centre.
    void tapHost()
    {
        // The press reports the left button held; the release reports no buttons held, which
        // completes the tap.
        controller(Host)->mouseEvent(QSize(360, 780), QmlDeviceController::MouseButtonPress, QPointF(180, 390),
                                     Qt::LeftButton, Qt::LeftButton, 0);
        controller(Host)->mouseEvent(QSize(360, 780), QmlDeviceController::MouseButtonRelease, QPointF(180, 390),
                                     Qt::LeftButton, Qt::NoButton, 0);
    }
    // Keeps the latest matching event; with no match the object stays empty, so its fields read as
    // 0.
    QJsonObject lastTouch(int phone, int action) const
    {
        QJsonObject found;
        for (const QJsonObject &e : m_world.sim->events(phone, QStringLiteral("control")))
            if (isTouch(e, action))
                found = e;
        return found;
    }

private slots:
    void initTestCase()
    {
        testsupport::PhoneSimFixture::Options o;
        // Each phone gets a different size, so the mapped point is checked at several scales and
        // aspect ratios.
        o.phones = 5;
        o.replay = QStringLiteral("auto");
        o.perPhone[Host].size = QSize(1080, 2340);
        o.perPhone[Small].size = QSize(720, 1600);
        o.perPhone[Wide].size = QSize(1080, 1920);
        o.perPhone[Unselected].size = QSize(720, 1280);
        o.perPhone[Unmirrored].size = QSize(720, 1280);
        QVERIFY2(m_world.start(o), qPrintable(m_world.sim->errorString()));
        // Full-size pictures, so view points map onto the phones' own pixels.
        QSettings().setValue(QStringLiteral("VarelConfig/groupWindowResolutionRatio"), 0);
        // Unmirrored is left out here, so it never mirrors.
        for (int i : {Host, Small, Wide, Unselected})
            m_world.mirror->startMirror(m_world.sim->serial(i), false);
        for (int i : {Host, Small, Wide, Unselected}) {
            QVERIFY(m_world.waitForState(i, QmlDevice::Mirroring));
            auto *r = qobject_cast<QmlVideoRenderer *>(m_world.device(i)->deviceRendererViewModel());
            // Waits for a decoded frame on each phone, so its stream size is known before any tap
            // has to be mapped.
            QTRY_VERIFY_WITH_TIMEOUT(r->frameSize().isValid(), 10000);
        }
        // Unmirrored is selected too, showing that selection alone does not make a phone a target.
        for (int i : {Small, Wide, Unmirrored})
            m_world.device(i)->setSelect(true);
        m_world.device(Host)->setHostControl(true);
        QCOMPARE(m_world.mirror->hostSerial(), m_world.sim->serial(Host));
        QStringList targets = m_world.mirror->broadcastTargets();
        QStringList expected{m_world.sim->serial(Small), m_world.sim->serial(Wide)};
        // Both lists are sorted, so the comparison does not depend on the order in which the
        // targets are listed.
        targets.sort();
        expected.sort();
        QCOMPARE(targets, expected);
    }
    void cleanupTestCase() { m_world.stop(); }

    void tapLandsAtEachTargetsMappedPoint()
    {
        tapHost();
        // The streams keep the phones' sizes, rounded down to a multiple of 8 (2340 → 2336).
        struct Expect { int phone; int x; int y; int w; int h; };
        // The host view's centre (180,390 of 360x780) maps to half of each stream's size:
        // 1080x2336 gives 540,1168, 720x1600 gives 360,800, and 1080x1920 gives 540,960.
        for (const Expect &e : {Expect{Host, 540, 1168, 1080, 2336}, Expect{Small, 360, 800, 720, 1600},
                                Expect{Wide, 540, 960, 1080, 1920}}) {
            // Waiting for the release means the press before it has already been logged.
            QVERIFY2(m_world.sim->waitForEvent(e.phone, QStringLiteral("control"),
                                               [](const QJsonObject &o) { return isTouch(o, 1); }, 10000),
                     qPrintable(QString::number(e.phone)));
            const QJsonObject down = lastTouch(e.phone, 0);
            QCOMPARE(down.value(QStringLiteral("x")).toInt(), e.x);
            QCOMPARE(down.value(QStringLiteral("y")).toInt(), e.y);
            QCOMPARE(down.value(QStringLiteral("width")).toInt(), e.w);
            QCOMPARE(down.value(QStringLiteral("height")).toInt(), e.h);
        }
        // Gives any stray touch time to arrive before the phones that must get none are counted.
        QTest::qWait(300);
        QCOMPARE(touches(Unselected), 0); // mirrored but not selected
        QCOMPARE(touches(Unmirrored), 0); // selected but not mirrored
        // The host's count is only its own press and release.
        QCOMPARE(touches(Host), 2);       // the host never gets its own input twice
    }

    // Touches wait for the random delay, buttons and text do not: a key sent
    // after a delayed tap reaches each target before the tap does.
    void buttonsAndTextReachTargetsAtOnce()
    {
        // An equal begin and end make the random delay a fixed 1500.
        QSettings().setValue(QStringLiteral("VarelConfig/delayControl"), true);
        QSettings().setValue(QStringLiteral("VarelConfig/delayControlRangeBegin"), 1500);
        QSettings().setValue(QStringLiteral("VarelConfig/delayControlRangeEnd"), 1500);
        QTest::qWait(2100); // the delay settings are re-read at most every 2 s
        const int smallBefore = touches(Small);
        const int wideBefore = touches(Wide);
        tapHost();
        // The back key and the text are sent right after the tap, while the tap is still held back
        // by its delay.
        controller(Host)->back();
        controller(Host)->postAdbTextInput(QStringLiteral("group text"));
        const auto isBack = [](const QJsonObject &e) {
            return e.value(QStringLiteral("msg")).toString() == QLatin1String("inject_keycode")
                   && e.value(QStringLiteral("keycode")).toInt() == 4;
        };
        for (int phone : {Small, Wide}) {
            QVERIFY(m_world.sim->waitForEvent(phone, QStringLiteral("control"), isBack, 5000));
            QVERIFY(m_world.sim->waitForEvent(phone, QStringLiteral("control"), [](const QJsonObject &e) {
                return e.value(QStringLiteral("text")).toString() == QLatin1String("group text");
            }, 5000));
        }
        // The delayed press and release both arrive in the end.
        QTRY_COMPARE_WITH_TIMEOUT(touches(Small), smallBefore + 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(touches(Wide), wideBefore + 2, 10000);
        for (int phone : {Small, Wide}) {
            // Stays -1 if no back key was seen, which makes the check below fail.
            double backAt = -1;
            for (const QJsonObject &e : m_world.sim->events(phone, QStringLiteral("control")))
                if (isBack(e))
                    backAt = e.value(QStringLiteral("t")).toDouble();
            // The back key must be logged before the delayed press on the same phone.
            QVERIFY2(backAt >= 0 && backAt < lastTouch(phone, 0).value(QStringLiteral("t")).toDouble(),
                     "the key waited for the touch delay");
        }
    }

    void fixedDelayPostponesEveryTarget()
    {
        QSettings().setValue(QStringLiteral("VarelConfig/delayControlRangeBegin"), 100);
        QSettings().setValue(QStringLiteral("VarelConfig/delayControlRangeEnd"), 100);
        // The wait outlasts the 2 s re-read, so the 100 delay is in force before the tap.
        QTest::qWait(2100);
        const int smallBefore = touches(Small);
        const int wideBefore = touches(Wide);
        tapHost();
        // The host's own release is never delayed, so its timestamp is the reference for the
        // targets' lag.
        QVERIFY(m_world.sim->waitForEvent(Host, QStringLiteral("control"), [](const QJsonObject &o) { return isTouch(o, 1); }, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(touches(Small), smallBefore + 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(touches(Wide), wideBefore + 2, 5000);
        const double hostDown = lastTouch(Host, 0).value(QStringLiteral("t")).toDouble();
        for (int phone : {Small, Wide}) {
            // At least the new delay, and well short of the 1.5 s one it replaced.
            const double lag = lastTouch(phone, 0).value(QStringLiteral("t")).toDouble() - hostDown;
            // With t in microseconds, 100 ms is 100000: 95000 leaves 5 ms of slack, and 1200000
            // stays below the 1500000 of the old delay.
            QVERIFY2(lag >= 95000 && lag < 1200000, qPrintable(QString::number(lag)));
            // Order kept on the target: the release follows its press.
            QVERIFY(lastTouch(phone, 1).value(QStringLiteral("t")).toDouble() >= lastTouch(phone, 0).value(QStringLiteral("t")).toDouble());
        }
        // Turns the delay off and waits for the re-read, so the later tests tap without any delay.
        QSettings().setValue(QStringLiteral("VarelConfig/delayControl"), false);
        QTest::qWait(2100);
    }

    void deselectedPhoneStopsReceiving()
    {
        // Once deselected, Wide is mirrored but not selected, the same as Unselected.
        m_world.device(Wide)->setSelect(false);
        const int wideBefore = touches(Wide);
        const int smallBefore = touches(Small);
        tapHost();
        // Small's touches show the tap has gone out; the 300 ms wait then covers a late touch to
        // Wide.
        QTRY_COMPARE_WITH_TIMEOUT(touches(Small), smallBefore + 2, 5000);
        QTest::qWait(300);
        QCOMPARE(touches(Wide), wideBefore);
    }

    void hostEndClearsHost()
    {
        // Ends the host's session, so its state falls back to Connected.
        QVERIFY(m_world.sim->setFault(Host, QStringLiteral("server-exit"), true));
        QVERIFY(m_world.waitForState(Host, QmlDevice::Connected));
        // Losing the host clears the host serial, the device's host flag and the target list
        // together.
        QCOMPARE(m_world.mirror->hostSerial(), QString());
        QVERIFY(!m_world.device(Host)->hostControl());
        QVERIFY(m_world.mirror->broadcastTargets().isEmpty());
    }
};

// The slots run in declaration order, and each one relies on the selection and delay settings left
// by the ones before it.
QTEST_MAIN(TestGroupControl)
#include "tst_groupcontrol.moc"

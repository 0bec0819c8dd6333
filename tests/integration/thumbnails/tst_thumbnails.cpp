// "Lower the quality of phones out of view" against simulated phones: the
// server starts in the phones' event logs show which stream each phone got.
#include "configtable.h"
#include "mirror/qmldevicecontroller.h"
#include "mirrorworld.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "recording/recordingmanager.h"
#include "render/qmlvideorenderer.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Each value is both a phone index for the simulator and an index into the vectors that startsNow
// returns.
enum Phone { Shown = 0, Hidden = 1, Other = 2 };
constexpr int kPhones = 3;
// A phone's dwell, its restart and a round of checks.
constexpr int kSettleMs = int(ThumbnailPolicy::kDwellMs) + MirrorManager::kRestartDelayMs + 6000;

// Reads one entry from the "options" object of a server_start event and returns it as a string
// through QVariant, so numbers and strings compare the same; a missing key gives an empty string.
QString option(const QJsonObject &start, const char *name)
{
    return start.value(QStringLiteral("options")).toObject().value(QLatin1String(name)).toVariant().toString();
}
} // namespace

// QtTest runs the private slots in the order they are declared, and each test starts from the
// state the one before left: which phones are thumbnails, which tiles are in view, and whether the
// setting is on.
class TestThumbnails : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;

    QString serial(int phone) const { return m_world.sim->serial(phone); }
    // The events are taken in their logged order, so the last one is the current session; a phone
    // with no starts gives an empty object, and lastQuality then returns "//".
    QJsonObject lastStart(int phone) const
    {
        const QList<QJsonObject> starts = m_world.sim->events(phone, QStringLiteral("server_start"));
        return starts.isEmpty() ? QJsonObject() : starts.last();
    }
    // "max_size/max_fps/video_bit_rate" of the phone's latest server start.
    QString lastQuality(int phone) const
    {
        // For example, a start with max_size 720, max_fps 15 and video_bit_rate 2000000 gives
        // "720/15/2000000", which equals gridQuality().
        const QJsonObject s = lastStart(phone);
        return option(s, "max_size") + '/' + option(s, "max_fps") + '/' + option(s, "video_bit_rate");
    }
    QmlVideoRenderer *renderer(int phone) const
    {
        // qobject_cast returns null if the view model is not a QmlVideoRenderer, so the callers
        // assume every phone uses that renderer.
        return qobject_cast<QmlVideoRenderer *>(m_world.device(phone)->deviceRendererViewModel());
    }
    // All three conditions must hold together: a new start alone could still be at the old
    // quality, and the right quality alone could belong to a session that is not mirroring yet.
    bool restartedAt(int phone, int startsBefore, const QString &quality, int timeoutMs = kSettleMs) const
    {
        return QTest::qWaitFor(
            [&] {
                // qWaitFor runs the event loop between polls, so the manager's timers and the
                // restart can go ahead while this waits.
                return m_world.serverStarts(phone) > startsBefore && lastQuality(phone) == quality &&
                       m_world.device(phone)->deviceState() == QmlDevice::Mirroring;
            },
            timeoutMs);
    }
    QString gridQuality() const { return QStringLiteral("720/15/2000000"); }
    QString thumbnailQuality() const { return QStringLiteral("320/1/800000"); }
    // A snapshot of the server start counts of all phones; comparing two snapshots as a whole
    // shows that no phone restarted in between.
    QVector<int> startsNow() const
    {
        QVector<int> starts;
        for (int i = 0; i < kPhones; ++i)
            starts << m_world.serverStarts(i);
        return starts;
    }

private slots:
    // The setting is still off, so all three phones start at the grid quality even though only
    // Shown is marked in view.
    void initTestCase()
    {
        QVERIFY2(m_world.start(MirrorWorld::replayPhones(kPhones)), qPrintable(m_world.sim->errorString()));
        // The later tests rely on this default being off until outOfViewBecomesThumbnail turns it
        // on.
        QVERIFY(!m_world.mirror->lowerQualityOutOfView());
        m_world.mirror->setTileInView(serial(Shown), true);
        for (int i = 0; i < kPhones; ++i)
            m_world.mirror->startMirror(serial(i), false);
        for (int i = 0; i < kPhones; ++i) {
            QVERIFY(m_world.waitForState(i, QmlDevice::Mirroring));
            QCOMPARE(lastQuality(i), gridQuality());
        }
    }
    void cleanupTestCase() { m_world.stop(); }

    // Off (the default): phones out of view keep the grid quality.
    void settingOffNothingRestarts()
    {
        const QVector<int> before = startsNow();
        // A whole settle period (dwell, restart delay and checks) passes, so any restart the
        // policy would make has had time to happen.
        QTest::qWait(kSettleMs);
        QCOMPARE(startsNow(), before);
        for (int i = 0; i < kPhones; ++i)
            QVERIFY(!m_world.mirror->isThumbnail(serial(i)));
    }

    void outOfViewBecomesThumbnail()
    {
        const QVector<int> before = startsNow();
        // Hidden and Other were never marked in view, so once the dwell ends both restart; Shown
        // is in view and keeps its session.
        m_world.mirror->setLowerQualityOutOfView(true);
        QVERIFY(QSettings().value(QStringLiteral("VarelConfig/lowerQualityOutOfView")).toBool());
        for (int i : {Hidden, Other}) {
            QVERIFY2(restartedAt(i, before.at(i), thumbnailQuality()), qPrintable(lastQuality(i)));
            QTRY_VERIFY(m_world.mirror->isThumbnail(serial(i)));
            QVERIFY(renderer(i)->thumbnail());
            QVERIFY(!renderer(i)->switchingQuality());
            // The console's own restart is no failure.
            QCOMPARE(m_world.device(i)->mirrorFailures(), 0);
            QCOMPARE(m_world.mirror->failuresInARow(serial(i)), 0);
            // Exactly one restart shows the phone went straight to the thumbnail stream, without a
            // failed attempt and a retry.
            QCOMPARE(m_world.mirror->restartsOf(serial(i)), 1);
        }
        QCOMPARE(m_world.serverStarts(Shown), before.at(Shown));
        QVERIFY(!renderer(Shown)->thumbnail());
    }

    // The thumbnail session has its own control channel: the host's input reaches it.
    void groupInputReachesThumbnail()
    {
        // Hidden is still a thumbnail from the test before; the back key must reach it over the
        // thumbnail session's control channel.
        QVERIFY(m_world.mirror->isThumbnail(serial(Hidden)));
        m_world.device(Hidden)->setSelect(true);
        m_world.device(Shown)->setHostControl(true);
        QCOMPARE(m_world.mirror->hostSerial(), serial(Shown));
        QVERIFY(m_world.mirror->broadcastTargets().contains(serial(Hidden)));
        auto *host = qobject_cast<QmlDeviceController *>(m_world.device(Shown)->deviceControllerViewModel());
        host->back();
        QVERIFY(m_world.sim->waitForEvent(
            Hidden, QStringLiteral("control"),
            [](const QJsonObject &e) {
                // The end-to-end session test maps the back action to keycode 4 and home to
                // keycode 3 on the phone.
                return e.value(QStringLiteral("msg")).toString() == QLatin1String("inject_keycode") &&
                       e.value(QStringLiteral("keycode")).toInt() == 4;
            },
            5000));
        // The host and the selection are undone so that later tests start with no host and no
        // selected phone.
        m_world.device(Shown)->setHostControl(false);
        m_world.mirror->setHost(QString());
        m_world.device(Hidden)->setSelect(false);
    }

    // Input sent while the phone is between its two sessions waits for the new one.
    void scrolledInReturnsToGridQuality()
    {
        const QVector<int> before = startsNow();
        m_world.device(Hidden)->setSelect(true);
        m_world.device(Shown)->setHostControl(true);
        QCOMPARE(m_world.mirror->hostSerial(), serial(Shown));
        m_world.mirror->setTileInView(serial(Hidden), true);
        // switchingQuality being true means the old session is closing and the new one is not up
        // yet; the home key is sent in exactly this gap.
        QVERIFY(QTest::qWaitFor([&] { return renderer(Hidden)->switchingQuality(); }, kSettleMs));
        auto *host = qobject_cast<QmlDeviceController *>(m_world.device(Shown)->deviceControllerViewModel());
        host->home();
        // The timeout is a full settle period because the key can only arrive once the new session
        // is up.
        QVERIFY(m_world.sim->waitForEvent(
            Hidden, QStringLiteral("control"),
            [](const QJsonObject &e) {
                return e.value(QStringLiteral("msg")).toString() == QLatin1String("inject_keycode") &&
                       e.value(QStringLiteral("keycode")).toInt() == 3;
            },
            kSettleMs));
        m_world.device(Shown)->setHostControl(false);
        m_world.mirror->setHost(QString());
        m_world.device(Hidden)->setSelect(false);
        QVERIFY2(restartedAt(Hidden, before.at(Hidden), gridQuality()), qPrintable(lastQuality(Hidden)));
        QTRY_VERIFY(!m_world.mirror->isThumbnail(serial(Hidden)));
        QVERIFY(!renderer(Hidden)->thumbnail());
        // Exactly one start means the scroll in caused a single restart, with nothing extra for
        // the input that was waiting.
        QCOMPARE(m_world.serverStarts(Hidden), before.at(Hidden) + 1);
        QCOMPARE(m_world.serverStarts(Other), before.at(Other));
        QCOMPARE(m_world.serverStarts(Shown), before.at(Shown));
    }

    // Scrolled past: in view for a moment, out again before the dwell ends.
    void passingThroughTheViewLeavesItAlone()
    {
        const QVector<int> before = startsNow();
        m_world.mirror->setTileInView(serial(Other), true);
        // Half the dwell: the tile leaves the view before the dwell can finish, so Other stays a
        // thumbnail and no phone restarts.
        QTest::qWait(int(ThumbnailPolicy::kDwellMs) / 2);
        m_world.mirror->setTileInView(serial(Other), false);
        QTest::qWait(kSettleMs);
        QCOMPARE(startsNow(), before);
        QVERIFY(m_world.mirror->isThumbnail(serial(Other)));
    }

    // The host is never a thumbnail, wherever its tile is.
    void hostOutOfViewKeepsGridQuality()
    {
        const QVector<int> before = startsNow();
        m_world.device(Shown)->setHostControl(true);
        QCOMPARE(m_world.mirror->hostSerial(), serial(Shown));
        // Shown is now out of view while it is the host; the wait covers the dwell, but the host
        // must not restart.
        m_world.mirror->setTileInView(serial(Shown), false);
        QTest::qWait(kSettleMs);
        QCOMPARE(m_world.serverStarts(Shown), before.at(Shown));
        QVERIFY(!m_world.mirror->isThumbnail(serial(Shown)));
        m_world.device(Shown)->setHostControl(false);
        m_world.mirror->setHost(QString());
        // Shown goes back into view so later tests find it as they did at the start.
        m_world.mirror->setTileInView(serial(Shown), true);
    }

    // A thumbnail phone made the host streams at the grid quality, and its
    // restart to get there keeps it the host; released, it goes back.
    void thumbnailMadeHostStaysHost()
    {
        QVERIFY(m_world.mirror->isThumbnail(serial(Other)));
        int before = m_world.serverStarts(Other);
        m_world.device(Other)->setHostControl(true);
        QCOMPARE(m_world.mirror->hostSerial(), serial(Other));
        QVERIFY2(restartedAt(Other, before, gridQuality()), qPrintable(lastQuality(Other)));
        // This is checked after the restart because the restart must not release the host role.
        QTRY_COMPARE(m_world.mirror->hostSerial(), serial(Other));
        QVERIFY(m_world.device(Other)->hostControl());
        QCOMPARE(m_world.mirror->failuresInARow(serial(Other)), 0);

        before = m_world.serverStarts(Other);
        m_world.device(Other)->setHostControl(false);
        QVERIFY2(restartedAt(Other, before, thumbnailQuality()), qPrintable(lastQuality(Other)));
        QTRY_VERIFY(m_world.mirror->isThumbnail(serial(Other)));
    }

    // A recorded phone is in use: a thumbnail that starts recording comes back
    // at the grid quality (the recording going on in its next file), and goes
    // back to a thumbnail once the recording stops.
    void recordedThumbnailReturnsToGridQuality()
    {
        QVERIFY(m_world.mirror->isThumbnail(serial(Other)));
        QTemporaryDir folder;
        // Recordings go to a temporary folder; the path is cleared at the end so later tests do
        // not write there.
        config::write(config::Key::RecordPath, folder.path());
        operations::Operations operations(m_world.model.get());
        recording::RecordingManager recordings(&operations, m_world.mirror.get());
        int before = m_world.serverStarts(Other);
        // start returns a job; the test waits for it to end before checking that the phone is
        // recording.
        operations::Job *started = recordings.start({serial(Other)});
        QVERIFY(QTest::qWaitFor([started] { return started->ended(); }, 15000));
        QVERIFY(recordings.isRecording(serial(Other)));
        QVERIFY2(restartedAt(Other, before, gridQuality()), qPrintable(lastQuality(Other)));
        QTRY_VERIFY(!m_world.mirror->isThumbnail(serial(Other)));
        QTRY_VERIFY_WITH_TIMEOUT(recordings.files(serial(Other)).size() == 2 && !recordings.isWaiting(serial(Other)),
                                 10000);

        before = m_world.serverStarts(Other);
        operations::Job *stopped = recordings.stop({serial(Other)});
        QVERIFY(QTest::qWaitFor([stopped] { return stopped->ended(); }, 15000));
        QVERIFY2(restartedAt(Other, before, thumbnailQuality()), qPrintable(lastQuality(Other)));
        QTRY_VERIFY(m_world.mirror->isThumbnail(serial(Other)));
        config::write(config::Key::RecordPath, QString());
    }

    // Switched off, the thumbnails come back at the grid quality without waiting.
    void settingSwitchedOffRestoresGridQuality()
    {
        const QVector<int> before = startsNow();
        // The timeout leaves out the dwell (restart delay plus checks only), so the restart must
        // start as soon as the setting goes off.
        m_world.mirror->setLowerQualityOutOfView(false);
        QVERIFY2(restartedAt(Other, before.at(Other), gridQuality(), MirrorManager::kRestartDelayMs + 6000),
                 qPrintable(lastQuality(Other)));
        QVERIFY(!m_world.mirror->isThumbnail(serial(Other)));
        // Shown was never a thumbnail and Hidden is already at the grid quality, so neither of
        // them restarts.
        QCOMPARE(m_world.serverStarts(Shown), before.at(Shown));
        QCOMPARE(m_world.serverStarts(Hidden), before.at(Hidden));
        QCOMPARE(m_world.mirror->failuresInARow(serial(Other)), 0);
    }
};

// QTEST_MAIN builds the application object that QSettings in outOfViewBecomesThumbnail and the
// event loop in the waits depend on.
QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"

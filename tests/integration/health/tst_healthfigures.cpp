// Each phone's health figures against the packets the simulated phones logged
// as sent: frames and bytes over a measured interval, the session's restarts,
// its control channel.
#include "mirrorworld.h"
#include "render/qmlvideorenderer.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QtTest>

namespace {
constexpr int kPhones = 2;
constexpr int kIntervalMs = 5000;

struct Sent
{
    int packets = 0;
    qint64 bytes = 0;
    qint64 largest = 0;
};
} // namespace

class TestHealthFigures : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;

    QString serial(int phone) const { return m_world.sim->serial(phone); }
    Sent sent(int phone) const
    {
        Sent s;
        for (const QJsonObject &e : m_world.sim->events(phone, QStringLiteral("video_packet"))) {
            const qint64 bytes = e.value(QStringLiteral("bytes")).toVariant().toLongLong();
            ++s.packets;
            s.bytes += bytes;
            s.largest = qMax(s.largest, bytes);
        }
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_world.start(MirrorWorld::replayPhones(kPhones)), qPrintable(m_world.sim->errorString()));
        // Measured by hand only, so each interval is the test's own.
        m_world.mirror->setHealthIntervalMs(0);
        for (int i = 0; i < kPhones; ++i)
            m_world.mirror->startMirror(serial(i), false);
        for (int i = 0; i < kPhones; ++i)
            QVERIFY(m_world.waitForState(i, QmlDevice::Mirroring));
        // Past the first pictures of the sessions.
        QTest::qWait(1500);
    }
    void cleanupTestCase() { m_world.stop(); }

    void figuresMatchWhatThePhonesSent()
    {
        m_world.mirror->measureHealth();
        QVector<Sent> before;
        for (int i = 0; i < kPhones; ++i)
            before << sent(i);
        QElapsedTimer interval;
        interval.start();
        QTest::qWait(kIntervalMs);
        m_world.mirror->measureHealth();
        const double seconds = double(interval.elapsed()) / 1000.0;
        for (int i = 0; i < kPhones; ++i) {
            const Sent after = sent(i);
            const int packets = after.packets - before.at(i).packets;
            const qint64 bytes = after.bytes - before.at(i).bytes;
            QVERIFY2(packets > 10, qPrintable(QString::number(packets)));
            const StreamHealth h = m_world.mirror->healthOf(serial(i));
            QVERIFY(h.valid);
            // Packets on their way at either end of the interval: a few either way.
            const double frames = h.receivedFps * seconds;
            QVERIFY2(qAbs(frames - packets) <= 3,
                     qPrintable(QStringLiteral("%1 frames, %2 packets").arg(frames).arg(packets)));
            const double received = double(h.bitRate) * seconds / 8.0;
            QVERIFY2(qAbs(received - double(bytes)) <= 3.0 * double(after.largest) + 0.02 * double(bytes),
                     qPrintable(QStringLiteral("%1 bytes received, %2 sent").arg(received).arg(bytes)));
            // Every frame taken was put on the surface of its rendering tile.
            QVERIFY2(h.shownFps <= h.receivedFps + 0.5, qPrintable(QString::number(h.shownFps)));
            QVERIFY(h.shownFps > 0);
            QVERIFY(h.latencyP50Ms >= 0);
            QVERIFY(h.latencyP95Ms >= h.latencyP50Ms);
            QVERIFY(h.controlUp);
            QCOMPARE(h.restarts, 0);
            QVERIFY(!h.thumbnail);
            // The tile reads the same figures.
            auto *renderer = qobject_cast<QmlVideoRenderer *>(m_world.device(i)->deviceRendererViewModel());
            QCOMPARE(renderer->health().value(QStringLiteral("receivedFps")).toDouble(), h.receivedFps);
            QCOMPARE(renderer->health().value(QStringLiteral("controlUp")).toBool(), true);
        }
    }

    // An off-screen tile presents nothing: its frames are received, none shown.
    void offScreenTileShowsNothing()
    {
        auto *renderer = qobject_cast<QmlVideoRenderer *>(m_world.device(0)->deviceRendererViewModel());
        renderer->setRenderingEnabled(false);
        m_world.mirror->measureHealth();
        QTest::qWait(2000);
        m_world.mirror->measureHealth();
        const StreamHealth h = m_world.mirror->healthOf(serial(0));
        renderer->setRenderingEnabled(true);
        QVERIFY(h.receivedFps > 1);
        QCOMPARE(h.shownFps, 0.0);
    }

    // A restart is counted, and the figures start again with the new session.
    void restartsAreCounted()
    {
        const int starts = m_world.serverStarts(1);
        m_world.mirror->restartMirrorsForDevices({serial(1)});
        QTRY_VERIFY_WITH_TIMEOUT(m_world.serverStarts(1) > starts, 15000);
        QVERIFY(m_world.waitForState(1, QmlDevice::Mirroring));
        QVERIFY(!m_world.mirror->healthOf(serial(1)).valid);
        QTest::qWait(1000);
        m_world.mirror->measureHealth();
        const StreamHealth h = m_world.mirror->healthOf(serial(1));
        QVERIFY(h.valid);
        QCOMPARE(h.restarts, 1);
        QCOMPARE(m_world.mirror->restartsOf(serial(0)), 0);
        QVERIFY(h.controlUp);
    }

    // Not mirroring: no figures, in the manager or on the tile.
    void stoppedPhoneHasNoFigures()
    {
        m_world.mirror->stopMirror(serial(1));
        m_world.mirror->measureHealth();
        QVERIFY(!m_world.mirror->healthOf(serial(1)).valid);
        auto *renderer = qobject_cast<QmlVideoRenderer *>(m_world.device(1)->deviceRendererViewModel());
        QVERIFY(renderer->health().isEmpty());
    }
};

QTEST_MAIN(TestHealthFigures)
#include "tst_healthfigures.moc"

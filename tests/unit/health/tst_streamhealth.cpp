// Stream health from two looks at a session's totals: rates over the
// interval, latency percentiles, and which phones count as falling behind.
#include "mirror/streamhealth.h"

#include <QtTest>

// The metatype declaration lets StreamTotals be used as a QTest column type.
Q_DECLARE_METATYPE(qsc::StreamTotals)

namespace {
// Builds cumulative totals: taken is derived as decoded minus skipped, which needs skipped <=
// decoded or the unsigned value wraps, and latencies given in ms are stored in µs (times 1000).
qsc::StreamTotals totals(quint64 bytes, quint64 decoded, quint64 skipped, const QVector<qint32> &latenciesMs = {},
                         bool controlUp = true)
{
    qsc::StreamTotals t;
    t.bytes = bytes;
    t.decoded = decoded;
    t.taken = decoded - skipped;
    t.skipped = skipped;
    t.controlUp = controlUp;
    for (qint32 ms : latenciesMs)
        t.latenciesUs << ms * 1000;
    return t;
}
} // namespace

class TestStreamHealth : public QObject
{
    Q_OBJECT

private slots:
    void percentiles_data()
    {
        QTest::addColumn<QVector<qint32>>("samplesUs");
        QTest::addColumn<double>("p");
        QTest::addColumn<int>("ms");
        // percentileMs takes µs samples and returns whole ms, or -1 when there are no samples.
        QTest::newRow("none") << QVector<qint32>{} << 0.5 << -1;
        QTest::newRow("one sample is every percentile") << QVector<qint32>{12000} << 0.95 << 12;
        QTest::newRow("median of an odd count, unsorted") << QVector<qint32>{30000, 10000, 20000} << 0.5 << 20;
        // Twenty samples from 20000 down to 1000 µs, given unsorted: p95 picks the 19th smallest,
        // 19000 µs, which is 19 ms.
        QTest::newRow("p95 of 20 is the 19th") << [] {
            QVector<qint32> v;
            for (int i = 20; i >= 1; --i)
                v << i * 1000;
            return v;
        }() << 0.95 << 19;
        QTest::newRow("max") << QVector<qint32>{5000, 900000, 7000} << 1.0 << 900;
        // At p 1.0 the largest sample, 1500 µs, is rounded to the nearest ms, giving 2 rather than
        // 1.
        QTest::newRow("rounded to the nearest ms") << QVector<qint32>{1499, 1500} << 1.0 << 2;
    }
    void percentiles()
    {
        QFETCH(QVector<qint32>, samplesUs);
        QFETCH(double, p);
        QFETCH(int, ms);
        QCOMPARE(StreamHealth::percentileMs(samplesUs, p), ms);
    }

    void measure_data()
    {
        QTest::addColumn<qsc::StreamTotals>("before");
        QTest::addColumn<qsc::StreamTotals>("now");
        QTest::addColumn<quint64>("shownBefore");
        QTest::addColumn<quint64>("shownNow");
        QTest::addColumn<qint64>("intervalMs");
        QTest::addColumn<double>("receivedFps");
        QTest::addColumn<double>("shownFps");
        QTest::addColumn<qint64>("bitRate");
        QTest::addColumn<int>("latencyP95Ms");
        QTest::addColumn<bool>("behind");
        QTest::addColumn<bool>("problem");
        // Traced: 30 frames in 2000 ms is 15 fps; 500000 bytes * 8 / 2 s is 2000000 bit/s; every
        // latency is 20 ms, so p95 is 20.
        QTest::newRow("steady 15 fps at 2 Mbit/s")
            << totals(0, 0, 0) << totals(500000, 30, 0, QVector<qint32>(30, 20)) << quint64(0) << quint64(30)
            << qint64(2000) << 15.0 << 15.0 << qint64(2000000) << 20 << false << false;
        // Between the two looks: 30 decoded over 2 s is 15 fps; shown goes from 97 to 121, 24
        // frames, so 12 fps; 1000 bytes gives 4000 bit/s; 6 skipped frames mark it as behind.
        QTest::newRow("frames skipped: behind")
            << totals(1000, 100, 3) << totals(2000, 130, 9, {20, 30}) << quint64(97) << quint64(121) << qint64(2000)
            << 15.0 << 12.0 << qint64(4000) << 30 << true << true;
        // One skipped frame in 30 is expected to stay below the behind threshold; 29 shown over 2
        // s is 14.5 fps.
        QTest::newRow("a frame skipped now and then: not behind")
            << totals(0, 0, 0) << totals(0, 30, 1, QVector<qint32>(29, 20)) << quint64(0) << quint64(29) << qint64(2000)
            << 15.0 << 14.5 << qint64(0) << 20 << false << false;
        // No skips, but a p95 latency of 400 ms alone marks the phone as behind.
        QTest::newRow("late pictures: behind")
            << totals(0, 0, 0) << totals(0, 10, 0, QVector<qint32>(10, 400)) << quint64(0) << quint64(10)
            << qint64(1000) << 10.0 << 10.0 << qint64(0) << 400 << true << true;
        // The shown counter does not move, so shownFps is 0, which must not count as behind while
        // frames still arrive.
        QTest::newRow("off screen: received, none shown, not behind")
            << totals(0, 0, 0) << totals(0, 15, 0, QVector<qint32>(15, 5)) << quint64(40) << quint64(40) << qint64(1000)
            << 15.0 << 0.0 << qint64(0) << 5 << false << false;
        // controlUp false makes problem() true without behind().
        QTest::newRow("control channel down: a problem, not behind")
            << totals(0, 0, 0) << totals(0, 15, 0, {5}, false) << quint64(0) << quint64(15) << qint64(1000) << 15.0
            << 15.0 << qint64(0) << 5 << false << true;
        // When the totals fall below the earlier ones, the earlier look is ignored and the new
        // totals are counted from zero: 100000 bytes * 8 over 1 s is 800000; no latencies gives
        // -1.
        QTest::newRow("totals of a new session start again")
            << totals(900000, 500, 4) << totals(100000, 10, 0) << quint64(0) << quint64(10) << qint64(1000) << 10.0
            << 10.0 << qint64(800000) << -1 << false << false;
    }
    void measure()
    {
        QFETCH(qsc::StreamTotals, before);
        QFETCH(qsc::StreamTotals, now);
        QFETCH(quint64, shownBefore);
        QFETCH(quint64, shownNow);
        QFETCH(qint64, intervalMs);
        const StreamHealth h = StreamHealth::measure(before, now, shownBefore, shownNow, intervalMs);
        QVERIFY(h.valid);
        QTEST(h.receivedFps, "receivedFps");
        QTEST(h.shownFps, "shownFps");
        QTEST(h.bitRate, "bitRate");
        QTEST(h.latencyP95Ms, "latencyP95Ms");
        QTEST(h.behind(), "behind");
        QTEST(h.problem(), "problem");
        // skipped carries the cumulative count from the newer totals, not the count for the
        // interval (9, not 6, in the second row).
        QCOMPARE(h.skipped, now.skipped);
        QCOMPARE(h.toMap().value(QStringLiteral("behind")).toBool(), h.behind());
    }

    // No interval, no figures: a phone measured twice at once is not behind,
    // and shows nothing rather than a division by zero.
    void emptyInterval()
    {
        // An interval of 0 ms gives an invalid result, which has no behind, no problem and an
        // empty map.
        const StreamHealth h = StreamHealth::measure(totals(0, 0, 0), totals(10, 10, 10), 0, 0, 0);
        QVERIFY(!h.valid);
        QVERIFY(!h.behind());
        QVERIFY(!h.problem());
        QVERIFY(h.toMap().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestStreamHealth)
#include "tst_streamhealth.moc"

// The in-view / out-of-view decision: each row plays a phone's history (what
// its tile did, and when) and checks whether its stream is due to change.
#include "mirror/thumbnailpolicy.h"

#include <QtTest>

// Registers the Quality enum as a metatype so it can be a QTest column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(ThumbnailPolicy::Quality)

namespace {
// Every step and every check uses this single phone. The policy keeps its history per phone, so
// one id is enough for a whole row.
const QString kPhone = QStringLiteral("phone-1");
// The dwell, in ms. Rows check at D - 1 and at D to pin its edge: after "0:out", the phone is not
// due at D - 1 but is due at D, so being due needs at least D ms since the last change.
constexpr qint64 D = ThumbnailPolicy::kDwellMs;

// "ms:what" steps; what is in, out, host, window (both out of view), on, off
// (the setting), or grid/thumb (the phone's restart at that quality connected).
void play(ThumbnailPolicy &policy, const QString &steps)
{
    // Steps are separated by spaces; empty pieces are skipped, so extra spaces do no harm.
    for (const QString &step : steps.split(' ', Qt::SkipEmptyParts)) {
        const qint64 at = step.section(':', 0, 0).toLongLong();
        // section(':', 1) takes everything after the first colon, so the time is only the number
        // in front of it.
        const QString what = step.section(':', 1);
        ThumbnailPolicy::Facts f;
        // Switching the setting goes to setEnabled with its time and touches no facts, so it skips
        // update.
        if (what == QLatin1String("on") || what == QLatin1String("off")) {
            policy.setEnabled(what == QLatin1String("on"), at);
            continue;
        }
        // Reports that the phone's restart at that quality has connected. No time is passed, so
        // this step does not move the dwell.
        if (what == QLatin1String("grid") || what == QLatin1String("thumb")) {
            policy.noteRunning(kPhone, what == QLatin1String("grid") ? ThumbnailPolicy::GridQuality
                                                                     : ThumbnailPolicy::Thumbnail);
            continue;
        }
        // Each step builds fresh Facts, not a change to the last ones. "out" leaves all three
        // false, and "host" clears inView.
        f.inView = what == QLatin1String("in");
        f.host = what == QLatin1String("host");
        f.windowOpen = what == QLatin1String("window");
        // An unknown word records a failure and leaves play; the steps after it are not played.
        QVERIFY2(f.inView || f.host || f.windowOpen || what == QLatin1String("out"), qPrintable(step));
        policy.update(kPhone, f, at);
    }
}
} // namespace

class TestThumbnailPolicy : public QObject
{
    Q_OBJECT

private slots:
    void decision_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<qint64>("checkAt");
        QTest::addColumn<ThumbnailPolicy::Quality>("wanted");
        QTest::addColumn<bool>("due");
        using Q = ThumbnailPolicy;
        QTest::newRow("in view stays at grid quality") << "0:on 0:in" << 10 * D << Q::GridQuality << false;
        QTest::newRow("out of view, before the dwell") << "0:on 0:out" << D - 1 << Q::Thumbnail << false;
        QTest::newRow("out of view, after the dwell") << "0:on 0:out" << D << Q::Thumbnail << true;
        QTest::newRow("out of view, but the host") << "0:on 0:host" << 10 * D << Q::GridQuality << false;
        QTest::newRow("out of view, its window open") << "0:on 0:window" << 10 * D << Q::GridQuality << false;
        QTest::newRow("setting off") << "0:off 0:out" << 10 * D << Q::GridQuality << false;
        // The last change is at 3200, so the dwell counts from there: 3200 + D - 1 is still too
        // early.
        QTest::newRow("flapping at the edge: each change waits anew")
            << "0:on 0:out 1000:in 1500:out 2500:in 3200:out" << 3200 + D - 1 << Q::Thumbnail << false;
        QTest::newRow("flapping at the edge, then settled out")
            << "0:on 0:out 1000:in 1500:out 2500:in 3200:out" << 3200 + D << Q::Thumbnail << true;
        // Repeating the same facts at 1000 and 2000 keeps the dwell counting from 0, so the phone
        // is due at D.
        QTest::newRow("same facts again do not restart the dwell")
            << "0:on 0:out 1000:out 2000:out" << D << Q::Thumbnail << true;
        QTest::newRow("thumbnail running, out of view: nothing to do")
            << "0:on 0:out 3000:thumb 4000:out" << 10 * D << Q::Thumbnail << false;
        QTest::newRow("thumbnail scrolled back in, before the dwell")
            << "0:on 0:out 3000:thumb 5000:in" << 5000 + D - 1 << Q::GridQuality << false;
        QTest::newRow("thumbnail scrolled back in, after the dwell")
            << "0:on 0:out 3000:thumb 5000:in" << 5000 + D << Q::GridQuality << true;
        QTest::newRow("thumbnail becomes the host")
            << "0:on 0:out 3000:thumb 5000:host" << 5000 + D << Q::GridQuality << true;
        // The wanted quality is back to the grid quality, which is what is running, so nothing is
        // due.
        QTest::newRow("moved back before its restart ran: left alone")
            << "0:on 0:out 1000:in" << 10 * D << Q::GridQuality << false;
        // Switching the setting off makes the restart due at once, at 9000, with no dwell.
        QTest::newRow("setting switched off: thumbnails back at once")
            << "0:on 0:out 3000:thumb 9000:off" << qint64(9000) << Q::GridQuality << true;
        QTest::newRow("setting switched off, back already at grid quality")
            << "0:on 0:out 3000:thumb 9000:off 9500:grid" << qint64(20000) << Q::GridQuality << false;
        // The dwell counts from the moment the setting went on (5000), not from when the phone
        // went out of view (0).
        QTest::newRow("setting switched on: the phones out of view wait the dwell")
            << "0:off 0:out 5000:on" << 5000 + D - 1 << Q::Thumbnail << false;
        QTest::newRow("setting switched on, after the dwell")
            << "0:off 0:out 5000:on" << 5000 + D << Q::Thumbnail << true;
    }
    void decision()
    {
        QFETCH(QString, steps);
        QFETCH(qint64, checkAt);
        QFETCH(ThumbnailPolicy::Quality, wanted);
        QFETCH(bool, due);
        ThumbnailPolicy policy;
        play(policy, steps);
        QCOMPARE(policy.wanted(kPhone), wanted);
        QCOMPARE(policy.isDue(kPhone, checkAt), due);
        // due() lists every due phone. With one phone the list is either that phone or empty, and
        // it must agree with isDue.
        QCOMPARE(policy.due(checkAt), due ? QStringList{kPhone} : QStringList());
    }

    // A phone that went away takes its history with it: it comes back at the
    // grid quality, with nothing due.
    void forgottenPhone()
    {
        ThumbnailPolicy policy;
        play(policy, QStringLiteral("0:on 0:out 3000:thumb"));
        // After forget, running falls back to the grid quality and the earlier out-of-view history
        // no longer makes anything due.
        policy.forget(kPhone);
        QCOMPARE(policy.running(kPhone), ThumbnailPolicy::GridQuality);
        QVERIFY(policy.due(10 * D).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestThumbnailPolicy)
#include "tst_thumbnailpolicy.moc"

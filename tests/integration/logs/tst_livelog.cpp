// The live log of a simulated phone that writes 5 000 lines a second, read
// through the real adb while another phone mirrors: every line the phone
// wrote arrives once and in order, the saved file holds exactly the rows
// shown, the ring bound holds, rows come in batches, and the mirrored
// phone's pictures keep reaching its renderer. A phone that drops off adb is
// reported lost, and its log goes on where it stopped when it returns.
#include "logs/logviewmodel.h"
#include "mirrorworld.h"
#include "render/qmlvideorenderer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using logs::LogViewModel;

namespace {

constexpr int kLogging = 0;
constexpr int kMirrored = 1;
constexpr int kRate = 5000;
constexpr int kRunMs = 3000;

// "load N" of a generated line; -1 for any other line.
qint64 loadNumber(const QString &text)
{
    const int at = text.indexOf(QLatin1String(": load "));
    if (at < 0)
        return -1;
    const int from = at + 7;
    const int end = text.indexOf(QLatin1Char(' '), from);
    return text.mid(from, end - from).toLongLong();
}

// The generated lines' numbers must run on without a gap or a repeat.
QString gapIn(const QStringList &texts, qint64 *first, qint64 *last)
{
    *first = *last = -1;
    for (const QString &t : texts) {
        const qint64 n = loadNumber(t);
        if (n < 0)
            continue;
        if (*last >= 0 && n != *last + 1)
            return QStringLiteral("after %1 came %2").arg(*last).arg(n);
        if (*first < 0)
            *first = n;
        *last = n;
    }
    return QString();
}

} // namespace

class TestLiveLog : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;

    QmlVideoRenderer *renderer(int phone) const
    {
        return qobject_cast<QmlVideoRenderer *>(m_world.device(phone)->deviceRendererViewModel());
    }
    // The number of the phone's latest generated line, from its own buffer.
    qint64 phoneLast(int phone) const
    {
        const auto dump = m_world.sim->adb({"-s", m_world.sim->serial(phone), "logcat", "-d", "-t", "5"});
        qint64 last = -1;
        for (const QString &line : dump.outText().split(QLatin1Char('\n')))
            last = qMax(last, loadNumber(line.trimmed()));
        return last;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_world.start(MirrorWorld::replayPhones(2)), qPrintable(m_world.sim->errorString()));
        m_world.mirror->setTileInView(m_world.sim->serial(kMirrored), true);
        m_world.mirror->startMirror(m_world.sim->serial(kMirrored), false);
        QVERIFY(m_world.waitForState(kMirrored, QmlDevice::Mirroring));
    }
    void cleanupTestCase() { m_world.stop(); }

    void heavyLogNothingLost()
    {
        QTemporaryDir dir;
        LogViewModel log;
        log.setSerial(m_world.sim->serial(kLogging));
        // The whole run fits: every line must be there.
        log.setCapacity(kRate * kRunMs / 1000 * 4);
        QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
        log.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.state(), int(LogViewModel::Live), 15000);

        const quint64 framesBefore = renderer(kMirrored)->framesShown();
        QVERIFY(m_world.sim->setFault(kLogging, QStringLiteral("log-rate"), true, QString::number(kRate)));
        QTest::qWait(kRunMs);
        QVERIFY(m_world.sim->setFault(kLogging, QStringLiteral("log-rate"), false));
        const quint64 framesDuring = renderer(kMirrored)->framesShown() - framesBefore;
        const qint64 written = phoneLast(kLogging);
        QVERIFY2(written > kRate, qPrintable(QString::number(written)));
        QTRY_VERIFY_WITH_TIMEOUT(!log.shownTexts().isEmpty() && loadNumber(log.shownTexts().constLast()) == written,
                                 20000);

        qint64 first = -1, last = -1;
        const QStringList shown = log.shownTexts();
        QCOMPARE(gapIn(shown, &first, &last), QString());
        QCOMPARE(first, 0);
        QCOMPARE(last, written);
        QCOMPARE(log.droppedCount(), 0);
        // Batches, not a signal a line.
        QVERIFY2(inserted.count() * 20 < shown.size(),
                 qPrintable(QStringLiteral("%1 insertions for %2 rows").arg(inserted.count()).arg(shown.size())));
        // The mirrored phone's pictures went on reaching its renderer.
        QVERIFY2(framesDuring > 10, qPrintable(QString::number(framesDuring)));

        // Saved while shown, filtered or not: the file is the rows.
        QSignalSpy saved(&log, &LogViewModel::saved);
        const QString path = dir.filePath(QStringLiteral("all.txt"));
        log.save(path);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
        QVERIFY2(saved.first().at(0).toBool(), qPrintable(saved.first().at(1).toString()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList fileLines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(fileLines.size(), shown.size());
        QVERIFY(fileLines == shown);
        log.stop();
        QCOMPARE(log.state(), int(LogViewModel::Stopped));
    }

    // A bound below the run: the newest lines are kept, in order, and no more.
    void boundHeldUnderLoad()
    {
        LogViewModel log;
        log.setSerial(m_world.sim->serial(kLogging));
        const int capacity = 4000;
        log.setCapacity(capacity);
        log.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.state(), int(LogViewModel::Live), 15000);
        int most = 0;
        QVERIFY(m_world.sim->setFault(kLogging, QStringLiteral("log-rate"), true, QString::number(kRate)));
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(kRunMs / 20);
            most = qMax(most, log.keptCount());
        }
        QVERIFY(m_world.sim->setFault(kLogging, QStringLiteral("log-rate"), false));
        const qint64 written = phoneLast(kLogging);
        QTRY_VERIFY_WITH_TIMEOUT(loadNumber(log.shownTexts().constLast()) == written, 20000);
        QVERIFY2(most <= capacity, qPrintable(QString::number(most)));
        QCOMPARE(log.keptCount(), capacity);
        QVERIFY(log.droppedCount() > 0);
        QCOMPARE(log.droppedCount() + log.keptCount(), log.receivedCount());
        qint64 first = -1, last = -1;
        QCOMPARE(gapIn(log.shownTexts(), &first, &last), QString());
        QCOMPARE(last, written);
    }

    // Dropped off adb: reported lost; back again: the lines written meanwhile
    // come, none of those shown before comes twice.
    void phoneDropsAndReturns()
    {
        LogViewModel log;
        log.setSerial(m_world.sim->serial(kLogging));
        log.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.state(), int(LogViewModel::Live), 15000);
        QVERIFY(m_world.sim->setFault(kLogging, QStringLiteral("log-rate"), true, QStringLiteral("200")));
        QTRY_VERIFY_WITH_TIMEOUT(log.shownCount() > 100, 10000);

        QVERIFY(m_world.sim->setFault(kLogging, QStringLiteral("drop-adb"), true));
        QTRY_COMPARE_WITH_TIMEOUT(log.state(), int(LogViewModel::Lost), 20000);
        const int shownWhenLost = log.shownCount();
        QTest::qWait(500); // the phone goes on writing while away
        QVERIFY(m_world.sim->setFault(kLogging, QStringLiteral("drop-adb"), false));
        QTRY_COMPARE_WITH_TIMEOUT(log.state(), int(LogViewModel::Live), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(log.shownCount() > shownWhenLost + 100, 15000);
        QVERIFY(m_world.sim->setFault(kLogging, QStringLiteral("log-rate"), false));
        const qint64 written = phoneLast(kLogging);
        QTRY_VERIFY_WITH_TIMEOUT(loadNumber(log.shownTexts().constLast()) == written, 20000);
        qint64 first = -1, last = -1;
        QCOMPARE(gapIn(log.shownTexts(), &first, &last), QString());
        QCOMPARE(last, written);
    }
};

QTEST_MAIN(TestLiveLog)
#include "tst_livelog.moc"

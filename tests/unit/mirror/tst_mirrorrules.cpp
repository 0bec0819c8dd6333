// The mirror manager's rules that need no phone: tunnel ports (grid and
// stand-alone sessions never share one, a port in use is skipped, a range with
// nothing free gives none) and the back-off of failing automatic starts.
#include "mirror/mirrormanager.h"
#include "mirror/tunnelports.h"

#include <QTcpServer>
#include <QtTest>

class TestMirrorRules : public QObject
{
    Q_OBJECT

private slots:
    void rangesDoNotOverlap()
    {
        QVERIFY(TunnelPorts::kFirstGridPort <= TunnelPorts::kLastGridPort);
        // The grid range must lie wholly below the stand-alone range; this strict order is what
        // keeps the two kinds of session from ever sharing a port.
        QVERIFY(TunnelPorts::kLastGridPort < TunnelPorts::kFirstSinglePort);
        QVERIFY(TunnelPorts::kFirstSinglePort <= TunnelPorts::kLastPort);
    }

    void nextFreePort_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QList<int>>("busy");
        QTest::addColumn<QList<int>>("expected"); // ports handed out by three calls in a row
        // The range is 100..103 in every row.
        QTest::newRow("in order") << 100 << QList<int>{} << QList<int>{100, 101, 102};
        // Starting at 102 gives 102 and 103, then wraps to the range's first port, 100.
        QTest::newRow("wraps at the end") << 102 << QList<int>{} << QList<int>{102, 103, 100};
        QTest::newRow("busy ports skipped") << 100 << QList<int>{101, 102} << QList<int>{100, 103, 100};
        // From 103, with 103 and 100 busy, the first call skips both across the wrap and returns
        // 101; the next gives 102, and the third skips 103 and 100 again and returns 101.
        QTest::newRow("skip across the wrap") << 103 << QList<int>{103, 100} << QList<int>{101, 102, 101};
        QTest::newRow("counter outside the range starts at its first") << 7 << QList<int>{} << QList<int>{100, 101, 102};
        // With every port busy, each call returns 0, which stands for no port at all.
        QTest::newRow("all busy: none") << 101 << QList<int>{100, 101, 102, 103} << QList<int>{0, 0, 0};
    }

    void nextFreePort()
    {
        QFETCH(int, counter);
        QFETCH(QList<int>, busy);
        QFETCH(QList<int>, expected);
        // The counter is passed by reference and advanced by each call, so the three calls in a
        // row continue from one another.
        quint16 c = quint16(counter);
        QList<int> got;
        for (int i = 0; i < expected.size(); ++i)
            got << TunnelPorts::nextFreePort(c, 100, 103, [&](quint16 p) { return !busy.contains(p); });
        QCOMPARE(got, expected);
    }

    void backoffDelay_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<qint64>("delayMs");
        QTest::newRow("none") << 0 << qint64(0);
        QTest::newRow("one failure: no wait") << 1 << qint64(0);
        QTest::newRow("second") << 2 << MirrorManager::kBackoffFirstMs;
        // The rows imply the rule: no wait up to one failure, then kBackoffFirstMs doubling with
        // each further failure until kBackoffMaxMs.
        QTest::newRow("third doubles") << 3 << 2 * MirrorManager::kBackoffFirstMs;
        QTest::newRow("capped") << 12 << MirrorManager::kBackoffMaxMs;
        // Doubling 100000 times would overflow any integer, so the cap must be applied before the
        // delay can grow that far.
        QTest::newRow("huge count stays capped") << 100000 << MirrorManager::kBackoffMaxMs;
    }

    void backoffDelay()
    {
        QFETCH(int, failures);
        QFETCH(qint64, delayMs);
        QCOMPARE(MirrorManager::backoffDelayMs(failures), delayMs);
    }

    void portInUseOnThisMachineIsNotFree()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost));
        // The listener holds a port chosen by the system on localhost; isPortFree must see it as
        // taken while held and free again once closed, so the check looks at the machine each
        // time.
        QVERIFY(!TunnelPorts::isPortFree(holder.serverPort()));
        const quint16 port = holder.serverPort();
        holder.close();
        QVERIFY(TunnelPorts::isPortFree(port));
    }
};

QTEST_GUILESS_MAIN(TestMirrorRules)
#include "tst_mirrorrules.moc"

// How a batch on many phones is counted from the command queue's results:
// the deciding result of each phone, earlier batches of the same tag ahead in
// the queue, other tags in between, and phones that never report.
#include "devicelist/batchreport.h"
#include "services/adbcommandbridge.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
struct Result
{
    QString tag;
    QString serial;
    QString output;
    bool success;
};
} // namespace
Q_DECLARE_METATYPE(QList<Result>)

class TestBatchReport : public QObject
{
    Q_OBJECT

private slots:
    void counts_data()
    {
        QTest::addColumn<int>("resultsPerPhone");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QList<Result>>("results");
        QTest::addColumn<bool>("queueRunsDry");
        QTest::addColumn<QStringList>("succeeded");
        QTest::addColumn<QStringList>("failed");

        QTest::newRow("all succeed") << 1 << QString() << QList<Result>{{"t", "A", "", true}, {"t", "B", "", true}}
                                     << false << QStringList{"A", "B"} << QStringList{};
        QTest::newRow("one fails") << 1 << QString() << QList<Result>{{"t", "A", "", true}, {"t", "B", "gone", false}}
                                   << false << QStringList{"A"} << QStringList{"B"};
        QTest::newRow("other tags ignored")
            << 1 << QString() << QList<Result>{{"x", "A", "", false}, {"t", "A", "", true}, {"t", "B", "", true}}
            << false << QStringList{"A", "B"} << QStringList{};
        QTest::newRow("first result of a phone decides")
            << 2 << QString()
            << QList<Result>{{"t", "A", "", false}, {"t", "B", "", true}, {"t", "A", "", true}, {"t", "B", "", false}}
            << false << QStringList{"B"} << QStringList{"A"};
        QTest::newRow("output must hold the mark")
            << 1 << QStringLiteral("Success")
            << QList<Result>{{"t", "A", "Success", true}, {"t", "B", "Failure [INSTALL_FAILED]", true}} << false
            << QStringList{"A"} << QStringList{"B"};
        QTest::newRow("cancelled phones failed")
            << 1 << QString() << QList<Result>{{"t", "A", "", true}} << true << QStringList{"A"} << QStringList{"B"};
        QTest::newRow("nothing came") << 1 << QString() << QList<Result>{} << true << QStringList{}
                                      << QStringList{"A", "B"};
    }
    void counts()
    {
        QFETCH(int, resultsPerPhone);
        QFETCH(QString, mark);
        QFETCH(QList<Result>, results);
        QFETCH(bool, queueRunsDry);
        QFETCH(QStringList, succeeded);
        QFETCH(QStringList, failed);
        AdbCommandBridge commands;
        auto *report = new BatchReport(&commands, QStringLiteral("t"), {"A", "B"}, resultsPerPhone, mark, &commands);
        QPointer<BatchReport> alive(report);
        QSignalSpy done(report, &BatchReport::finished);
        for (const Result &r : results)
            emit commands.commandResult(r.tag, r.serial, r.output, r.success);
        if (queueRunsDry)
            emit commands.commandBatchFinished(QStringLiteral("t"));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toStringList(), succeeded);
        QCOMPARE(done.first().at(1).toStringList(), failed);
        QTRY_VERIFY(alive.isNull()); // it goes by itself
    }

    // Two batches of one tag queued back to back: the second lets the first's results pass.
    void laterBatchWaitsItsTurn()
    {
        AdbCommandBridge commands;
        auto *first = new BatchReport(&commands, QStringLiteral("t"), {"A"}, 1, QString(), &commands);
        auto *second = new BatchReport(&commands, QStringLiteral("t"), {"A"}, 1, QString(), &commands);
        QSignalSpy firstDone(first, &BatchReport::finished);
        QSignalSpy secondDone(second, &BatchReport::finished);
        emit commands.commandResult(QStringLiteral("t"), QStringLiteral("A"), QString(), false);
        QCOMPARE(firstDone.count(), 1);
        QCOMPARE(firstDone.first().at(1).toStringList(), QStringList{"A"});
        QCOMPARE(secondDone.count(), 0);
        emit commands.commandResult(QStringLiteral("t"), QStringLiteral("A"), QString(), true);
        QCOMPARE(secondDone.count(), 1);
        QCOMPARE(secondDone.first().at(0).toStringList(), QStringList{"A"});
        // A third batch of the tag starts with nothing ahead of it.
        auto *third = new BatchReport(&commands, QStringLiteral("t"), {"B"}, 1, QString(), &commands);
        QSignalSpy thirdDone(third, &BatchReport::finished);
        emit commands.commandResult(QStringLiteral("t"), QStringLiteral("B"), QString(), true);
        QCOMPARE(thirdDone.count(), 1);
    }

    // Pushes report through the push signals, apart from the tag's commands.
    void pushesCount()
    {
        AdbCommandBridge commands;
        auto *report =
            new BatchReport(&commands, QStringLiteral("p"), {"A", "B"}, 1, QString(), &commands, BatchReport::Pushes);
        QSignalSpy done(report, &BatchReport::finished);
        // The same tag's commands are another count.
        emit commands.commandResult(QStringLiteral("p"), QStringLiteral("A"), QString(), true);
        emit commands.pushResult(QStringLiteral("p"), QStringLiteral("B"), 0, 1, QStringLiteral("no space"), false);
        emit commands.pushFinished(QStringLiteral("p"));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toStringList(), QStringList{});
        QCOMPARE(done.first().at(1).toStringList(), (QStringList{"B", "A"}));
    }
};

QTEST_MAIN(TestBatchReport)
#include "tst_batchreport.moc"

// How a job on many phones is counted from its results, on real jobs through
// the scripted adb: the deciding result of each phone, another job's results
// (also of the same tag) in between, and phones that never report.
#include "devicelist/batchreport.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "operations/pushinstall.h"
#include "services/adbcommandbridge.h"

#include <QSignalSpy>
#include <QtTest>

using operations::Job;
using operations::Unit;

namespace {
struct Result
{
    QString tag;
    QString serial;
    QString output;
    bool success;
};

// The scripted adb's answer to a unit: the output on success, else a failure.
QVector<Unit> unitsOf(const QList<Result> &results)
{
    QVector<Unit> units;
    for (const Result &r : results) {
        const QStringList args = r.success ? QStringList{QStringLiteral("echo"), r.output} : QStringList{"fail"};
        units << operations::commandUnits({r.serial}, args);
    }
    return units;
}
} // namespace
Q_DECLARE_METATYPE(QList<Result>)

class TestBatchReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("FAKE_ADB_MODE", "commands"); }
    void init()
    {
        qputenv("FAKE_ADB_MODE", "commands");
        qunsetenv("FAKE_ADB_FAIL");
    }

    // queueRunsDry: the job ends (cancelled) with phones that have not reported.
    void counts_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QList<Result>>("results");
        QTest::addColumn<bool>("queueRunsDry");
        QTest::addColumn<QStringList>("succeeded");
        QTest::addColumn<QStringList>("failed");

        QTest::newRow("all succeed") << QString() << QList<Result>{{"t", "A", "", true}, {"t", "B", "", true}} << false
                                     << QStringList{"A", "B"} << QStringList{};
        QTest::newRow("one fails") << QString() << QList<Result>{{"t", "A", "", true}, {"t", "B", "gone", false}}
                                   << false << QStringList{"A"} << QStringList{"B"};
        QTest::newRow("another job's results ignored")
            << QString() << QList<Result>{{"x", "A", "", false}, {"t", "A", "", true}, {"t", "B", "", true}} << false
            << QStringList{"A", "B"} << QStringList{};
        QTest::newRow("first result of a phone decides")
            << QString()
            << QList<Result>{{"t", "A", "", false}, {"t", "B", "", true}, {"t", "A", "", true}, {"t", "B", "", false}}
            << false << QStringList{"B"} << QStringList{"A"};
        QTest::newRow("output must hold the mark")
            << QStringLiteral("Success")
            << QList<Result>{{"t", "A", "Success", true}, {"t", "B", "Failure [INSTALL_FAILED]", true}} << false
            << QStringList{"A"} << QStringList{"B"};
        QTest::newRow("cancelled phones failed")
            << QString() << QList<Result>{{"t", "A", "", true}} << true << QStringList{"A"} << QStringList{"B"};
        QTest::newRow("nothing came") << QString() << QList<Result>{} << true << QStringList{} << QStringList{"A", "B"};
    }
    void counts()
    {
        QFETCH(QString, mark);
        QFETCH(QList<Result>, results);
        QFETCH(bool, queueRunsDry);
        QFETCH(QStringList, succeeded);
        QFETCH(QStringList, failed);
        AdbCommandBridge commands;
        QList<Result> other;
        QList<Result> own;
        for (const Result &r : results)
            (r.tag == QLatin1String("t") ? own : other) << r;
        // Phones of the job that never answer: they wait until the job is cancelled.
        QVector<Unit> units = unitsOf(own);
        for (const QString &serial : {QStringLiteral("A"), QStringLiteral("B")}) {
            const bool answers =
                std::any_of(own.cbegin(), own.cend(), [&](const Result &r) { return r.serial == serial; });
            if (!answers)
                units << operations::commandUnits({serial}, {"sleep", "30"});
        }
        // The other tag's job runs first, in the same lane, between nothing and this one.
        Job *otherJob = commands.startJob(QStringLiteral("other"), QStringLiteral("x"), unitsOf(other));
        Job *job = commands.createJob(QStringLiteral("counted"), QStringLiteral("t"), units);
        auto *report = new BatchReport(job, mark, BatchReport::Commands, &commands);
        QPointer<BatchReport> alive(report);
        QSignalSpy done(report, &BatchReport::finished);
        int steps = 0;
        connect(job, &Job::stepFinished, this, [&steps] { ++steps; });
        job->start();
        if (queueRunsDry) {
            QTRY_COMPARE_WITH_TIMEOUT(steps, int(own.size()), 10000);
            QCOMPARE(done.count(), 0);
            job->cancel();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        }
        QVERIFY(otherJob->ended());
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toStringList(), succeeded);
        QCOMPARE(done.first().at(1).toStringList(), failed);
        QTRY_VERIFY(alive.isNull()); // it goes by itself
    }

    // Jobs of one tag queued back to back: each report counts its own job only.
    void laterBatchWaitsItsTurn()
    {
        AdbCommandBridge commands;
        Job *firstJob = commands.createJob(QStringLiteral("counted"), QStringLiteral("t"),
                                           operations::commandUnits({"A"}, {"fail"}));
        // The second answers a second after it starts, well after the first has been counted.
        Job *secondJob = commands.createJob(QStringLiteral("counted"), QStringLiteral("t"),
                                            operations::commandUnits({"A"}, {"sleep", "1"}));
        auto *first = new BatchReport(firstJob, QString(), BatchReport::Commands, &commands);
        auto *second = new BatchReport(secondJob, QString(), BatchReport::Commands, &commands);
        QSignalSpy firstDone(first, &BatchReport::finished);
        QSignalSpy secondDone(second, &BatchReport::finished);
        firstJob->start();
        secondJob->start();
        QVERIFY(firstDone.wait(10000));
        QCOMPARE(firstDone.count(), 1);
        QCOMPARE(firstDone.first().at(1).toStringList(), QStringList{"A"});
        QCOMPARE(secondDone.count(), 0);
        QVERIFY(secondDone.wait(10000));
        QCOMPARE(secondDone.count(), 1);
        QCOMPARE(secondDone.first().at(0).toStringList(), QStringList{"A"});
        // A third job of the tag starts with nothing ahead of it.
        Job *thirdJob = commands.createJob(QStringLiteral("counted"), QStringLiteral("t"),
                                           operations::commandUnits({"B"}, {"echo", "ok"}));
        auto *third = new BatchReport(thirdJob, QString(), BatchReport::Commands, &commands);
        QSignalSpy thirdDone(third, &BatchReport::finished);
        thirdJob->start();
        QTRY_COMPARE_WITH_TIMEOUT(thirdDone.count(), 1, 10000);
        QCOMPARE(thirdDone.first().at(0).toStringList(), QStringList{"B"});
    }

    // Pushes count apart from the job's commands.
    void pushesCount()
    {
        // The scripted adb refuses every push with adb's own kind of error.
        qputenv("FAKE_ADB_MODE", "steps");
        qputenv("FAKE_ADB_FAIL", "push");
        AdbCommandBridge commands;
        operations::PushPlan plan;
        plan.files = QStringList{QStringLiteral("/tmp/photo.jpg")};
        plan.folder = QStringLiteral("/sdcard/Pictures/");
        // The same job's command on A is another count.
        Job *job =
            commands.createJob(QStringLiteral("counted"), QStringLiteral("p"),
                               operations::commandUnits({"A"}, {"shell", "true"}) + operations::pushUnits({"B"}, plan));
        auto *report = new BatchReport(job, QString(), BatchReport::Pushes, &commands);
        QSignalSpy done(report, &BatchReport::finished);
        QList<bool> steps;
        connect(job, &Job::stepFinished, this,
                [&steps](int, const operations::Step &, const QString &, bool success) { steps << success; });
        job->start();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QCOMPARE(steps, (QList<bool>{true, false})); // the command worked, the push was refused
        QCOMPARE(done.first().at(0).toStringList(), QStringList{});
        QCOMPARE(done.first().at(1).toStringList(), (QStringList{"B", "A"}));
    }

    // A report whose job goes before it ends says nothing and goes too.
    void jobGoneBeforeItsEnd()
    {
        auto *job = new Job(QStringLiteral("1"), QStringLiteral("counted"), QStringLiteral("t"),
                            operations::commandUnits({"A"}, {"echo"}), nullptr, QString(), nullptr);
        auto *report = new BatchReport(job);
        QPointer<BatchReport> alive(report);
        QSignalSpy done(report, &BatchReport::finished);
        delete job;
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(done.count(), 0);
    }
};

QTEST_MAIN(TestBatchReport)
#include "tst_batchreport.moc"

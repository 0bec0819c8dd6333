// Jobs of the operations core against a scripted adb beside this test: each
// phone's outcome for each way a step can end, a job with no phones, and a
// cancelled job whose killed command must not be credited to the next job.
#include "fakeadblog.h"
#include "batch/batchresultmodel.h"
#include "operations/job.h"
#include "operations/lane.h"
#include "operations/operations.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using operations::Accept;
using operations::Job;
using operations::Step;
using operations::Unit;

namespace {

Step command(const QString &line, Accept accept = Accept::ExitZero)
{
    Step step;
    step.args = line.split(QLatin1Char(' '));
    step.accept = accept;
    return step;
}

// "A: echo x | fail" → phone A runs "echo x", then "fail".
QVector<Unit> unitsOf(const QStringList &plan, Accept accept)
{
    QVector<Unit> units;
    for (const QString &phone : plan) {
        Unit unit;
        unit.serial = phone.section(QLatin1Char(':'), 0, 0).trimmed();
        for (const QString &line : phone.section(QLatin1Char(':'), 1).split(QLatin1Char('|')))
            unit.steps << command(line.trimmed(), accept);
        units << unit;
    }
    return units;
}

} // namespace

class TestJobs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_log;

    QStringList calls() const { return testsupport::fakeAdbCalls(m_log); }
    static QStringList rows(const Job *job)
    {
        // "serial state message|output" for every phone, in target order.
        const BatchResultModel *m = job->resultModel();
        QStringList out;
        for (const QString &serial : m->serials()) {
            out << QStringLiteral("%1 %2 %3|%4")
                       .arg(serial)
                       .arg(m->stateOf(serial))
                       .arg(m->messageOf(serial), m->outputOf(serial));
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        m_log = m_dir.filePath(QStringLiteral("adb.log"));
        qputenv("FAKE_ADB_LOG", m_log.toUtf8());
    }
    void init() { QFile::remove(m_log); }

    // Each phone's row after its steps ended in each way they can, with the
    // commands adb was asked for; phones run side by side.
    void outcomes_data()
    {
        QTest::addColumn<QStringList>("plan");
        QTest::addColumn<int>("accept");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("commands");
        const int zero = int(Accept::ExitZero);
        const int success = int(Accept::SaysSuccess);
        QTest::newRow("every phone answers")
            << QStringList{"A: echo hi", "B: echo hi"} << zero << QStringList{"A 3 |A hi", "B 3 |B hi"}
            << QStringList{"-s A echo hi", "-s B echo hi"};
        QTest::newRow("one refuses in its own words")
            << QStringList{"A: echo hi", "B: fail"} << zero << QStringList{"A 3 |A hi", "B 4 out\nbad thing|"}
            << QStringList{"-s A echo hi", "-s B fail"};
        QTest::newRow("a failed step skips the rest of its phone")
            << QStringList{"A: fail | echo after", "B: echo one | echo two"} << zero
            << QStringList{"A 4 out\nbad thing|", "B 3 |B two"}
            << QStringList{"-s A fail", "-s B echo one", "-s B echo two"};
        QTest::newRow("a crash is a failure with what it printed")
            << QStringList{"A: crash"} << zero << QStringList{"A 4 before crash|"} << QStringList{"-s A crash"};
        // Status 0 is not enough where only "Success" counts.
        QTest::newRow("status 0 without the word") << QStringList{"A: echo Failure [X]", "B: echo Success"} << success
                                                   << QStringList{"A 4 A Failure [X]|", "B 3 |B Success"}
                                                   << QStringList{"-s A echo Failure [X]", "-s B echo Success"};
        QTest::newRow("no phones") << QStringList() << zero << QStringList() << QStringList();
    }
    void outcomes()
    {
        QFETCH(QStringList, plan);
        QFETCH(int, accept);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, commands);
        operations::Operations core;
        Job *job = core.create(QStringLiteral("test"), unitsOf(plan, Accept(accept)), core.parallelLane());
        QSignalSpy finished(job, &Job::finished);
        QSignalSpy phones(job, &Job::phoneFinished);
        job->start();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(job->state(), int(Job::Finished));
        QCOMPARE(job->progress(), 1.0);
        QCOMPARE(rows(job), expected);
        QCOMPARE(phones.count(), plan.size());
        QStringList ran = calls();
        ran.sort();
        commands.sort();
        QCOMPARE(ran, commands);
        QCOMPARE(core.job(job->id()), job);
    }

    // A cancelled job's phones say so, and what its killed command reports
    // later reaches neither it nor the next job of the same lane, which
    // starts only once the killed child has gone.
    void cancelledJobsLateAnswerGoesNowhere()
    {
        operations::Operations core;
        operations::Lane *lane = core.serialLane(QStringLiteral("test"));
        Job *first =
            core.create(QStringLiteral("test"), unitsOf({"A: sleep 20", "B: echo never"}, Accept::ExitZero), lane);
        QSignalSpy firstPhones(first, &Job::phoneFinished);
        QSignalSpy firstSteps(first, &Job::stepFinished);
        first->start();
        QTRY_VERIFY_WITH_TIMEOUT(calls().contains(QStringLiteral("-s A sleep 20")), 10000);
        first->cancel();
        QCOMPARE(first->state(), int(Job::Cancelled));
        QCOMPARE(rows(first), QStringList({"A 5 |", "B 5 |"}));

        Job *next = core.create(QStringLiteral("test"), unitsOf({"A: echo next"}, Accept::ExitZero), lane);
        QSignalSpy nextFinished(next, &Job::finished);
        next->start();
        QTRY_COMPARE_WITH_TIMEOUT(nextFinished.count(), 1, 10000);
        QCOMPARE(rows(next), QStringList{"A 3 |A next"});
        QTest::qWait(200);
        QCOMPARE(firstPhones.count(), 0);
        QCOMPARE(firstSteps.count(), 0);
        QCOMPARE(calls(), QStringList({"-s A sleep 20", "-s A echo next"}));
        QCOMPARE(lane->busy(), 0);
        // Cancelling an ended job changes nothing.
        next->cancel();
        QCOMPARE(next->state(), int(Job::Finished));
    }

    // A serial lane runs one step at a time, in the order asked for across
    // jobs; a phone's next step queues behind what was asked before it.
    void serialLaneOrder()
    {
        operations::Operations core;
        operations::Lane *lane = core.serialLane(QStringLiteral("test"));
        Job *one =
            core.create(QStringLiteral("test"), unitsOf({"A: echo 1 | echo 3", "B: echo 2"}, Accept::ExitZero), lane);
        Job *two = core.create(QStringLiteral("test"), unitsOf({"C: echo after"}, Accept::ExitZero), lane);
        QSignalSpy done(two, &Job::finished);
        one->start();
        two->start();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(one->ended(), 10000);
        QCOMPARE(calls(), QStringList({"-s A echo 1", "-s B echo 2", "-s C echo after", "-s A echo 3"}));
    }
};

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"

// Jobs on three simulated phones through the real adb: a cancelled job
// leaves nothing behind that a next job on the same phones could take for its
// own; a phone that drops off adb midway fails alone, in adb's words, and the
// others report their own answers. (A phone that drops while its own `adb
// shell` runs is not among them: adb then ends with status 0 and no output.)
#include "appidentity.h"
#include "batch/batchresultmodel.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "phonesimfixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using operations::Job;
using operations::Step;
using operations::Unit;
using testsupport::PhoneSimFixture;

namespace {

constexpr int kPhones = 3;

QVector<Unit> shellOnEach(const QStringList &serials, const QString &command)
{
    QVector<Unit> units;
    for (const QString &serial : serials) {
        Step step;
        step.args = QStringList{QStringLiteral("shell"), command};
        units << Unit{serial, {step}};
    }
    return units;
}

} // namespace

class TestJobPhones : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;

private slots:
    void initTestCase()
    {
        appidentity::apply();
        PhoneSimFixture::Options o;
        o.phones = kPhones;
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        m_sim->useAdbEnvironmentHere();
    }
    void cleanupTestCase() { m_sim.reset(); }

    void cancelledJobLeavesNothingBehind()
    {
        operations::Operations core;
        Job *slow =
            core.create(QStringLiteral("shell"), shellOnEach(m_sim->serials(), QStringLiteral("sleep 3; echo late")),
                        core.parallelLane());
        QSignalSpy slowPhones(slow, &Job::phoneFinished);
        slow->start();
        for (int i = 0; i < kPhones; ++i)
            QVERIFY(m_sim->waitForEvent(
                i, QStringLiteral("shell"),
                [](const QJsonObject &e) {
                    return e.value(QStringLiteral("command")).toString().contains(QLatin1String("late"));
                },
                10000));
        slow->cancel();
        QCOMPARE(slow->state(), int(Job::Cancelled));
        QCOMPARE(slow->resultModel()->serialsIn(BatchResultModel::Cancelled), m_sim->serials());

        Job *next = core.create(QStringLiteral("shell"), shellOnEach(m_sim->serials(), QStringLiteral("echo mine")),
                                core.parallelLane());
        QSignalSpy finished(next, &Job::finished);
        next->start();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        for (const QString &serial : m_sim->serials())
            QCOMPARE(next->resultModel()->outputOf(serial), QStringLiteral("mine"));
        QTest::qWait(3500);
        QCOMPARE(slowPhones.count(), 0);
        QCOMPARE(slow->resultModel()->serialsIn(BatchResultModel::Cancelled), m_sim->serials());
    }
    // In a serial lane: the last phone drops off adb while the first one's
    // command runs; its turn comes and fails in adb's words, alone.
    void phoneLeavingMidJobFailsAlone()
    {
        operations::Operations core;
        Job *job =
            core.create(QStringLiteral("shell"), shellOnEach(m_sim->serials(), QStringLiteral("sleep 1; echo done")),
                        core.serialLane(QStringLiteral("test")));
        QSignalSpy finished(job, &Job::finished);
        job->start();
        QVERIFY(m_sim->waitForEvent(
            0, QStringLiteral("shell"),
            [](const QJsonObject &e) {
                return e.value(QStringLiteral("command")).toString().contains(QLatin1String("done"));
            },
            10000));
        QVERIFY(m_sim->setFault(2, QStringLiteral("drop-adb"), true));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(job->state(), int(Job::Finished));
        QCOMPARE(job->progress(), 1.0);
        const BatchResultModel *rows = job->resultModel();
        QCOMPARE(rows->serialsIn(BatchResultModel::Failed), QStringList{m_sim->serial(2)});
        QVERIFY2(rows->messageOf(m_sim->serial(2)).contains(QLatin1String("error")),
                 qPrintable(rows->messageOf(m_sim->serial(2))));
        for (int i : {0, 1}) {
            QCOMPARE(rows->stateOf(m_sim->serial(i)), int(BatchResultModel::Succeeded));
            QCOMPARE(rows->outputOf(m_sim->serial(i)), QStringLiteral("done"));
        }
        QVERIFY(m_sim->setFault(2, QStringLiteral("drop-adb"), false));
    }
};

QTEST_GUILESS_MAIN(TestJobPhones)
#include "tst_jobphones.moc"

// Jobs of the operations core against a scripted adb beside this test: each
// phone's outcome for each way a step can end, a job with no phones, and a
// cancelled job whose killed command must not be credited to the next job.
// A lane of phones against an adb whose commands end only when the test lets
// them: which commands run at once, round by round.
#include "adbprocessimpl.h"
#include "batch/batchresultmodel.h"
#include "configtable.h"
#include "fakeadblog.h"
#include "operations/job.h"
#include "operations/lane.h"
#include "operations/operations.h"
#include "settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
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

// An adb for the lane rounds: "[-s SERIAL] hold NAME" notes NAME as started,
// waits until the test creates go.NAME, notes it as ended and ends.
const char kHoldingAdb[] = R"(#!/bin/sh
[ "$1" = "-s" ] && shift 2
[ "$1" = hold ] || exit 2
echo "$2" >> "$HOLD_DIR/started"
while [ ! -e "$HOLD_DIR/go.$2" ]; do sleep 0.02; done
echo "$2" >> "$HOLD_DIR/ended"
echo "$2"
)";

QStringList linesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Points the jobs made while it lives at the holding adb.
class HoldingAdb
{
public:
    HoldingAdb()
    {
        const QString adb = m_dir.filePath(QStringLiteral("adb"));
        QFile f(adb);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(kHoldingAdb);
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        qsc::AdbProcessImpl::setAdbPathOverride(adb);
        qputenv("HOLD_DIR", m_dir.path().toUtf8());
    }
    ~HoldingAdb()
    {
        qunsetenv("HOLD_DIR");
        qsc::AdbProcessImpl::setAdbPathOverride(QString());
    }
    void let(const QString &name) const
    {
        QFile f(m_dir.filePath(QStringLiteral("go.") + name));
        f.open(QIODevice::WriteOnly);
    }
    QStringList started() const { return linesOf(m_dir.filePath(QStringLiteral("started"))); }
    QStringList ended() const { return linesOf(m_dir.filePath(QStringLiteral("ended"))); }

private:
    QTemporaryDir m_dir;
};

Step holding(const QString &name)
{
    Step step;
    step.args = QStringList{QStringLiteral("hold"), name};
    return step;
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

    // A lane of phones, round by round. `units`: "JOB PHONE NAME[+NAME…]"
    // (phone "-": a command aimed at no phone; +: the unit's next step).
    // `rounds`: "ACTION => what runs then", ACTION "go NAME" (that command
    // ends), "cancel JOB" or "start" (the jobs start, in job order).
    void phonesAtOnce_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QStringList>("rounds");
        QTest::newRow("one at a time keeps one order over the phones")
            << 1 << QStringList{"1 A a1", "1 B b1", "1 A a2"}
            << QStringList{"start => a1", "go a1 => b1", "go b1 => a2", "go a2 => "};
        QTest::newRow("two phones at once, each in its own order")
            << 2 << QStringList{"1 A a1", "1 A a2", "1 B b1", "1 C c1"}
            << QStringList{"start => a1 b1", "go b1 => a1 c1", "go a1 => a2 c1", "go c1 => a2", "go a2 => "};
        QTest::newRow("the limit holds however many phones wait")
            << 3 << QStringList{"1 A a1", "1 B b1", "1 C c1", "1 D d1", "1 E e1"}
            << QStringList{"start => a1 b1 c1", "go b1 => a1 c1 d1", "go a1 => c1 d1 e1",
                           "go c1 => d1 e1",    "go e1 => d1",       "go d1 => "};
        QTest::newRow("a later job waits for the phone's earlier one")
            << 4 << QStringList{"1 A a1", "2 A a2", "2 B b1"}
            << QStringList{"start => a1 b1", "go b1 => a1", "go a1 => a2", "go a2 => "};
        // A push and its install: the install asks after what was asked before it.
        QTest::newRow("a unit's next step queues behind the phone's others")
            << 2 << QStringList{"1 A push1+install1", "1 B b1", "1 A push2"}
            << QStringList{"start => b1 push1", "go push1 => b1 push2", "go push2 => b1 install1", "go install1 => b1",
                           "go b1 => "};
        QTest::newRow("a command aimed at no phone runs alone in its place")
            << 4 << QStringList{"1 A a1", "1 B b1", "2 - connect", "3 C c1", "3 A a2"}
            << QStringList{"start => a1 b1",      "go a1 => b1", "go b1 => connect",
                           "go connect => a2 c1", "go a2 => c1", "go c1 => "};
        QTest::newRow("cancel in the middle: what waits never runs, the next job's phones go on")
            << 2 << QStringList{"1 A a1", "1 B b1", "1 C c1", "1 D d1", "2 C c2", "2 E e1"}
            << QStringList{"start => a1 b1", "cancel 1 => c2 e1", "go c2 => e1", "go e1 => "};
    }
    void phonesAtOnce()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, units);
        QFETCH(QStringList, rounds);
        const HoldingAdb adb;
        operations::Operations core;
        core.setPhonesAtOnce(limit);
        operations::Lane *lane = core.serialLane(QStringLiteral("test"));
        QMap<int, QVector<Unit>> plans;
        for (const QString &line : units) {
            const QStringList words = line.split(QLatin1Char(' '));
            Unit unit;
            unit.serial = words.at(1) == QLatin1String("-") ? QString() : words.at(1);
            for (const QString &name : words.at(2).split(QLatin1Char('+')))
                unit.steps << holding(name);
            plans[words.at(0).toInt()] << unit;
        }
        QMap<int, Job *> jobs;
        for (auto it = plans.cbegin(); it != plans.cend(); ++it)
            jobs[it.key()] = core.create(QStringLiteral("test"), it.value(), lane);
        QSet<QString> killed;
        for (const QString &round : rounds) {
            const QString action = round.section(QStringLiteral(" => "), 0, 0);
            QStringList expected = round.section(QStringLiteral(" => "), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            expected.sort();
            if (action == QLatin1String("start")) {
                for (Job *job : jobs)
                    job->start();
            } else if (action.startsWith(QLatin1String("go "))) {
                adb.let(action.mid(3));
            } else if (action.startsWith(QLatin1String("cancel "))) {
                Job *job = jobs.value(action.mid(7).toInt());
                const QStringList before = adb.started();
                const QStringList ended = adb.ended();
                job->cancel();
                QCOMPARE(job->state(), int(Job::Cancelled));
                for (const QString &name : before) {
                    if (!ended.contains(name))
                        killed << name;
                }
            }
            // What runs is what the holding adb started and has not ended
            // (a killed one never ends); the lane's count says nothing more
            // is on its way.
            auto running = [&] {
                QStringList now;
                const QStringList ended = adb.ended();
                for (const QString &name : adb.started()) {
                    if (!ended.contains(name) && !killed.contains(name))
                        now << name;
                }
                now.sort();
                return now;
            };
            QTRY_COMPARE_WITH_TIMEOUT(running(), expected, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(lane->busy(), expected.size(), 10000);
            QCOMPARE(running(), expected);
        }
        for (Job *job : jobs)
            QTRY_VERIFY_WITH_TIMEOUT(job->ended(), 10000);
        QCOMPARE(lane->waiting(), 0);
        // Every command started once.
        const QStringList started = adb.started();
        QCOMPARE(QSet<QString>(started.cbegin(), started.cend()).size(), started.size());
    }

    // The stored setting as the lanes read it: held to 1 … 64, 1 when absent
    // or unreadable; a caller's own figure wins over it.
    void phonesAtOnceSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QVariant() << 0 << 1;
        QTest::newRow("eight") << QVariant(8) << 0 << 8;
        QTest::newRow("zero") << QVariant(0) << 0 << 1;
        QTest::newRow("negative") << QVariant(-5) << 0 << 1;
        QTest::newRow("too many") << QVariant(500) << 0 << 64;
        QTest::newRow("not a number") << QVariant(QStringLiteral("lots")) << 0 << 1;
        QTest::newRow("the caller's own") << QVariant(8) << 3 << 3;
        QTest::newRow("the caller's own, held") << QVariant(8) << 100 << 64;
    }
    void phonesAtOnceSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, own);
        QFETCH(int, expected);
        QSettings *store = varelSettings();
        if (stored.isValid())
            config::write(config::Key::PhonesAtOnce, stored);
        else
            store->remove(config::path(config::Key::PhonesAtOnce));
        operations::Operations core;
        core.setPhonesAtOnce(own);
        QCOMPARE(core.phonesAtOnce(), expected);
        QCOMPARE(core.serialLane(QStringLiteral("test"))->capacity(), expected);
        store->remove(config::path(config::Key::PhonesAtOnce));
    }
};

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"

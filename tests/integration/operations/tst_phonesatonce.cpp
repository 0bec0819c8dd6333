// A lane of phones on eight simulated phones through the real adb: a script
// of numbered lines reaches every phone in its order while phones run side by
// side; no more phones than the setting allows are ever at work at once
// (seen from the phones' own logs: each line keeps its phone busy for a known
// time, within the life of its adb process); a job cancelled in the middle
// sends nothing more; a phone that leaves while its lines wait fails alone.
#include "appidentity.h"
#include "batch/batchresultmodel.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "operations/lane.h"
#include "operations/operations.h"
#include "phonesimfixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using operations::Job;
using testsupport::PhoneSimFixture;

namespace {

constexpr int kPhones = 8;

// Line N of the script: busy on the phone for `ms`, then says "line N".
QList<QStringList> script(int lines, int ms)
{
    QList<QStringList> commands;
    for (int n = 1; n <= lines; ++n) {
        commands << QStringList{QStringLiteral("shell"),
                                QStringLiteral("sleep %1; echo line %2").arg(ms / 1000.0).arg(n)};
    }
    return commands;
}

int lineOf(const QJsonObject &shellEvent)
{
    const QString command = shellEvent.value(QStringLiteral("command")).toString();
    const int at = command.indexOf(QLatin1String("echo line "));
    return at < 0 ? 0 : command.midRef(at + 10).toInt();
}

} // namespace

class TestPhonesAtOnce : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;

    QList<QJsonObject> scriptEvents(int phone) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &e : m_sim->events(phone, QStringLiteral("shell"))) {
            if (lineOf(e) > 0)
                found << e;
        }
        return found;
    }
    int scriptEventCount() const
    {
        int count = 0;
        for (int i = 0; i < kPhones; ++i)
            count += scriptEvents(i).size();
        return count;
    }
    // The most phones busy with a line at one moment, each line from its
    // arrival on the phone for `ms`.
    int mostAtOnce(int phones, int ms, qint64 since) const
    {
        QVector<QPair<qint64, int>> edges;
        for (int i = 0; i < phones; ++i) {
            for (const QJsonObject &e : scriptEvents(i)) {
                const qint64 t = qint64(e.value(QStringLiteral("t")).toDouble());
                if (t < since)
                    continue;
                edges.append({t, 1});
                edges.append({t + qint64(ms) * 1000, -1});
            }
        }
        // An end and a start at the same moment do not overlap.
        std::sort(edges.begin(), edges.end());
        int now = 0, most = 0;
        for (const auto &edge : edges) {
            now += edge.second;
            most = qMax(most, now);
        }
        return most;
    }
    qint64 lastEventTime() const
    {
        const QList<QJsonObject> all = m_sim->events();
        return all.isEmpty() ? 0 : qint64(all.last().value(QStringLiteral("t")).toDouble()) + 1;
    }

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

    void orderAndLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("phones");
        QTest::addColumn<int>("lines");
        QTest::newRow("one at a time") << 1 << 3 << 2;
        QTest::newRow("three of eight at once") << 3 << 8 << 4;
        QTest::newRow("more allowed than there are phones") << 16 << 8 << 3;
    }
    void orderAndLimit()
    {
        QFETCH(int, limit);
        QFETCH(int, phones);
        QFETCH(int, lines);
        constexpr int kLineMs = 500;
        const qint64 since = lastEventTime();
        const QList<QJsonObject> before = m_sim->events();
        QVector<int> seen(kPhones);
        for (int i = 0; i < kPhones; ++i)
            seen[i] = scriptEvents(i).size();

        operations::Operations core;
        core.setPhonesAtOnce(limit);
        const QStringList serials = m_sim->serials().mid(0, phones);
        Job *job =
            core.create(QStringLiteral("script"), operations::commandSeriesUnits(serials, script(lines, kLineMs)),
                        core.serialLane(QStringLiteral("test")));
        QSignalSpy finished(job, &Job::finished);
        job->start();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QCOMPARE(job->state(), int(Job::Finished));
        for (int i = 0; i < phones; ++i) {
            QCOMPARE(job->resultModel()->stateOf(serials.at(i)), int(BatchResultModel::Succeeded));
            QCOMPARE(job->resultModel()->outputOf(serials.at(i)), QStringLiteral("line %1").arg(lines));
            QList<int> order;
            for (const QJsonObject &e : scriptEvents(i).mid(seen.at(i)))
                order << lineOf(e);
            QList<int> expected;
            for (int n = 1; n <= lines; ++n)
                expected << n;
            QCOMPARE(order, expected);
        }
        const int most = mostAtOnce(phones, kLineMs, since);
        QVERIFY2(most <= limit, qPrintable(QStringLiteral("%1 phones at once").arg(most)));
        // Phones did work side by side where they could.
        if (limit > 1)
            QVERIFY2(most > 1, qPrintable(QStringLiteral("%1 phone at once").arg(most)));
        QCOMPARE(core.serialLane(QStringLiteral("test"))->busy(), 0);
    }

    // Cancelled while the first phones run their first line: nothing more
    // reaches any phone, the phones not reached yet got nothing, and the
    // lane's places come back for the next job.
    void cancelInTheMiddle()
    {
        constexpr int kLimit = 4;
        operations::Operations core;
        core.setPhonesAtOnce(kLimit);
        operations::Lane *lane = core.serialLane(QStringLiteral("test"));
        const int before = scriptEventCount();
        Job *job = core.create(QStringLiteral("script"),
                               operations::commandSeriesUnits(m_sim->serials(), script(3, 1500)), lane);
        job->start();
        QTRY_COMPARE_WITH_TIMEOUT(scriptEventCount() - before, kLimit, 15000);
        job->cancel();
        QCOMPARE(job->state(), int(Job::Cancelled));
        QCOMPARE(job->resultModel()->serialsIn(BatchResultModel::Cancelled), m_sim->serials());
        QTRY_COMPARE_WITH_TIMEOUT(lane->busy(), 0, 10000);
        QTest::qWait(2000);
        QCOMPARE(scriptEventCount() - before, kLimit);

        Job *next =
            core.create(QStringLiteral("script"), operations::commandSeriesUnits(m_sim->serials(), script(1, 0)), lane);
        QSignalSpy finished(next, &Job::finished);
        next->start();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(next->resultModel()->serialsIn(BatchResultModel::Succeeded), m_sim->serials());
    }

    // Last: the phone stays gone. Phone 3 drops off adb while phones 0 and 1
    // run their first line and its own lines wait; each of its lines fails
    // in adb's words, the others run both of theirs in order.
    void phoneLeavesWhileItsLinesWait()
    {
        constexpr int kLimit = 2;
        constexpr int kGone = 3;
        operations::Operations core;
        core.setPhonesAtOnce(kLimit);
        const QStringList serials = m_sim->serials().mid(0, 4);
        const int before = scriptEvents(kGone).size();
        Job *job = core.create(QStringLiteral("script"), operations::commandSeriesUnits(serials, script(2, 1500)),
                               core.serialLane(QStringLiteral("test")));
        QSignalSpy finished(job, &Job::finished);
        QSignalSpy units(job, &Job::unitFinished);
        job->start();
        QVERIFY(m_sim->waitForEvent(
            0, QStringLiteral("shell"), [](const QJsonObject &e) { return lineOf(e) == 1; }, 15000));
        QVERIFY(m_sim->setFault(kGone, QStringLiteral("drop-adb"), true));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QCOMPARE(job->state(), int(Job::Finished));
        QCOMPARE(job->progress(), 1.0);
        QCOMPARE(units.count(), 8);
        QCOMPARE(scriptEvents(kGone).size(), before);
        const BatchResultModel *rows = job->resultModel();
        QCOMPARE(rows->serialsIn(BatchResultModel::Failed), QStringList{serials.at(kGone)});
        const QString words = rows->messageOf(serials.at(kGone));
        QVERIFY2(words.count(QLatin1String("error")) >= 2, qPrintable(words));
        for (int i = 0; i < kGone; ++i) {
            QCOMPARE(rows->stateOf(serials.at(i)), int(BatchResultModel::Succeeded));
            QCOMPARE(rows->outputOf(serials.at(i)), QStringLiteral("line 2"));
        }
    }
};

QTEST_GUILESS_MAIN(TestPhonesAtOnce)
#include "tst_phonesatonce.moc"

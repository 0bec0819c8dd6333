// Collecting the logs of three simulated phones through the real adb: one
// new folder a run with a file a phone holding what the phone's own buffer
// holds, nothing left on the phones; a phone that leaves midway fails its
// row in adb's words while the others are saved; a bug report when asked.
#include "appidentity.h"
#include "batch/batchresultmodel.h"
#include "configtable.h"
#include "logs/logcollection.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "phonesimfixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using operations::Job;
using testsupport::PhoneSimFixture;

namespace {
// Three phones are used; the phone at index 1 is the one dropped partway through in
// phoneLeavesMidway.
constexpr int kPhones = 3;
constexpr int kLeaving = 1;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable file reads as empty, so contains() checks on it fail. Absence is checked
    // separately with QFile::exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestCollectLogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;

    QString fileOf(const QString &folder, int phone, const char *suffix) const
    {
        // The path is the folder joined with logs::fileNameFor(serial) plus a suffix such as
        // ".logcat.txt" or ".bugreport.zip".
        return QDir(folder).filePath(logs::fileNameFor(m_sim->serial(phone)) + QLatin1String(suffix));
    }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        // Stored settings are cleared so values saved by earlier runs cannot change how the logs
        // are collected.
        QSettings().clear();
        PhoneSimFixture::Options o;
        o.phones = kPhones;
        // Each phone has written a few hundred lines of its own.
        o.faults << QStringLiteral("log-rate=400");
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        m_sim->useAdbEnvironmentHere();
        QTest::qWait(500);
        // After half a second of writing, log-rate is switched off on all phones (-1). Each buffer
        // then stays fixed, so a later "logcat -d" can equal the saved file.
        QVERIFY(m_sim->setFault(-1, QStringLiteral("log-rate"), false));
    }
    void cleanupTestCase()
    {
        // The adb server must still be running at the end; on failure, the last 3000 characters of
        // its log are shown.
        QVERIFY2(m_sim->adbServerRunning(), qPrintable(m_sim->adbServerLog().right(3000)));
        m_sim.reset();
    }

    void threePhonesSaved()
    {
        QTemporaryDir root;
        operations::Operations core;
        // The last argument is false here, so no bug report is requested; bugReportWhenAsked
        // passes true and expects a .bugreport.zip.
        const logs::Collection run = logs::collectLogs(&core, m_sim->serials(), root.path(), false);
        QVERIFY2(run.job, qPrintable(run.error));
        QVERIFY(run.folder.startsWith(root.path() + QLatin1String("/logs-")));
        QSignalSpy finished(run.job, &Job::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(run.job->resultModel()->succeededCount(), kPhones);
        for (int i = 0; i < kPhones; ++i) {
            const QByteArray saved = readAll(fileOf(run.folder, i, ".logcat.txt"));
            const QByteArray own = m_sim->adb({"-s", m_sim->serial(i), "exec-out", "logcat", "-d"}).out;
            QVERIFY2(saved.contains("load 10 "), qPrintable(m_sim->serial(i)));
            QVERIFY(saved.contains(m_sim->phoneName(i).toUtf8()));
            // The saved file must match a fresh dump of the phone's own buffer byte for byte. This
            // holds only because log-rate was switched off.
            QCOMPARE(saved, own);
            // No "varel-logcat" file may be left in /data/local/tmp on the phone.
            QVERIFY(!m_sim->adbShell(i, QStringLiteral("ls /data/local/tmp"))
                         .outText()
                         .contains(QLatin1String("varel-logcat")));
        }
        // The run's folder holds exactly one file per phone.
        QCOMPARE(QDir(run.folder).entryList(QDir::Files).size(), kPhones);

        // A second run has a folder of its own.
        const logs::Collection again = logs::collectLogs(&core, m_sim->serials().mid(0, 1), root.path(), false);
        QVERIFY(again.job);
        // A second run into the same root gets a new folder, so earlier results are never
        // overwritten.
        QVERIFY(again.folder != run.folder);
        QSignalSpy againDone(again.job, &Job::finished);
        QVERIFY(againDone.wait(30000));
    }

    // The leaving phone answers slowly, so it is still at work when it goes.
    void phoneLeavesMidway()
    {
        QTemporaryDir root;
        operations::Operations core;
        // Each shell command on the leaving phone is slowed by 1500 ms, which gives it time to
        // drop out while its command is still running.
        QVERIFY(m_sim->setFault(kLeaving, QStringLiteral("slow-shell"), true, QStringLiteral("1500")));
        const logs::Collection run = logs::collectLogs(&core, m_sim->serials(), root.path(), false);
        QVERIFY(run.job);
        QSignalSpy finished(run.job, &Job::finished);
        // adb is dropped only once this phone has been sent "logcat -d", so the failure happens
        // mid-collection.
        QVERIFY(m_sim->waitForEvent(
            kLeaving, QStringLiteral("shell"),
            [](const QJsonObject &e) {
                return e.value(QStringLiteral("command")).toString().contains(QLatin1String("logcat -d"));
            },
            15000));
        QVERIFY(m_sim->setFault(kLeaving, QStringLiteral("drop-adb"), true));
        QVERIFY(finished.wait(60000));
        BatchResultModel *rows = run.job->resultModel();
        // Only the leaving phone's row fails; the other two phones are saved as usual.
        QCOMPARE(rows->serialsIn(BatchResultModel::Failed), QStringList{m_sim->serial(kLeaving)});
        QCOMPARE(rows->succeededCount(), kPhones - 1);
        QVERIFY2(!rows->messageOf(m_sim->serial(kLeaving)).isEmpty(), "the failed row says why");
        for (int i = 0; i < kPhones; ++i)
            if (i != kLeaving)
                QVERIFY(readAll(fileOf(run.folder, i, ".logcat.txt")).contains("load 10 "));
        QVERIFY(!QFile::exists(fileOf(run.folder, kLeaving, ".logcat.txt")));
        // The faults are cleared and the phone is reconnected, so later test functions find all
        // three phones back in the "device" state.
        QVERIFY(m_sim->setFault(kLeaving, QStringLiteral("slow-shell"), false));
        QVERIFY(m_sim->setFault(kLeaving, QStringLiteral("drop-adb"), false));
        QVERIFY(m_sim->adb({"connect", m_sim->serial(kLeaving)}).ok());
        QVERIFY(m_sim->waitForDeviceState(m_sim->serial(kLeaving), QStringLiteral("device")));
    }

    void bugReportWhenAsked()
    {
        QTemporaryDir root;
        operations::Operations core;
        const logs::Collection run = logs::collectLogs(&core, m_sim->serials().mid(0, 1), root.path(), true);
        QVERIFY(run.job);
        QSignalSpy finished(run.job, &Job::finished);
        QVERIFY(finished.wait(60000));
        QVERIFY2(run.job->resultModel()->succeededCount() == 1, qPrintable(run.job->resultModel()->failureSummary()));
        const QByteArray report = readAll(fileOf(run.folder, 0, ".bugreport.zip"));
        // A zip file starts with "PK", and the report is also expected to contain the phone's log
        // text.
        QVERIFY(report.startsWith("PK"));
        QVERIFY(report.contains("load 10 "));
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<bool>("folderBlocked");
        QTest::newRow("no phone") << QStringList() << false;
        QTest::newRow("only empty serials") << QStringList{QString(), QString()} << false;
        // An empty list, a list of empty serials, and a base path where no folder can be made must
        // each be refused.
        QTest::newRow("folder cannot be made") << QStringList{QStringLiteral("any")} << true;
    }
    // No job and a clear reason; nothing made.
    void badInput()
    {
        QFETCH(QStringList, serials);
        QFETCH(bool, folderBlocked);
        QTemporaryDir root;
        QString base = root.path();
        if (folderBlocked) {
            QFile blocker(root.filePath(QStringLiteral("file")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            // The base becomes a plain file, so no run folder can be created under it.
            base = blocker.fileName();
        }
        operations::Operations core;
        const logs::Collection run = logs::collectLogs(&core, serials, base, false);
        QVERIFY(!run.job);
        QVERIFY(!run.error.isEmpty());
        // A refused collection also leaves no job registered with the operations core.
        QVERIFY(core.jobs().isEmpty());
    }
};

QTEST_MAIN(TestCollectLogs)
#include "tst_collectlogs.moc"

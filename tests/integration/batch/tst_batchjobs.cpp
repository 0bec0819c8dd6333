// The push and install jobs of the batch windows driving the real adb against
// four simulated phones: files arrive byte-identical with progress that moves
// during a large push; a phone that refuses an install is listed with its own
// failure text and "retry failed" runs there alone; a phone dropping off
// mid-push fails alone while the others finish.
#include "appidentity.h"
#include "batch/batchresultmodel.h"
#include "batch/pushfileviewmodel.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "phonesimfixture.h"
#include "services/adbcommandbridge.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using testsupport::PhoneSimFixture;

namespace {
// Four phones; index 2 doubles as the one that refuses installs and index 1 as the one dropped
// mid-push.
constexpr int kPhones = 4;
// 20 MiB, big enough that the test expects adb to report at least five percents strictly between 0
// and 100 during one copy.
constexpr int kBigFileBytes = 20 * 1024 * 1024;
} // namespace

// Each slot builds its own AdbCommandBridge and PushFileViewModel over the shared m_devices. The
// simulator's faults carry over from slot to slot, so each slot turns off again the fault it
// switched on.
class TestBatchJobs : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;
    QTemporaryDir m_files;
    DeviceListModel m_devices;

    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return QString();
        return QUrl::fromLocalFile(path).toString();
    }
    // Seeded with the size, so equal sizes give equal bytes: big.bin, stop.bin and drop-big.bin
    // hold the same 20 MiB.
    static QByteArray randomBytes(int size)
    {
        QByteArray data(size, Qt::Uninitialized);
        QRandomGenerator gen(size);
        for (int i = 0; i < size; ++i)
            data[i] = char(gen.bounded(256));
        return data;
    }
    // Always pulls to one local path, removed first so a failed pull cannot return an earlier
    // file; failures return marker text that will not equal the pushed data.
    QByteArray pull(int phone, const QString &remote)
    {
        const QString local = m_files.filePath(QStringLiteral("pulled"));
        QFile::remove(local);
        if (!m_sim->adb({"-s", m_sim->serial(phone), "pull", remote, local}, 60000).ok())
            return QByteArray("<pull failed>");
        QFile f(local);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Counts the simulator's logged events of one kind on one phone.
    int eventsOn(int phone, const QString &kind) const { return m_sim->eventCount(phone, kind); }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        QSettings().clear();
        PhoneSimFixture::Options o;
        o.phones = kPhones;
        o.size = QSize(720, 1280);
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        m_sim->useAdbEnvironmentHere();
        // Numbers for the result rows, as the scan would give them.
        for (int i = 0; i < kPhones; ++i)
            m_devices.addDevice(m_sim->serial(i))->setNumber(i + 1);
    }
    void cleanupTestCase()
    {
        // adb's server must still be running after every slot; otherwise the tail of its log is
        // shown.
        QVERIFY2(m_sim->adbServerRunning(), qPrintable(m_sim->adbServerLog().right(3000)));
        m_sim.reset();
    }

    void pushThreeFilesToFourPhones()
    {
        const QByteArray big = randomBytes(kBigFileBytes);
        const QByteArray note("hello phone\n");
        const QByteArray mid = randomBytes(300000);
        const QStringList urls = {writeFile(QStringLiteral("big.bin"), big),
                                  writeFile(QStringLiteral("a note.txt"), note),
                                  writeFile(QStringLiteral("mid.dat"), mid)};
        AdbCommandBridge commands;
        PushFileViewModel job(&commands, &m_devices);
        QSignalSpy finished(&job, &PushFileViewModel::signalPushFileFinished);
        // Progress of the first phone's big file, as adb reports it, beside the job's own figure.
        QList<int> bigPercents;
        QList<double> jobProgress;
        connect(&commands, &AdbCommandBridge::pushFileProgress, this,
                [&](const QString &, const QString &serial, int index, int, int percent) {
                    // Only phone 0's big.bin; index counts files from 1 here, so 1 is the first
                    // URL.
                    if (serial == m_sim->serial(0) && index == 1) {
                        bigPercents << percent;
                        // The job's overall figure is sampled at each of those reports, so the two
                        // lists stay the same length.
                        jobProgress << job.progress();
                    }
                });

        // The job is running as soon as startPushFiles returns, before any copy finishes.
        job.startPushFiles(m_sim->serials(), urls);
        QVERIFY(job.running());
        QTRY_VERIFY_WITH_TIMEOUT(!job.running(), 120000);

        BatchResultModel *results = job.resultModel();
        QCOMPARE(results->count(), kPhones);
        QCOMPARE(results->succeededCount(), kPhones);
        // An empty failure summary goes with no phone failing.
        QCOMPARE(results->failureSummary(), QString());
        for (int i = 0; i < kPhones; ++i) {
            // Each file is compared byte for byte after pulling it back from every phone; "a
            // note.txt" checks that a name with a space arrives whole.
            QVERIFY2(pull(i, QStringLiteral("/sdcard/Download/big.bin")) == big, qPrintable(m_sim->serial(i)));
            QCOMPARE(pull(i, QStringLiteral("/sdcard/Download/a note.txt")), note);
            QVERIFY(pull(i, QStringLiteral("/sdcard/Download/mid.dat")) == mid);
        }

        // The big file's progress rose in steps while it copied, and the job's with it.
        int inside = 0;
        for (int i = 0; i < bigPercents.size(); ++i) {
            // Reports strictly inside 0 to 100 count as progress during the copy; 0 and 100 do
            // not.
            inside += bigPercents[i] > 0 && bigPercents[i] < 100 ? 1 : 0;
            if (i > 0) {
                // The file's percent must rise strictly at each report, while the job's figure may
                // stay level but never fall.
                QVERIFY(bigPercents[i] > bigPercents[i - 1]);
                QVERIFY(jobProgress[i] >= jobProgress[i - 1]);
            }
        }
        QVERIFY2(inside >= 5, qPrintable(QStringLiteral("%1 reports inside the copy").arg(inside)));
        QVERIFY(jobProgress.last() > jobProgress.first());
        // 1/12 is one transfer of 3 files × 4 phones; while phone 0's big.bin copies, the job's
        // figure must stay under that share, with 1e-9 allowed for floating point.
        QVERIFY(jobProgress.last() < 1.0 / 12 + 1e-9);
        // The job's percent never went back and ended at 100, once final.
        int last = -1;
        int finals = 0;
        // Each finished signal carries a percent and a flag for whether it is final.
        for (const QList<QVariant> &args : finished) {
            QVERIFY(args.at(0).toInt() >= last);
            last = args.at(0).toInt();
            finals += args.at(1).toBool() ? 1 : 0;
        }
        QCOMPARE(last, 100);
        QCOMPARE(finals, 1);
    }

    // Two APKs on four phones; phone 2 refuses every install with its own
    // failure text. Retrying the failed runs on phone 2 only.
    void installTwoApksOneRefuses()
    {
        const QStringList urls = {
            writeFile(QStringLiteral("alpha.apk"), "package=com.test.alpha\nlabel=Alpha\n" + randomBytes(50000)),
            // Spaces, a quote and non-ASCII: the phone's shell must see one file name.
            writeFile(QString::fromUtf8("it's my app 安装.apk"), "package=com.test.beta\n" + randomBytes(40000))};
        // Phone 2 now refuses every install; its reason appears in each message checked below.
        QVERIFY(m_sim->setFault(2, QStringLiteral("install-fail"), true));
        AdbCommandBridge commands;
        PushFileViewModel job(&commands, &m_devices);
        job.setInstallApk(true);
        QSignalSpy finished(&job, &PushFileViewModel::signalPushFileFinished);
        QSignalSpy installed(&job, &PushFileViewModel::signalInstallApkFinished);

        job.startPushFiles(m_sim->serials(), urls);
        QTRY_VERIFY_WITH_TIMEOUT(!job.running(), 60000);
        // Pushing still ends final at 100; only the install step fails.
        QCOMPARE(finished.last(), QVariantList({100, true}));
        QCOMPARE(installed.count(), 1);
        QCOMPARE(installed.first().at(0).toBool(), false);
        const QString summary = installed.first().at(1).toString();
        // The summary starts with the failing phone's number, 3 for phone 2, and stays on one line
        // although its message has two.
        QVERIFY2(summary.startsWith(QStringLiteral("3: ")), qPrintable(summary));
        QCOMPARE(summary.count(QLatin1Char('\n')), 0);

        BatchResultModel *results = job.resultModel();
        QCOMPARE(results->serialsIn(BatchResultModel::Failed), QStringList{m_sim->serial(2)});
        QCOMPARE(results->succeededCount(), kPhones - 1);
        const int row = results->serials().indexOf(m_sim->serial(2));
        const QString message = results->data(results->index(row), BatchResultModel::MessageRole).toString();
        // One line per APK, each the file name followed by the phone's own failure text.
        QCOMPARE(message, QString::fromUtf8("alpha.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n"
                                            "it's my app 安装.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]"));
        QCOMPARE(results->data(results->index(row), BatchResultModel::NumberRole).toInt(), 3);
        for (int i = 0; i < kPhones; ++i) {
            const QString packages = m_sim->adbShell(i, QStringLiteral("pm list packages com.test")).outText();
            const bool expected = i != 2;
            QCOMPARE(packages.contains(QLatin1String("package:com.test.alpha")), expected);
            QCOMPARE(packages.contains(QLatin1String("package:com.test.beta")), expected);
        }
        QJsonObject install;
        // Finds phone 0's install event for the file with the quote in its name; the path the
        // phone saw must equal it unchanged under /data/local/tmp.
        QVERIFY(m_sim->waitForEvent(
            0, QStringLiteral("install"),
            [](const QJsonObject &e) {
                return e.value(QStringLiteral("file")).toString().contains(QLatin1String("it's"));
            },
            1000, &install));
        QCOMPARE(install.value(QStringLiteral("file")).toString(),
                 QString::fromUtf8("/data/local/tmp/it's my app 安装.apk"));

        // The phone has room again; only it runs the job a second time.
        QVERIFY(m_sim->setFault(2, QStringLiteral("install-fail"), false));
        // Event counts before the retry; the retry must add exactly 2 pushes and 2 installs, one
        // per APK, on phone 2 and none elsewhere.
        QList<int> pushesBefore, installsBefore;
        for (int i = 0; i < kPhones; ++i) {
            pushesBefore << eventsOn(i, QStringLiteral("push"));
            installsBefore << eventsOn(i, QStringLiteral("install"));
        }
        finished.clear();
        installed.clear();
        // Only the failed row goes back to Waiting; rows that succeeded keep their state while the
        // retry runs.
        job.retryFailed();
        QVERIFY(job.running());
        QCOMPARE(results->stateOf(m_sim->serial(2)), int(BatchResultModel::Waiting));
        QCOMPARE(results->stateOf(m_sim->serial(0)), int(BatchResultModel::Succeeded));
        QTRY_VERIFY_WITH_TIMEOUT(!job.running(), 60000);
        QCOMPARE(finished.last(), QVariantList({100, true}));
        QCOMPARE(installed.count(), 1);
        QCOMPARE(installed.first().at(0).toBool(), true);
        QCOMPARE(results->succeededCount(), kPhones);
        for (int i = 0; i < kPhones; ++i) {
            const int morePushes = eventsOn(i, QStringLiteral("push")) - pushesBefore[i];
            const int moreInstalls = eventsOn(i, QStringLiteral("install")) - installsBefore[i];
            QCOMPARE(morePushes, i == 2 ? 2 : 0);
            QCOMPARE(moreInstalls, i == 2 ? 2 : 0);
        }
        QVERIFY(
            m_sim->adbShell(2, QStringLiteral("pm list packages com.test.beta")).outText().contains("com.test.beta"));
    }

    // Stopping kills the running push as well: nothing of the stopped job
    // reaches the next one, and nothing counts as failed.
    void stopEndsTheJobAtOnce()
    {
        const QStringList urls = {writeFile(QStringLiteral("stop.bin"), randomBytes(kBigFileBytes))};
        AdbCommandBridge commands;
        PushFileViewModel job(&commands, &m_devices);
        QSignalSpy finished(&job, &PushFileViewModel::signalPushFileFinished);
        QSignalSpy copying(&commands, &AdbCommandBridge::pushFileProgress);
        job.startPushFiles(m_sim->serials(), urls);
        // The job is stopped at the first progress report, when a copy is surely under way.
        QVERIFY(copying.wait(20000));
        job.stopPushFiles();
        QVERIFY(!job.running());
        // Stopping resets the job's progress to 0 and marks every phone Cancelled, none Failed.
        QCOMPARE(job.progress(), 0.0);
        BatchResultModel *results = job.resultModel();
        QCOMPARE(results->serialsIn(BatchResultModel::Cancelled).size(), kPhones);
        QCOMPARE(results->failedCount(), 0);
        // The spy starts after the stop: no pushResult within 1.5 s shows the killed push reports
        // nothing late.
        QSignalSpy results2(&commands, &AdbCommandBridge::pushResult);
        QTest::qWait(1500);
        QCOMPARE(results2.count(), 0);
        // None of the stopped job's finished signals may be final.
        for (const QList<QVariant> &args : finished)
            QVERIFY(!args.at(1).toBool());
    }

    // Phone 1 drops off adb while its big file copies: it alone fails, with
    // adb's own words, and every other phone's files are whole.
    void droppedPhoneFailsAlone()
    {
        const QByteArray big = randomBytes(kBigFileBytes);
        const QByteArray small = randomBytes(5000);
        const QStringList urls = {writeFile(QStringLiteral("drop-big.bin"), big),
                                  writeFile(QStringLiteral("drop-small.bin"), small)};
        AdbCommandBridge commands;
        PushFileViewModel job(&commands, &m_devices);
        QSignalSpy finished(&job, &PushFileViewModel::signalPushFileFinished);
        bool dropped = false;
        connect(&commands, &AdbCommandBridge::pushFileProgress, this,
                [&](const QString &, const QString &serial, int index, int, int percent) {
                    // Drops phone 1 once, at its first report between 0 and 50 percent of
                    // drop-big.bin; the flag stops the fault being set again.
                    if (!dropped && serial == m_sim->serial(1) && index == 1 && percent > 0 && percent < 50) {
                        dropped = true;
                        m_sim->setFault(1, QStringLiteral("drop-adb"), true);
                    }
                });
        job.startPushFiles(m_sim->serials(), urls);
        QTRY_VERIFY_WITH_TIMEOUT(!job.running(), 120000);
        // The job still ends final at 100 with only one phone failed.
        QCOMPARE(finished.last(), QVariantList({100, true}));
        QVERIFY(dropped);

        BatchResultModel *results = job.resultModel();
        QCOMPARE(results->serialsIn(BatchResultModel::Failed), QStringList{m_sim->serial(1)});
        const int row = results->serials().indexOf(m_sim->serial(1));
        const QString message = results->data(results->index(row), BatchResultModel::MessageRole).toString();
        // One line per file, each giving the file name and adb's own error text.
        const QStringList lines = message.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QLatin1String("drop-big.bin: adb: error:")), qPrintable(message));
        QVERIFY2(lines[1].startsWith(QLatin1String("drop-small.bin: adb: error:")), qPrintable(message));
        for (int i : {0, 2, 3}) {
            QCOMPARE(results->stateOf(m_sim->serial(i)), int(BatchResultModel::Succeeded));
            QVERIFY(pull(i, QStringLiteral("/sdcard/Download/drop-big.bin")) == big);
            QCOMPARE(pull(i, QStringLiteral("/sdcard/Download/drop-small.bin")), small);
        }
        // Reconnects phone 1 so the fault does not reach later runs on this simulator.
        QVERIFY(m_sim->setFault(1, QStringLiteral("drop-adb"), false));
    }
};

// Runs as a QCoreApplication; the job and result models are used without any window.
QTEST_GUILESS_MAIN(TestBatchJobs)
#include "tst_batchjobs.moc"

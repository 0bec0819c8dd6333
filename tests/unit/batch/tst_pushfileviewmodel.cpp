// The push and install job against a scripted adb beside this test: which
// commands a job issues, the per-phone outcome of each way adb can answer,
// stopping, and that the two windows' jobs leave each other alone. Also the
// small rules: the name a file gets on the phone, its quoting for the phone's
// shell, and what is kept of adb's terminal output.
#include "fakeadblog.h"
#include "appidentity.h"
#include "batch/batchresultmodel.h"
#include "batch/pushfileviewmodel.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "services/adbcommandbridge.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Every test shares one temporary directory, one adb log path and one device list with phones A
// (number 7) and B (number 8). init() resets the log and the exit and delay settings before each
// test, so one test's commands never show up in another test's calls().
class TestPushFileViewModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_log;
    DeviceListModel m_devices;

    // Reads back the adb command lines that the scripted adb recorded into m_log, in the order
    // they were issued.
    QStringList calls() const { return testsupport::fakeAdbCalls(m_log); }
    QString fileUrl(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("content");
        return QUrl::fromLocalFile(path).toString();
    }
    // Reads every row's StateRole as a decimal string so that a whole result list compares in one
    // QCOMPARE; for example, two stopped rows give {"5", "5"}.
    static QStringList statesOf(const BatchResultModel *m)
    {
        QStringList out;
        for (int i = 0; i < m->rowCount(); ++i)
            out << QString::number(m->data(m->index(i), BatchResultModel::StateRole).toInt());
        return out;
    }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        QSettings().clear();
        // The log path is exported before any job starts, so every adb process the tests launch
        // inherits FAKE_ADB_LOG and appends its arguments there.
        m_log = m_dir.filePath(QStringLiteral("adb.log"));
        qputenv("FAKE_ADB_LOG", m_log.toUtf8());
        // These numbers come back in result rows and in the install message prefix, for example
        // "7: " for phone A.
        m_devices.addDevice(QStringLiteral("A"))->setNumber(7);
        m_devices.addDevice(QStringLiteral("B"))->setNumber(8);
    }
    void init()
    {
        // Removing the log rather than truncating it lets calls() return an empty list when no adb
        // ran at all.
        QFile::remove(m_log);
        qunsetenv("FAKE_ADB_EXIT");
        qunsetenv("FAKE_ADB_DELAY");
    }

    void remoteFileName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        // The name on the phone is the decoded last path segment, so %20 becomes a space.
        QTest::newRow("encoded space") << "file:///tmp/my%20app.apk"
                                       << "my app.apk";
        QTest::newRow("non-ASCII") << QUrl::fromLocalFile(QString::fromUtf8("/tmp/安装 包.apk")).toString()
                                   << QString::fromUtf8("安装 包.apk");
        // QUrl::fromLocalFile escapes # as %23, so decoding must turn it back into part of the
        // name instead of cutting a fragment off.
        QTest::newRow("a hash is part of the name") << QUrl::fromLocalFile("/tmp/a#1.apk").toString() << "a#1.apk";
        // A bare path with no scheme still yields its last segment.
        QTest::newRow("plain path") << "/tmp/plain.apk"
                                    << "plain.apk";
    }
    void remoteFileName()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(PushFileViewModel::remoteFileName(url), name);
    }

    void shellQuoted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "/data/local/tmp/a.apk"
                               << "'/data/local/tmp/a.apk'";
        QTest::newRow("space") << "/data/local/tmp/a b.apk"
                               << "'/data/local/tmp/a b.apk'";
        // Once the C++ escapes are undone, the expected value reads 'it'\''s.apk': the quote
        // closes, an escaped quote follows, and the quote reopens, because nothing can be escaped
        // inside single quotes.
        QTest::newRow("quote") << "it's.apk"
                               << "'it'\\''s.apk'";
        // Inside single quotes, $( ) and ; are plain characters, so the whole name stays one
        // argument and runs nothing.
        QTest::newRow("command") << "$(reboot);x.apk"
                                 << "'$(reboot);x.apk'";
    }
    void shellQuoted()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(PushFileViewModel::shellQuoted(text), quoted);
    }

    // adb push on a terminal: progress reports and cursor codes go, the rest stays.
    void pushOutputText_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("text");
        // Each progress report is overwritten by a carriage return and ends in the
        // erase-to-end-of-line code ESC[K. Only the final summary line survives, with its codes
        // and the trailing \r\r\n stripped.
        QTest::newRow("success") << "\r[  0%] /sdcard/x\x1b[K\r[ 50%] /sdcard/x\x1b[K\r[100%] /sdcard/x\x1b[K\r"
                                    "x: 1 file pushed, 0 skipped. 42.5 MB/s (20000000 bytes in 0.449s)\x1b[K\r\r\n"
                                 << "x: 1 file pushed, 0 skipped. 42.5 MB/s (20000000 bytes in 0.449s)";
        // Error lines are kept and joined with a single \n, even though the terminal separated
        // them with \r\r\n and stray \r.
        QTest::newRow("refused") << "\r[100%] /system/x\x1b[K\radb: error: failed to copy 'x' to '/system/x': remote "
                                    "couldn't create file: Permission denied\r\r\n\rx: 0 files pushed\x1b[K\r\r\n"
                                 << "adb: error: failed to copy 'x' to '/system/x': remote couldn't create file: "
                                    "Permission denied\nx: 0 files pushed";
        QTest::newRow("no device") << "\radb: error: failed to get feature set: device 'S' not found\r\r\n"
                                   << "adb: error: failed to get feature set: device 'S' not found";
        // Plain newline-separated output, as from a pipe, keeps every line; only the trailing
        // newline goes.
        QTest::newRow("pipe output stays") << "line one\nline two\n"
                                           << "line one\nline two";
    }
    void pushOutputText()
    {
        QFETCH(QString, terminal);
        QFETCH(QString, text);
        QCOMPARE(AdbCommandBridge::pushOutputText(terminal), text);
    }

    void emptyJobEndsAtOnce_data()
    {
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<bool>("withFile");
        QTest::newRow("no phones") << QStringList() << true;
        QTest::newRow("no files") << QStringList{"A", "B"} << false;
    }
    // An empty phone list or an empty file list must finish synchronously inside startPushFiles,
    // with progress 100 and success. It must leave no running job and start no adb, even after a
    // short wait.
    void emptyJobEndsAtOnce()
    {
        QFETCH(QStringList, serials);
        QFETCH(bool, withFile);
        AdbCommandBridge commands;
        PushFileViewModel job(&commands, &m_devices);
        QSignalSpy finished(&job, &PushFileViewModel::signalPushFileFinished);
        job.startPushFiles(serials, withFile ? QStringList{fileUrl("f.txt")} : QStringList());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first(), QVariantList({100, true}));
        QVERIFY(!job.running());
        // Waits so that an adb process started late would have time to write to the log.
        QTest::qWait(100);
        QVERIFY(calls().isEmpty());
    }

    // What each phone's row says after adb answered in each way it can.
    void outcomes_data()
    {
        QTest::addColumn<bool>("installApk");
        QTest::addColumn<int>("adbExit");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("commands");
        // %1 is the local path, filled in later from the URL; the remote path follows the space.
        const QString push = QStringLiteral("-s A push %1 ");
        QTest::newRow("file sent") << false << 0 << int(BatchResultModel::Succeeded) << ""
                                   << QStringList{push + "/sdcard/Download/a b.txt"};
        // A failed row's message is the file name, here with its space kept.
        QTest::newRow("file refused") << false << 1 << int(BatchResultModel::Failed) << "a b.txt"
                                      << QStringList{push + "/sdcard/Download/a b.txt"};
        // Exit code 0 but no "Success": a phone without shell exit codes that refused.
        QTest::newRow("install without Success")
            << true << 0 << int(BatchResultModel::Failed) << "a b.apk"
            << QStringList{push + "/data/local/tmp/a b.apk", "-s A shell pm install -r '/data/local/tmp/a b.apk'"};
        // When the push already fails, no pm install is issued, so the command list holds the push
        // alone.
        QTest::newRow("push of apk refused: nothing installed")
            << true << 1 << int(BatchResultModel::Failed) << "a b.apk" << QStringList{push + "/data/local/tmp/a b.apk"};
    }
    void outcomes()
    {
        QFETCH(bool, installApk);
        QFETCH(int, adbExit);
        QFETCH(int, state);
        QFETCH(QString, message);
        QFETCH(QStringList, commands);
        // Set before the bridge is built; every adb call in this row exits with this code.
        qputenv("FAKE_ADB_EXIT", QByteArray::number(adbExit));
        const QString url = fileUrl(installApk ? "a b.apk" : "a b.txt");
        AdbCommandBridge bridge;
        PushFileViewModel job(&bridge, &m_devices);
        job.setInstallApk(installApk);
        QSignalSpy finished(&job, &PushFileViewModel::signalPushFileFinished);
        QSignalSpy installed(&job, &PushFileViewModel::signalInstallApkFinished);
        job.startPushFiles({"A"}, {url});
        // The job runs asynchronously through real processes, so the check polls for up to 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(!job.running(), 15000);
        QCOMPARE(finished.last(), QVariantList({100, true}));
        BatchResultModel *results = job.resultModel();
        QCOMPARE(statesOf(results), QStringList{QString::number(state)});
        QCOMPARE(results->data(results->index(0), BatchResultModel::MessageRole).toString(), message);
        // NumberRole carries phone A's number 7, set in initTestCase, not its serial.
        QCOMPARE(results->data(results->index(0), BatchResultModel::NumberRole).toInt(), 7);
        QStringList expected;
        for (const QString &c : commands)
            expected << c.arg(QUrl(url).toLocalFile());
        QCOMPARE(calls(), expected);
        // Only an install job emits signalInstallApkFinished, and it does so once. Here it carries
        // false, because every install row of this table fails, and the message is prefixed with
        // the phone number.
        QCOMPARE(installed.count(), installApk ? 1 : 0);
        if (installApk)
            QCOMPARE(installed.first(), QVariantList({false, QStringLiteral("7: ") + message}));
    }

    // Stopping one window's job leaves the other window's job running, and
    // what the stopped job's killed command reports is not taken as a result.
    void stopLeavesTheOtherWindowAlone()
    {
        // A delay keeps both jobs' first adb commands running while stopPushFiles is called.
        qputenv("FAKE_ADB_DELAY", "2");
        // Both jobs share one bridge, so stopping must end only the stopped job's processes.
        AdbCommandBridge bridge;
        PushFileViewModel files(&bridge, &m_devices);
        PushFileViewModel apks(&bridge, &m_devices);
        apks.setInstallApk(true);
        QSignalSpy filesFinished(&files, &PushFileViewModel::signalPushFileFinished);
        QSignalSpy apksFinished(&apks, &PushFileViewModel::signalPushFileFinished);
        apks.startPushFiles({"A", "B"}, {fileUrl("x.apk")});
        files.startPushFiles({"A", "B"}, {fileUrl("y.txt")});
        QVERIFY(apks.running() && files.running());
        // Stopping is synchronous. Before the call returns, the job reports not running and marks
        // both of its rows with state 5, including the row still queued for B.
        apks.stopPushFiles();
        QVERIFY(!apks.running());
        QVERIFY(files.running());
        QCOMPARE(statesOf(apks.resultModel()), QStringList({"5", "5"}));
        QTRY_VERIFY_WITH_TIMEOUT(!files.running(), 15000);
        QCOMPARE(filesFinished.last(), QVariantList({100, true}));
        QCOMPARE(statesOf(files.resultModel()), QStringList({"3", "3"}));
        // Checked again after the other job has finished, which shows that the late exit of the
        // killed push did not overwrite the stopped rows.
        QCOMPARE(statesOf(apks.resultModel()), QStringList({"5", "5"}));
        // No finished signal from the stopped job may report success, whatever its progress value.
        for (const QList<QVariant> &args : apksFinished)
            QVERIFY(!args.at(1).toBool());
        // Its queued push to B never ran, nor any install.
        QVERIFY(calls().filter(QStringLiteral("-s B push")).filter(QStringLiteral("x.apk")).isEmpty());
        // The file job never installs, and the stopped apk job never reached its install step, so
        // no pm install appears at all.
        QVERIFY(calls().filter(QStringLiteral("pm install")).isEmpty());
    }

    // Before a job the rows are the target phones, idle; a second start
    // replaces the first job, and its rows.
    void targetsAndRestart()
    {
        AdbCommandBridge bridge;
        PushFileViewModel job(&bridge, &m_devices);
        // Duplicates are dropped and first-seen order is kept: B, A, B yields the rows B then A,
        // both at state 0.
        job.setTargets({"B", "A", "B"});
        QCOMPARE(job.resultModel()->serials(), QStringList({"B", "A"}));
        QCOMPARE(statesOf(job.resultModel()), QStringList({"0", "0"}));
        qputenv("FAKE_ADB_DELAY", "2");
        job.startPushFiles({"A", "B"}, {fileUrl("one.txt")});
        // While a job runs, setTargets leaves its rows alone, so the count stays at the job's two
        // phones.
        job.setTargets({"A"});
        QCOMPARE(job.resultModel()->count(), 2);
        // Cleared before the second start so that the replacing job finishes quickly.
        qunsetenv("FAKE_ADB_DELAY");
        QSignalSpy finished(&job, &PushFileViewModel::signalPushFileFinished);
        // A second start replaces the running job, and its rows become just B.
        job.startPushFiles({"B"}, {fileUrl("two.txt")});
        QTRY_VERIFY_WITH_TIMEOUT(!job.running(), 15000);
        QCOMPARE(finished.last(), QVariantList({100, true}));
        QCOMPARE(job.resultModel()->serials(), QStringList{"B"});
        QCOMPARE(statesOf(job.resultModel()), QStringList{"3"});
        // Only the second job's file appears in the log under two.txt, pushed by its local path to
        // the Download folder.
        QCOMPARE(calls().filter(QStringLiteral("two.txt")),
                 QStringList{"-s B push " + m_dir.filePath("two.txt") + " /sdcard/Download/two.txt"});
    }
};

QTEST_GUILESS_MAIN(TestPushFileViewModel)
#include "tst_pushfileviewmodel.moc"

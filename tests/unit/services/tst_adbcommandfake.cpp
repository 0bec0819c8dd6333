// The command service against a fake adb beside this test, for what the real
// adb cannot show: a crash's double end notice, a start failure, a kill, the
// sync time-out, and the bookkeeping of cancelled batches.
#include "fakeadblog.h"
#include "appidentity.h"
#include "services/adbcommandbridge.h"
#include "signalrecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Runs AdbCommandBridge against an executable named adb in the test program's own folder. calls()
// returns what testsupport::fakeAdbCalls reads from the log named by FAKE_ADB_LOG, which tests
// compare with the argument lists the bridge should have run. SignalRecorder captures the bridge's
// reports in order, so a test can check both what was reported and what actually ran. initTestCase
// must run first to export the log path, and init deletes the log so each test sees only its own
// commands. Every test builds its own bridge, so no queue or batch carries over.
class TestAdbCommandFake : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Lies inside m_dir, so the log goes away with the temporary folder when the test object is
    // destroyed.
    QString m_log;

    QStringList calls() const { return testsupport::fakeAdbCalls(m_log); }
    // The path the bridge is expected to choose for itself, as usesAdbBesideProgram checks.
    static QString fakeAdb() { return QCoreApplication::applicationDirPath() + QStringLiteral("/adb"); }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        // Stops the run early if no executable adb sits beside the test program, since every later
        // test depends on it.
        QVERIFY(QFileInfo(fakeAdb()).isExecutable());
        m_log = m_dir.filePath(QStringLiteral("adb.log"));
        // Set in this process's environment, so every adb process the bridge starts inherits it.
        qputenv("FAKE_ADB_LOG", m_log.toUtf8());
    }
    // Deleting the log before each test keeps calls() limited to the commands of the current test.
    void init() { QFile::remove(m_log); }

    void usesAdbBesideProgram()
    {
        AdbCommandBridge bridge;
        QCOMPARE(bridge.adbPath(), fakeAdb());
    }

    // Each entry point is given an empty list: no arguments for the first three, and an empty
    // second list for pushFiles. Each still emits its end report, and no process starts.
    void emptyArgumentsOnlyEndTheBatch()
    {
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        bridge.runAsync(QStringLiteral("t"), {QStringLiteral("A")}, {});
        bridge.runAsyncParallel(QStringLiteral("p"), {QStringLiteral("A")}, {});
        bridge.launchAppsParallel(QStringLiteral("l"), {QStringLiteral("A")}, {});
        bridge.pushFiles(QStringLiteral("f"), {}, {QStringLiteral("/tmp/x")});
        // Compared before any event-loop turn, so the four end reports must be emitted directly
        // inside the calls, not queued.
        QCOMPARE(rec.lines, QStringList({"batch t", "batch p", "batch l", "pushed f"}));
        // The pause gives any process that was started anyway the time to write to the log before
        // the emptiness check.
        QTest::qWait(200);
        QVERIFY(calls().isEmpty());
    }

    // A crash notice comes twice (error, then finish); it must count once and
    // the queue must go on to the next command.
    void crashReportsOnceAndQueueContinues_data()
    {
        QTest::addColumn<bool>("parallel");
        QTest::newRow("serial") << false;
        QTest::newRow("parallel") << true;
    }
    void crashReportsOnceAndQueueContinues()
    {
        QFETCH(bool, parallel);
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        // The crash runs in the serial queue in one row and in the parallel path in the other, so
        // both paths must handle the two end notices.
        if (parallel)
            bridge.runAsyncParallel(QStringLiteral("c"), {QStringLiteral("A")}, {QStringLiteral("crash")});
        else
            bridge.runAsync(QStringLiteral("c"), {QStringLiteral("A")}, {QStringLiteral("crash")});
        // A serial batch queued behind the crash. It only runs if the queue advances past the
        // crashed command.
        bridge.runAsync(QStringLiteral("n"), {QStringLiteral("B")}, {QStringLiteral("echo"), QStringLiteral("next")});
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch"), 2, 10000);
        // Extra time after both ends, so a second report of the same crash would appear before the
        // counts are taken.
        QTest::qWait(300);
        // The failed result keeps the text printed before the crash, and it is reported once, not
        // once per notice.
        QCOMPARE(rec.count("result c A fail [before crash]"), 1);
        QCOMPARE(rec.count("batch c"), 1);
        QVERIFY(rec.lines.contains("result n B ok [B next]"));
        // Four lines in all: one result and one batch end for each of the two batches.
        QCOMPARE(rec.lines.size(), 4);
    }

    void startFailureIsAFailedResult()
    {
        QFile adb(fakeAdb());
        const auto perms = adb.permissions();
        // Leaving only read and write for the owner removes the execute bit, so every attempt to
        // start adb fails.
        QVERIFY(adb.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        struct Restore
        {
            QFile &f;
            QFileDevice::Permissions p;
            // Runs on every way out of the test, including an early return from a failed QVERIFY,
            // so later tests find adb executable again.
            ~Restore() { f.setPermissions(p); }
        } restore{adb, perms};

        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        // Two serials in one serial batch: each must get its own failed result, so one start
        // failure does not stop the rest of the queue.
        bridge.runAsync(QStringLiteral("s"), {QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("echo")});
        bridge.runAsyncParallel(QStringLiteral("p"), {QStringLiteral("A")}, {QStringLiteral("echo")});
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch"), 2, 10000);
        QCOMPARE(rec.count("result s A fail"), 1);
        QCOMPARE(rec.count("result s B fail"), 1);
        QCOMPARE(rec.count("result p A fail"), 1);
        // The synchronous calls report a start failure as empty output instead of failing in some
        // other way.
        QVERIFY(bridge.runSync(QStringLiteral("A"), {QStringLiteral("echo"), QStringLiteral("x")}).isEmpty());
        QVERIFY(bridge.runSyncBytes(QStringLiteral("A"), {QStringLiteral("echo")}, 1000).isEmpty());
    }

    void failedCommandCarriesBothOutputs()
    {
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        // With no serial, no -s option is logged and the result line has an empty serial field,
        // which gives the two spaces in the expected line.
        bridge.runAsync(QStringLiteral("f"), {}, {QStringLiteral("fail")});
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch f"), 1, 10000);
        // The runDetached rows show that "fail" prints "out\n" on standard output and "bad
        // thing\n" on standard error. The async result joins both, without the final newline.
        QCOMPARE(rec.lines.first(), QStringLiteral("result f  fail [out\nbad thing]"));
        QCOMPARE(calls(), QStringList{"fail"});
    }

    void syncTimeoutKillsAndKeepsPartialOutput()
    {
        AdbCommandBridge bridge;
        QElapsedTimer t;
        t.start();
        // With a 500 ms limit, runSync stops the command and returns what it printed so far. The
        // 8000 ms bound only shows that it did not wait for the command to end by itself.
        QCOMPARE(bridge.runSync(QStringLiteral("A"), {QStringLiteral("partial")}, 500), QStringLiteral("partial"));
        QVERIFY(t.elapsed() < 8000);
        QCOMPARE(bridge.runSync(QStringLiteral("A"), {QStringLiteral("fail")}), QStringLiteral("out\nbad thing"));
        // runSync returns both outputs joined, like the async result, while runSyncBytes returns
        // standard output alone as raw bytes, newline kept.
        QCOMPARE(bridge.runSyncBytes(QStringLiteral("A"), {QStringLiteral("fail")}, 3000), QByteArray("out\n"));
    }

    void cancelAllKillsRunningCommandOnce()
    {
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        // Batch k has two serials that each sleep 20 s, so while A runs, B is still queued, and
        // batch o waits behind both.
        bridge.runAsync(QStringLiteral("k"), {QStringLiteral("A"), QStringLiteral("B")},
                        {QStringLiteral("sleep"), QStringLiteral("20")});
        bridge.runAsync(QStringLiteral("o"), {QStringLiteral("C")}, {QStringLiteral("echo"), QStringLiteral("after")});
        // Waits until A's command has really started, so cancelAll meets one running command and
        // one queued command.
        QTRY_VERIFY_WITH_TIMEOUT(calls().size() == 1, 5000);
        bridge.cancelAll(QStringLiteral("k"));
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch o"), 1, 10000);
        QTest::qWait(300);
        // The killed A gives one failed result with empty output, B never runs, k ends once, and o
        // then runs normally.
        QCOMPARE(rec.lines, QStringList({"result k A fail []", "batch k", "result o C ok [C after]", "batch o"}));
        QCOMPARE(calls(), QStringList({"-s A sleep 20", "-s C echo after"}));
    }

    // Killed parallel commands report nothing; the batch ends exactly once.
    void cancelParallelEndsBatchOnce()
    {
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        bridge.runAsyncParallel(QStringLiteral("p"), {QStringLiteral("A"), QStringLiteral("B")},
                                {QStringLiteral("sleep"), QStringLiteral("20")});
        // Both sleeps are running, since parallel commands start together.
        QTRY_VERIFY_WITH_TIMEOUT(calls().size() == 2, 5000);
        // Cancelling emits the batch end synchronously, before either killed process has finished.
        bridge.cancel(QStringLiteral("p"));
        QCOMPARE(rec.lines, QStringList{"batch p"});
        QTest::qWait(500);
        // Half a second later the kills have landed, and still no result or second end has been
        // reported.
        QCOMPARE(rec.lines, QStringList{"batch p"});
        // A second cancel of an already ended tag reports nothing more.
        bridge.cancel(QStringLiteral("p"));
        QCOMPARE(rec.lines, QStringList{"batch p"});
    }

    void cancelDropsQueuedCommandsOfTagOnly()
    {
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        // Batch a sleeps 1 s, so b and c are still queued when the cancel runs.
        bridge.runAsync(QStringLiteral("a"), {QStringLiteral("A")}, {QStringLiteral("sleep"), QStringLiteral("1")});
        bridge.runAsync(QStringLiteral("b"), {QStringLiteral("B"), QStringLiteral("C")}, {QStringLiteral("echo")});
        bridge.runAsync(QStringLiteral("c"), {QStringLiteral("D")}, {QStringLiteral("echo")});
        bridge.cancel(QStringLiteral("b"));
        // Cancelling a batch that only had queued commands emits its batch end and its push end at
        // once, with no results.
        QCOMPARE(rec.lines, QStringList({"batch b", "pushed b"}));
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch c"), 1, 10000);
        // B and C never reached adb, and D still ran after a.
        QCOMPARE(calls(), QStringList({"-s A sleep 1", "-s D echo"}));
        // mid(2) skips the two cancel lines and checks that a and c reported normally, in queue
        // order.
        QCOMPARE(rec.lines.mid(2), QStringList({"result a A ok []", "batch a", "result c D ok [D]", "batch c"}));
    }

    // One command beside the queues: its answer, a failure with what it
    // printed, and one past its limit, stopped and reported at the limit.
    void runDetachedReportsOnce_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The rows show how the outputs reach the callback: raw, trailing newline kept, and split
        // into standard output and standard error.
        QTest::newRow("answers") << QStringList{"echo", "hi"} << 5000 << true << "A hi\n"
                                 << "";
        QTest::newRow("fails") << QStringList{"fail"} << 5000 << false << "out\n"
                               << "bad thing\n";
        // A 500 ms limit stops "partial" and reports it as failed, with only what it printed
        // before the stop.
        QTest::newRow("past its limit") << QStringList{"partial"} << 500 << false << "partial\n"
                                        << "";
    }
    void runDetachedReportsOnce()
    {
        QFETCH(QStringList, args);
        QFETCH(int, limitMs);
        QFETCH(bool, success);
        QFETCH(QString, out);
        QFETCH(QString, err);
        AdbCommandBridge bridge;
        QStringList reports;
        // The test object is the context, and the callback captures the local list by reference.
        // That is usable here because the test waits for the report before returning.
        bridge.runDetached(QStringLiteral("A"), args, limitMs, this,
                           [&](const QByteArray &o, const QByteArray &e, bool ok) {
                               reports << QStringLiteral("%1 [%2] [%3]")
                                              .arg(ok ? "ok" : "fail", QString::fromUtf8(o), QString::fromUtf8(e));
                           });
        // The report never arrives synchronously from inside runDetached.
        QVERIFY(reports.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 10000);
        QCOMPARE(reports.first(), QStringLiteral("%1 [%2] [%3]").arg(success ? "ok" : "fail", out, err));
        // A further wait shows that the limit and the process end together do not produce a second
        // report.
        QTest::qWait(300);
        QCOMPARE(reports.size(), 1);
    }

    void runDetachedForgetsAGoneContext()
    {
        AdbCommandBridge bridge;
        int reports = 0;
        auto context = std::make_unique<QObject>();
        bridge.runDetached(QStringLiteral("A"), {QStringLiteral("sleep"), QStringLiteral("1")}, 5000, context.get(),
                           [&](const QByteArray &, const QByteArray &, bool) { ++reports; });
        // The context is destroyed while the 1 s sleep still runs, so when the command ends, its
        // callback must not run.
        context.reset();
        // 1500 ms outlasts the 1 s sleep, so the command has ended before the count is checked.
        QTest::qWait(1500);
        QCOMPARE(reports, 0);
    }

    // Launches resolve their activity in the background, all at once; a
    // cancel meanwhile ends the batch once and launches nothing.
    void launchResolvesInBackgroundAndCancels()
    {
        qputenv("FAKE_ADB_MODE", "exit");
        qputenv("FAKE_ADB_DELAY", "20");
        // Clears both fake settings on every exit path, so later tests run adb without them.
        struct Unset
        {
            ~Unset()
            {
                qunsetenv("FAKE_ADB_MODE");
                qunsetenv("FAKE_ADB_DELAY");
            }
        } unset;
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        QElapsedTimer sinceBeat;
        qint64 longestGapMs = 0;
        QTimer beat;
        // Records the longest gap between 20 ms ticks. A gap of a second or more would mean the
        // resolves held up the event loop.
        connect(&beat, &QTimer::timeout, [&] { longestGapMs = qMax(longestGapMs, sinceBeat.restart()); });
        beat.start(20);
        sinceBeat.start();
        bridge.launchAppsParallel(QStringLiteral("l"), {QStringLiteral("A"), QStringLiteral("B")},
                                  {QStringLiteral("com.x")});
        // Both resolve commands have started while the timer keeps ticking.
        QTRY_COMPARE_WITH_TIMEOUT(calls().size(), 2, 5000);
        QVERIFY2(longestGapMs < 1000, qPrintable(QStringLiteral("event loop held %1 ms").arg(longestGapMs)));
        // Nothing is reported while the activities are still resolving.
        QVERIFY(rec.lines.isEmpty());
        bridge.cancel(QStringLiteral("l"));
        // The cancel ends the batch synchronously, once, even though both resolves are still in
        // flight.
        QCOMPARE(rec.lines, QStringList{"batch l"});
        // Past the resolve limit: the answers that come are dropped.
        QTest::qWait(AdbCommandBridge::kResolveTimeoutMs + 1000);
        QCOMPARE(rec.lines, QStringList{"batch l"});
        // Both ran at once, so either may have started first.
        QStringList ran = calls();
        ran.sort();
        QCOMPARE(ran, QStringList({"-s A shell cmd package resolve-activity --brief com.x",
                                   "-s B shell cmd package resolve-activity --brief com.x"}));
    }

    void mediaFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("media");
        QTest::newRow("upper JPG") << "/x/photo.JPG" << true;
        QTest::newRow("jpeg") << "a.jpeg" << true;
        QTest::newRow("mp4") << "clip.Mp4" << true;
        QTest::newRow("flac") << "song.flac" << true;
        QTest::newRow("heic") << "p.heic" << true;
        QTest::newRow("text") << "notes.txt" << false;
        QTest::newRow("apk") << "app.apk" << false;
        QTest::newRow("no suffix") << "/x/jpg" << false;
        QTest::newRow("dot in folder") << "/x.jpg/readme" << false;
        QTest::newRow("double suffix") << "a.jpg.txt" << false;
    }
    // The rows show a name counts as media only when its file name ends in a known media suffix,
    // in any letter case. A suffix on a folder, a bare "jpg", or a second suffix after the media
    // one does not count.
    void mediaFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, media);
        QCOMPARE(AdbCommandBridge::isMediaFileName(name), media);
    }
};

QTEST_GUILESS_MAIN(TestAdbCommandFake)
#include "tst_adbcommandfake.moc"

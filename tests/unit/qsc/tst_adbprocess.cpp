// AdbProcess against a scripted stand-in for adb: the argument lists of every
// operation, the result-code sequences, output capture and where adb is found.
#include "adbprocess.h"
#include "adbprocessimpl.h"
#include "childprocesses.h"
#include "fakeadb.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using qsc::AdbProcess;
using qsc::AdbProcessImpl;

// Runs AdbProcess against the fake adb installed in initTestCase. init() resets the fake's mode,
// exit code, argument file and execute bit before every row, so a row that changes them cannot
// leak into the next.
class TestAdbProcess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void arguments_data();
    void arguments();
    void resultCodes_data();
    void resultCodes();
    void outputCappedToLastChars();
    void errorOutputClassification_data();
    void errorOutputClassification();
    void pathResolution_data();
    void pathResolution();
    void destroyingKillsWithoutResult();
    void killNeverWaits_data();
    void killNeverWaits();
    void endLogLevel_data();
    void endLogLevel();

private:
    // Runs one command on the given runner and returns every result signal it raised, in order,
    // including any that arrive shortly after the end.
    QList<int> runAndCollect(AdbProcess &process, const QStringList &args);

    // Holds the fake adb, its override copy and the argument file; the folder goes away with the
    // test object.
    QTemporaryDir m_dir;
    QString m_fakeAdb;
};

void TestAdbProcess::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fakeAdb = installFakeAdb(m_dir);
    QVERIFY(!m_fakeAdb.isEmpty());
    // Resolution must already pick up the variable that installFakeAdb set, or every later slot
    // would run a different adb.
    QCOMPARE(AdbProcessImpl::getAdbPath(), m_fakeAdb);
}

void TestAdbProcess::init()
{
    // Defaults are exit mode with status 0 and no argument recording; individual rows override
    // them.
    qputenv("FAKE_ADB_MODE", "exit");
    qputenv("FAKE_ADB_EXIT", "0");
    qunsetenv("FAKE_ADB_ARGS");
    // Puts back the execute bit that the "cannot start" row removes.
    QFile::setPermissions(m_fakeAdb, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<int> TestAdbProcess::runAndCollect(AdbProcess &process, const QStringList &args)
{
    QList<int> results;
    // Disconnected before returning: a later run must not write into this frame.
    const auto link = QObject::connect(&process, &AdbProcess::adbProcessResult, &process,
                                       [&results](AdbProcess::ADB_EXEC_RESULT r) { results << r; });
    // An empty serial means no "-s" pair is added, as the "execute, no serial" row shows.
    process.execute(QString(), args);
    // Wrapped in a lambda because QTRY_VERIFY returns from its function on failure, which cannot
    // compile in a function returning a list. The wait ends when the last result is a final one
    // and the child has stopped.
    [&]() { QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty() && results.last() != AdbProcess::RESULT_STARTED
                                         && !process.isRuning(),
                                     10000); }();
    QTest::qWait(50);  // a late extra result would show here
    QObject::disconnect(link);
    return results;
}

// The AdbProcess call an arguments row makes; the data table stores it as an int.
enum Op { Execute, ExecuteNoSerial, Forward, ForwardRemove, Reverse, ReverseRemove, Push, Install, RemovePath, ShowTouchesOn, ShowTouchesOff };

void TestAdbProcess::arguments_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("execute, no serial") << int(ExecuteNoSerial) << QStringList{"devices", "-l"};
    // The space, semicolon and $() must each arrive inside one argv entry. Any shell splitting or
    // expansion would change the list and fail the comparison.
    QTest::newRow("execute keeps each argument whole")
        << int(Execute) << QStringList{"-s", "S1", "shell", "echo", "a b;c", "$(x)"};
    QTest::newRow("forward") << int(Forward)
                             << QStringList{"-s", "S1", "forward", "tcp:27183", "localabstract:scrcpy_0000001a"};
    QTest::newRow("forward remove") << int(ForwardRemove) << QStringList{"-s", "S1", "forward", "--remove", "tcp:27183"};
    QTest::newRow("reverse") << int(Reverse)
                             << QStringList{"-s", "S1", "reverse", "localabstract:scrcpy_0000001a", "tcp:27183"};
    QTest::newRow("reverse remove")
        << int(ReverseRemove) << QStringList{"-s", "S1", "reverse", "--remove", "localabstract:scrcpy_0000001a"};
    QTest::newRow("push") << int(Push) << QStringList{"-s", "S1", "push", "/tmp/a file", "/sdcard/b"};
    QTest::newRow("install") << int(Install) << QStringList{"-s", "S1", "install", "-r", "/tmp/app.apk"};
    QTest::newRow("remove path") << int(RemovePath) << QStringList{"-s", "S1", "shell", "rm", "/sdcard/b"};
    QTest::newRow("show touches on")
        << int(ShowTouchesOn) << QStringList{"-s", "S1", "shell", "settings", "put", "system", "show_touches", "1"};
    QTest::newRow("show touches off")
        << int(ShowTouchesOff) << QStringList{"-s", "S1", "shell", "settings", "put", "system", "show_touches", "0"};
}

void TestAdbProcess::arguments()
{
    QFETCH(int, op);
    QFETCH(QStringList, expected);
    // The fake writes the arguments it received to this file; they are read back below, one per
    // line.
    const QString argsFile = m_dir.filePath("args.txt");
    QFile::remove(argsFile);
    qputenv("FAKE_ADB_ARGS", argsFile.toLocal8Bit());

    AdbProcess process;
    QSignalSpy spy(&process, &AdbProcess::adbProcessResult);
    const QString s = "S1";
    const QString name = "scrcpy_0000001a";
    switch (op) {
    case Execute: process.execute(s, {"shell", "echo", "a b;c", "$(x)"}); break;
    case ExecuteNoSerial: process.execute(QString(), {"devices", "-l"}); break;
    case Forward: process.forward(s, 27183, name); break;
    case ForwardRemove: process.forwardRemove(s, 27183); break;
    case Reverse: process.reverse(s, name, 27183); break;
    case ReverseRemove: process.reverseRemove(s, name); break;
    case Push: process.push(s, "/tmp/a file", "/sdcard/b"); break;
    case Install: process.install(s, "/tmp/app.apk"); break;
    case RemovePath: process.removePath(s, "/sdcard/b"); break;
    case ShowTouchesOn: process.setShowTouchesEnabled(s, true); break;
    case ShowTouchesOff: process.setShowTouchesEnabled(s, false); break;
    }
    // arguments() is checked right after the call; it already holds the full list including the
    // serial pair.
    QCOMPARE(process.arguments(), expected);
    // Waits for at least two results (started and final), so the child has exited and finished
    // writing the file.
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 2, 10000);

    // What the child really received: no shell split or joined anything.
    QFile file(argsFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList received = QString::fromUtf8(file.readAll()).split('\n');
    // Every line ends with a newline, so split leaves an empty final element that must be dropped.
    received.removeLast();
    QCOMPARE(received, expected);
}

void TestAdbProcess::resultCodes_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QList<int>>("expected");
    using R = AdbProcess;
    QTest::newRow("exit 0") << QByteArray("exit") << QByteArray("0") << true
                            << QList<int>{R::RESULT_STARTED, R::RESULT_EXEC_SUCCESS};
    QTest::newRow("exit 3") << QByteArray("exit") << QByteArray("3") << true
                            << QList<int>{R::RESULT_STARTED, R::RESULT_EXEC_ERROR};
    // A crash reports a process error before the final exec error, so three results arrive in that
    // order.
    QTest::newRow("crash") << QByteArray("crash") << QByteArray() << true
                           << QList<int>{R::RESULT_STARTED, R::RESULT_PROCESS_ERROR, R::RESULT_EXEC_ERROR};
    // Without the execute bit the start fails, and that single result is the only one.
    QTest::newRow("cannot start") << QByteArray("exit") << QByteArray("0") << false
                                  << QList<int>{R::RESULT_START_FAILED};
}

void TestAdbProcess::resultCodes()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, code);
    QFETCH(bool, executable);
    QFETCH(QList<int>, expected);
    qputenv("FAKE_ADB_MODE", mode);
    qputenv("FAKE_ADB_EXIT", code);
    // Removes the execute permission; init() restores it before the next row.
    if (!executable)
        QFile::setPermissions(m_fakeAdb, QFile::ReadOwner | QFile::WriteOwner);
    if (mode == "crash")
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^qprocess start error:.*adb devices$"));
    AdbProcess process;
    // The whole sequence is compared, so an extra, missing or reordered result fails the row.
    QCOMPARE(runAndCollect(process, {"devices"}), expected);
}

void TestAdbProcess::outputCappedToLastChars()
{
    qputenv("FAKE_ADB_MODE", "bigout");
    AdbProcess process;
    runAndCollect(process, {"x"});
    const QString out = process.getStdOut();
    // Output is trimmed to its last kMaxCapturedChars characters: the tail survives and the
    // beginning is dropped.
    QCOMPARE(out.size(), AdbProcessImpl::kMaxCapturedChars);
    QVERIFY(out.endsWith("xxxxTAIL"));

    // The next command starts with empty captures.
    qputenv("FAKE_ADB_MODE", "exit");
    // Same runner, plain exit: the earlier command's large output must not remain.
    runAndCollect(process, {"x"});
    QVERIFY(process.getStdOut().isEmpty());
}

void TestAdbProcess::errorOutputClassification_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warning");
    QTest::newRow("capitals inside a token") << "pushFAILEDnow" << true;
    QTest::newRow("adb error") << "adb: error: device offline" << true;
    QTest::newRow("exception") << "java.lang.Exception: boom" << true;
    QTest::newRow("fatal") << "Fatal signal" << true;
    // Push progress text is not treated as an error, so it stays at debug level.
    QTest::newRow("progress") << "1 file pushed, 0 skipped." << false;
}

void TestAdbProcess::errorOutputClassification()
{
    QFETCH(QString, text);
    QFETCH(bool, warning);
    qputenv("FAKE_ADB_MODE", "stderr");
    qputenv("FAKE_ADB_STDERR", text.toUtf8());
    // Each stderr text is logged as "AdbProcessImpl::error:" plus the text. It is a warning for
    // the error-looking rows and debug otherwise. The row fails if that exact message does not
    // appear at that level.
    QTest::ignoreMessage(warning ? QtWarningMsg : QtDebugMsg, qPrintable("AdbProcessImpl::error:" + text));
    AdbProcess process;
    runAndCollect(process, {"x"});
    // The error output is kept whole and unaltered.
    QCOMPARE(process.getErrorOut(), text);
}

void TestAdbProcess::pathResolution_data()
{
    QTest::addColumn<QString>("env");       // "<dir>", "<missing>", "<fake>" or ""
    QTest::addColumn<bool>("withOverride");
    QTest::addColumn<QString>("expected");  // "<fake>", "<override>" or "<path>"
    // The environment variable takes precedence over the override set through setAdbPath.
    QTest::newRow("variable wins") << "<fake>" << true << "<fake>";
    // A folder or a missing file in the variable is passed over, and the override is used instead.
    QTest::newRow("variable names a folder") << "<dir>" << true << "<override>";
    QTest::newRow("variable names a missing file") << "<missing>" << true << "<override>";
    // With neither set, the result must equal whatever QStandardPaths finds on the search path,
    // which may be empty.
    QTest::newRow("nothing set: search path") << "" << false << "<path>";
}

void TestAdbProcess::pathResolution()
{
    QFETCH(QString, env);
    QFETCH(bool, withOverride);
    QFETCH(QString, expected);
    const QString overridePath = m_dir.filePath("override-adb");
    QFile::remove(overridePath);
    // A separate copy, so the override can be told apart from the fake by its path.
    QVERIFY(QFile::copy(m_fakeAdb, overridePath));

    // Saved so the fake path set in initTestCase is back in place for later slots.
    const QByteArray saved = qgetenv("VRSCRCPY_ADB_PATH");
    QString envValue;
    if (env == "<fake>")
        envValue = m_fakeAdb;
    else if (env == "<dir>")
        envValue = m_dir.path();
    else if (env == "<missing>")
        envValue = m_dir.filePath("no-such-adb");
    // For the empty row the variable is set to an empty value rather than removed.
    qputenv("VRSCRCPY_ADB_PATH", envValue.toLocal8Bit());
    AdbProcess::setAdbPath(withOverride ? overridePath : QString());

    QString want;
    if (expected == "<fake>")
        want = m_fakeAdb;
    else if (expected == "<override>")
        want = overridePath;
    else
        want = QStandardPaths::findExecutable("adb");
    const QString found = AdbProcessImpl::findAdbPath();
    // Both settings are restored before the comparison, because a failing QCOMPARE returns and
    // would skip the restore.
    qputenv("VRSCRCPY_ADB_PATH", saved);
    AdbProcess::setAdbPath(QString());
    QCOMPARE(found, want);
}

void TestAdbProcess::destroyingKillsWithoutResult()
{
    QObject receiver;
    QList<int> results;
    {
        // Heap-allocated so it can be deleted while its command is still running.
        auto *process = new AdbProcess();
        QObject::connect(process, &AdbProcess::adbProcessResult, &receiver,
                         [&results](AdbProcess::ADB_EXEC_RESULT r) { results << r; });
        qputenv("FAKE_ADB_MODE", "");
        process->execute("S1", {"shell", "CLASSPATH=/x", "app_process"});  // sleeps
        QTRY_COMPARE(results, QList<int>{AdbProcess::RESULT_STARTED});
        QVERIFY(process->isRuning());
        // Deleting a running runner must stop the child silently. The receiver outlives the
        // runner, so a late result would still land in results.
        delete process;
    }
    // Gives any queued result time to arrive; only the start result may be present.
    QTest::qWait(100);
    QCOMPARE(results, QList<int>{AdbProcess::RESULT_STARTED});
}

namespace {
// The child that has become `sleep SECONDS`, or 0. Kept by the callers once
// found: QTRY_VERIFY evaluates its condition again after it holds.
pid_t sleepingChild(const QByteArray &command)
{
    // value(0, 0) yields the first matching pid, or 0 when no child matches yet.
    return testsupport::childrenRunning(command, "sleep").value(0, 0);
}

struct CapturedLog {
    QtMsgType type;
    QString text;
};
// Non-null only while endLogLevel's CaptureScope is alive.
QList<CapturedLog> *g_captured = nullptr;
QtMessageHandler g_previous = nullptr;
void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Only the two end-of-command lines are captured, and they are not passed on. Everything else,
    // and everything outside a capture scope, goes to the earlier handler.
    if (g_captured && (text.contains("qprocess start error") || text.contains("stopped by signal")))
        g_captured->append({type, text});
    else if (g_previous)
        g_previous(type, context, text);
}
} // namespace

// kill() hands the dying command off instead of waiting for it: with fifty
// phones a wait per runner stalls the user-interface thread. The runner is
// free at once, the killed command reports nothing, and it is still reaped
// (no zombie left behind).
void TestAdbProcess::killNeverWaits_data()
{
    QTest::addColumn<bool>("reuse");  // start the next command right after the kill
    QTest::newRow("kill, then the next command at once") << true;
    QTest::newRow("kill, then destroy the runner") << false;
}

void TestAdbProcess::killNeverWaits()
{
    QFETCH(bool, reuse);
    qputenv("FAKE_ADB_MODE", "commands");
    QList<int> results;
    // Deleted on every way out, so its result lambda never outlives results.
    QScopedPointer<AdbProcess> process(new AdbProcess());
    connect(process.data(), &AdbProcess::adbProcessResult, this,
            [&results](AdbProcess::ADB_EXEC_RESULT r) { results << r; });
    // An unusual duration, so the sleeper can be picked out among children by its command line.
    process->execute("S1", {"sleep", "37"});
    QTRY_COMPARE(results, QList<int>{AdbProcess::RESULT_STARTED});
    pid_t sleeper = 0;
    const auto found = [&sleeper]() { return sleeper || (sleeper = sleepingChild("sleep 37")); };
    QTRY_VERIFY_WITH_TIMEOUT(found(), 15000);
    // kill() returns immediately, and the runner is already free on the next line.
    process->kill();
    QVERIFY(!process->isRuning());
    // arguments() still reports the killed command until another one starts.
    QCOMPARE(process->arguments(), (QStringList{"-s", "S1", "sleep", "37"}));
    if (reuse) {
        process->execute("S1", {"echo", "next"});
        // The killed command gives only its start result. The echo then adds its own start and
        // success.
        QTRY_COMPARE(results, (QList<int>{AdbProcess::RESULT_STARTED, AdbProcess::RESULT_STARTED,
                                          AdbProcess::RESULT_EXEC_SUCCESS}));
        QCOMPARE(process->getStdOut(), QString("S1 next"));
    }
    // Destroying the runner must leave the handed-off child to be reaped. The wait below ends once
    // the sleeper is no longer a child of this process.
    process.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!testsupport::isChild(sleeper), 5000);
    QTest::qWait(100);
    // After reaping, the killed command still has not added a result: one per run, plus two for
    // the echo when reused.
    QCOMPARE(results.size(), reuse ? 3 : 1);
}

// A command ended by a stop signal (Ctrl+C in the terminal reaches every
// child of the console, a closed terminal or a logout too) is an info line;
// a real crash stays critical, for a person to look at.
void TestAdbProcess::endLogLevel_data()
{
    QTest::addColumn<int>("signal");  // sent from outside; 0: the command crashes itself
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    // %1 is replaced with the fake adb's path when the text is compared.
    QTest::newRow("crash") << 0 << int(QtCriticalMsg) << "qprocess start error:%1 -s S1 crash";
    // The numbers in the texts are SIGINT 2, SIGHUP 1 and SIGTERM 15, the signals these rows send.
    QTest::newRow("Ctrl+C") << int(SIGINT) << int(QtInfoMsg) << "adb command stopped by signal 2: -s S1 sleep 41";
    QTest::newRow("terminal closed") << int(SIGHUP) << int(QtInfoMsg) << "adb command stopped by signal 1: -s S1 sleep 41";
    QTest::newRow("logout") << int(SIGTERM) << int(QtInfoMsg) << "adb command stopped by signal 15: -s S1 sleep 41";
}

void TestAdbProcess::endLogLevel()
{
    QFETCH(int, signal);
    QFETCH(int, level);
    QFETCH(QString, text);
    qputenv("FAKE_ADB_MODE", "commands");
    QList<CapturedLog> logs;
    // Put back on every way out: a failed check returns early, and a handler
    // left installed would become its own "previous" in the next row.
    struct CaptureScope {
        explicit CaptureScope(QList<CapturedLog> *into)
        {
            g_captured = into;
            // The earlier handler is kept so capture can forward messages it does not keep.
            g_previous = qInstallMessageHandler(capture);
        }
        ~CaptureScope()
        {
            qInstallMessageHandler(g_previous);
            g_captured = nullptr;
        }
    };
    QList<int> results;
    {
        CaptureScope scope(&logs);
        AdbProcess process;
        connect(&process, &AdbProcess::adbProcessResult, this,
                [&results](AdbProcess::ADB_EXEC_RESULT r) { results << r; });
        // Without a signal the fake crashes by itself instead of sleeping.
        process.execute("S1", signal ? QStringList{"sleep", "41"} : QStringList{"crash"});
        if (signal) {
            pid_t sleeper = 0;
            const auto found = [&sleeper]() { return sleeper || (sleeper = sleepingChild("sleep 41")); };
            QTRY_VERIFY_WITH_TIMEOUT(found(), 15000);
            ::kill(sleeper, signal);
        }
        // Waits for the final result inside the scope, so the end line is logged before the
        // handler is put back.
        QTRY_VERIFY_WITH_TIMEOUT(results.contains(AdbProcess::RESULT_EXEC_ERROR), 10000);
    }
    // A signal end and a crash report the same results; only the log level differs.
    QCOMPARE(results, (QList<int>{AdbProcess::RESULT_STARTED, AdbProcess::RESULT_PROCESS_ERROR,
                                  AdbProcess::RESULT_EXEC_ERROR}));
    // Exactly one end line is captured, so a doubled or missing log fails here.
    QCOMPARE(logs.size(), 1);
    QCOMPARE(int(logs.first().type), level);
    QCOMPARE(logs.first().text, text.contains("%1") ? text.arg(m_fakeAdb) : text);
}

QTEST_GUILESS_MAIN(TestAdbProcess)
#include "tst_adbprocess.moc"

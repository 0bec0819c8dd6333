// ChildProcess against real programs (sh, true): what callers see of output,
// exit codes, start failures, kills and time-outs, with both ways of noticing
// the child's end; and that starting a child leaves the parent's pages alone.
#include "childprocess.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <sys/mman.h>
#include <sys/resource.h>

using platform::ChildProcess;

namespace {

struct Run {
    QStringList events;  // "started", "error:N", "finished:code:status", in order
    QByteArray out, err;
};

void record(ChildProcess &p, Run &run)
{
    QObject::connect(&p, &ChildProcess::started, [&run]() { run.events << QStringLiteral("started"); });
    QObject::connect(&p, &ChildProcess::errorOccurred, [&run, &p](QProcess::ProcessError e) {
        // A crash is reported while the process still counts as running.
        run.events << QStringLiteral("error:%1:%2").arg(int(e)).arg(p.state() == QProcess::NotRunning ? "ended" : "running");
    });
    QObject::connect(&p, &ChildProcess::finished, [&run, &p](int code, QProcess::ExitStatus status) {
        run.events << QStringLiteral("finished:%1:%2").arg(code).arg(int(status));
        run.out += p.readAllStandardOutput();
        run.err += p.readAllStandardError();
    });
}

long minorFaultsOfThisThread()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

} // namespace

class TestChildProcess : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ChildProcess::setUseProcessDescriptor(true); }
    void outcomes_data();
    void outcomes();
    void inputStaysOpen();
    void outputToTerminal_data();
    void outputToTerminal();
    void waitTimesOut();
    void destroyingReapsTheChild_data();
    void destroyingReapsTheChild();
    void startingCopiesNoPages();
};

void TestChildProcess::outcomes_data()
{
    QTest::addColumn<bool>("descriptor");
    QTest::addColumn<bool>("blocking");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("killAfterStart");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("outBytes");
    QTest::addColumn<QByteArray>("err");

    const QString sh = QStringLiteral("/bin/sh");
    const QString crashed = QStringLiteral("error:%1:running").arg(int(QProcess::Crashed));
    for (bool descriptor : {true, false}) {
        for (bool blocking : {false, true}) {
            const QByteArray tag = QByteArray(descriptor ? "pidfd" : "thread") + (blocking ? "/wait " : "/loop ");
            QTest::newRow(tag + "output and exit code")
                << descriptor << blocking << sh << QStringList{"-c", "printf 12345; printf oops >&2; exit 3"} << false
                << QStringList{"started", "finished:3:0"} << 5 << QByteArray("oops");
            // More than any pipe holds: nothing is lost while the child blocks on a full pipe.
            QTest::newRow(tag + "3 MB of output")
                << descriptor << blocking << sh << QStringList{"-c", "head -c 3000000 /dev/zero; echo done >&2"}
                << false << QStringList{"started", "finished:0:0"} << 3000000 << QByteArray("done\n");
            QTest::newRow(tag + "killed")
                << descriptor << blocking << sh << QStringList{"-c", "sleep 30"} << true
                << QStringList{"started", crashed, QStringLiteral("finished:%1:1").arg(SIGKILL)} << 0 << QByteArray();
            QTest::newRow(tag + "found on PATH")
                << descriptor << blocking << QStringLiteral("sh") << QStringList{"-c", "printf ok"} << false
                << QStringList{"started", "finished:0:0"} << 2 << QByteArray();
        }
    }
}

void TestChildProcess::outcomes()
{
    QFETCH(bool, descriptor);
    QFETCH(bool, blocking);
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(bool, killAfterStart);
    QFETCH(QStringList, events);
    QFETCH(int, outBytes);
    QFETCH(QByteArray, err);

    ChildProcess::setUseProcessDescriptor(descriptor);
    ChildProcess p;
    Run run;
    record(p, run);
    p.start(program, args);
    QCOMPARE(p.state(), QProcess::Running);
    QVERIFY(p.processId() > 0);
    if (killAfterStart) {
        QVERIFY(p.waitForStarted());
        p.kill();
    }
    if (blocking)
        QVERIFY(p.waitForFinished(20000));
    else
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), QProcess::NotRunning, 20000);
    QCOMPARE(run.events, events);
    QCOMPARE(run.out.size(), outBytes);
    QCOMPARE(run.err, err);
    // The queued start notice of this run does not fire again later.
    QTest::qWait(20);
    QCOMPARE(run.events, events);
}

void TestChildProcess::inputStaysOpen()
{
    // `adb shell` forwards its input; an input at its end would close the
    // phone's side. The child waits on it instead, as under QProcess.
    ChildProcess p;
    p.start(QStringLiteral("/bin/sh"), {"-c", "head -c 1 >/dev/null; echo input-ended"});
    QVERIFY(!p.waitForFinished(300));
    QCOMPARE(p.state(), QProcess::Running);
    QCOMPARE(p.error(), QProcess::Timedout);
    p.kill();
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
}

void TestChildProcess::outputToTerminal_data()
{
    QTest::addColumn<QByteArray>("parentTerm"); // "-": unset
    QTest::addColumn<QByteArray>("childTerm");
    QTest::newRow("unset") << QByteArray("-") << QByteArray("xterm");
    QTest::newRow("dumb") << QByteArray("dumb") << QByteArray("xterm");
    QTest::newRow("kept") << QByteArray("screen-256color") << QByteArray("screen-256color");
}

// Progress that tools print only to a terminal reaches the parent; standard
// error stays a pipe, and everything written before the end is read.
void TestChildProcess::outputToTerminal()
{
    QFETCH(QByteArray, parentTerm);
    QFETCH(QByteArray, childTerm);
    const QByteArray saved = qgetenv("TERM");
    const bool hadTerm = qEnvironmentVariableIsSet("TERM");
    if (parentTerm == "-")
        qunsetenv("TERM");
    else
        qputenv("TERM", parentTerm);
    ChildProcess p;
    Run run;
    record(p, run);
    p.setOutputToTerminal(true);
    p.start(QStringLiteral("/bin/sh"),
            {"-c",
             "[ -t 1 ] && echo out-tty; [ -t 2 ] || echo err-pipe >&2; echo \"term=$TERM\"; head -c 100000 /dev/zero"});
    if (hadTerm)
        qputenv("TERM", saved);
    else
        qunsetenv("TERM");
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(run.events.last(), QStringLiteral("finished:0:0"));
    QVERIFY2(run.out.startsWith("out-tty\r\nterm=" + childTerm + "\r\n"), run.out.left(80).constData());
    QCOMPARE(run.out.count('\0'), 100000);
    QCOMPARE(run.err, QByteArray("err-pipe\n"));

    // The next start without the option writes to a pipe again.
    p.setOutputToTerminal(false);
    p.start(QStringLiteral("/bin/sh"), {"-c", "[ -t 1 ] || echo out-pipe"});
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(run.out.mid(run.out.lastIndexOf('\0') + 1), QByteArray("out-pipe\n"));
}

void TestChildProcess::waitTimesOut()
{
    ChildProcess missing;
    Run run;
    record(missing, run);
    missing.start(QStringLiteral("/nonexistent/adb"), {"devices"});
    // Refused at once, reported from the event loop, never as started or finished.
    QCOMPARE(missing.state(), QProcess::NotRunning);
    QVERIFY(!missing.waitForStarted());
    QVERIFY(!missing.waitForFinished(100));
    QTRY_COMPARE(run.events, QStringList{QStringLiteral("error:%1:ended").arg(int(QProcess::FailedToStart))});

    ChildProcess empty;
    QSignalSpy failed(&empty, &ChildProcess::errorOccurred);
    empty.start(QString(), {});
    QTRY_COMPARE(failed.count(), 1);
}

void TestChildProcess::destroyingReapsTheChild_data()
{
    QTest::addColumn<bool>("descriptor");
    QTest::newRow("pidfd") << true;
    QTest::newRow("thread") << false;
}

void TestChildProcess::destroyingReapsTheChild()
{
    QFETCH(bool, descriptor);
    ChildProcess::setUseProcessDescriptor(descriptor);
    qint64 pid = 0;
    QElapsedTimer t;
    {
        ChildProcess p;
        p.start(QStringLiteral("/bin/sh"), {"-c", "sleep 30"});
        pid = p.processId();
        QVERIFY(pid > 0);
        t.start();
    }
    QVERIFY2(t.elapsed() < 10000, "the destructor waited for the child's own end");
    // Killed and reaped: no process, not even a zombie, has that id now.
    QCOMPARE(::kill(pid_t(pid), 0), -1);
    QCOMPARE(errno, ESRCH);
}

void TestChildProcess::startingCopiesNoPages()
{
    // A forked parent finds all its pages write-protected afterwards and takes
    // a fault on each one it writes; a spawned child must leave them alone.
    const size_t size = 64u << 20;
    void *mem = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(mem != MAP_FAILED);
    ::madvise(mem, size, MADV_NOHUGEPAGE);  // one fault per 4 KiB page, so the count shows it
    auto *bytes = static_cast<volatile char *>(mem);
    const size_t pages = size / 4096;
    auto writeAll = [&]() {
        const long before = minorFaultsOfThisThread();
        for (size_t i = 0; i < pages; ++i)
            bytes[i * 4096] = char(i);
        return minorFaultsOfThisThread() - before;
    };
    writeAll();

    ChildProcess p;
    p.start(QStringLiteral("/bin/true"), {});
    QVERIFY(p.waitForFinished(10000));
    const long afterSpawn = writeAll();

    QProcess forked;
    forked.start(QStringLiteral("/bin/true"), {});
    QVERIFY(forked.waitForFinished(10000));
    const long afterQProcess = writeAll();
    ::munmap(mem, size);

    qInfo("page faults writing %zu pages: %ld after ChildProcess, %ld after QProcess", pages, afterSpawn,
          afterQProcess);
    QVERIFY2(afterSpawn < long(pages / 10), qPrintable(QString::number(afterSpawn)));
}

QTEST_GUILESS_MAIN(TestChildProcess)
#include "tst_childprocess.moc"

// The headless console (`--serve`, with no display at all) over three
// simulated phones and the real adb, driven only by varelctl as a CI job
// would: its exit statuses, its --json output, a job waited on, an install
// one phone refuses; and the console's end on SIGTERM with its job
// cancelled, reported, and nothing of it left running.
#include "phonesimfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using testsupport::PhoneSimFixture;

namespace {

// Three phones; index 2 is the one given an install fault, and each job row in statuses_data lists
// three states to match.
constexpr int kPhones = 3;

// Outcome of one varelctl call. exitCode stays -1 when the program did not start, ran past its
// timeout, or crashed, so every expected status fails the compare in those cases.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Processes whose parent is `parent`, read from /proc.
QList<pid_t> childrenOf(pid_t parent)
{
    QList<pid_t> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        // Only numeric entries under /proc are processes.
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can exit between listing and opening its stat; it is skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name in parentheses may hold spaces or ')', so fields are read after the
        // last ')'. For "1234 (sh) S 99 ..." mid(close + 2) gives "S 99 ...", and field 1 is the
        // parent pid 99.
        const int close = line.lastIndexOf(')');
        if (close > 0 && line.mid(close + 2).split(' ').value(1).toInt() == parent)
            out << pid;
    }
    return out;
}

// A pid counts as alive while its stat file opens and its state is not Z; a zombie has exited but
// not yet been reaped.
bool alive(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter is the one character just after ") ".
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

} // namespace

// One console process is started in initTestCase and shared by every slot. endsOnSigterm ends it,
// so it must stay the last slot, since slots run in the order they are declared.
class TestVarelctl : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_console;
    QString m_apk;

    // Runs varelctl with the console's own environment and waits up to timeoutMs; stdout and
    // stderr are read only after it has finished.
    Run varelctl(const QStringList &args, int timeoutMs = 60000)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(QStringLiteral(VARELCTL_PATH), args);
        Run r;
        // A program that never starts leaves exitCode at -1.
        if (!p.waitForStarted(10000))
            return r;
        // The console is another process: this one only waits.
        if (!p.waitForFinished(timeoutMs)) {
            // On timeout the process is killed and reaped before returning, so it cannot outlive
            // the call.
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A crash also reports -1, since exitCode carries no meaning after a CrashExit.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        PhoneSimFixture::Options o;
        o.phones = kPhones;
        o.size = QSize(360, 640);
        // Only phone 2 refuses installs, with this reason; the install rows expect "failed" third
        // because of it.
        o.perPhone[2].faults << QStringLiteral("install-fail=INSUFFICIENT_STORAGE");
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));

        m_env = m_sim->adbEnvironment();
        // State, config and HOME all lie in the temporary directory, and the console and each
        // varelctl run share m_env, so both see the same private directories.
        m_env.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral("state")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        // No display of any kind, and no platform chosen for it.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            m_env.remove(QString::fromLatin1(name));

        // A copy of the program in a folder of its own keeps its log private.
        const QString program = m_home.filePath(QStringLiteral("bin/VarelGroupControl"));
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("bin"))));
        // The program is run from this copy; endsOnSigterm reads the log from the bin folder next
        // to it.
        QVERIFY(QFile::copy(QStringLiteral(PROGRAM_PATH), program));
        m_console.setProcessEnvironment(m_env);
        m_console.setProcessChannelMode(QProcess::SeparateChannels);
        m_console.start(program, {QStringLiteral("--serve"), QStringLiteral("--port"),
                                  QString::number(PhoneSimFixture::freeTcpPort())});
        QVERIFY(m_console.waitForStarted(10000));
        QByteArray said;
        // Each read drains stdout, so output is accumulated across polls. The wait also ends if
        // the console exits early, so the next check can show its exit code and what it printed.
        QTRY_VERIFY_WITH_TIMEOUT(m_console.state() != QProcess::Running ||
                                     (said += m_console.readAllStandardOutput()).contains("serving on port"),
                                 20000);
        QVERIFY2(m_console.state() == QProcess::Running,
                 qPrintable(QStringLiteral("exit %1: %2")
                                .arg(m_console.exitCode())
                                .arg(QString::fromUtf8(said + m_console.readAllStandardError()))));

        // Build.apk is written for the install rows; its contents are only a few bytes.
        m_apk = m_home.filePath(QStringLiteral("Build.apk"));
        QFile apk(m_apk);
        QVERIFY(apk.open(QIODevice::WriteOnly));
        apk.write("PK-stub");
        apk.close();

        // The console's scan finds the phones.
        QElapsedTimer clock;
        clock.start();
        int connected = 0;
        // Polls devices --json until all three phones report "connected" or about 20 s pass; each
        // round counts again from zero.
        while (connected < kPhones && clock.elapsed() < 20000) {
            const Run r = varelctl({QStringLiteral("devices"), QStringLiteral("--json")});
            QCOMPARE(r.exitCode, 0);
            connected = 0;
            for (const QJsonValue &v : QJsonDocument::fromJson(r.out).array())
                connected += v.toObject().value(QStringLiteral("state")).toString() == QLatin1String("connected");
            if (connected < kPhones)
                QTest::qWait(200);
        }
        QCOMPARE(connected, kPhones);

        // The phones a CI job works on, as a group.
        QCOMPARE(varelctl({QStringLiteral("group"), QStringLiteral("create"), QStringLiteral("lab")}).exitCode, 0);
        QCOMPARE(varelctl({QStringLiteral("group"), QStringLiteral("add"), QStringLiteral("lab"),
                           m_sim->serials().join(QLatin1Char(','))})
                     .exitCode,
                 0);
    }
    void cleanupTestCase()
    {
        // The console is still running here only if endsOnSigterm did not get to end it.
        if (m_console.state() == QProcess::Running) {
            m_console.kill();
            m_console.waitForFinished(5000);
        }
        m_sim.reset();
    }

    // Each command's exit status, and what its --json output says.
    void statuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("phoneStates"); // --json job output: each phone's state, by phone index

        const QStringList none;
        const QString out = m_home.filePath(QStringLiteral("shots"));
        QTest::newRow("shell on every phone") << QStringList{"--json", "shell", "--all", "echo", "hi"} << 0
                                              << QStringList{"succeeded", "succeeded", "succeeded"};
        // Exit 1 is expected when the job ran but some phone failed.
        QTest::newRow("shell failing everywhere") << QStringList{"--json", "shell", "--all", "ls", "/no/such"} << 1
                                                  << QStringList{"failed", "failed", "failed"};
        // Phone 2's fault makes this exit 1 with states succeeded, succeeded, failed; the --upload
        // row below expects the same.
        QTest::newRow("install one phone refuses")
            << QStringList{"--json", "install", "--all", m_apk} << 1 << QStringList{"succeeded", "succeeded", "failed"};
        QTest::newRow("install uploaded") << QStringList{"--json", "--upload", "install", "--all", m_apk} << 1
                                          << QStringList{"succeeded", "succeeded", "failed"};
        // Without --json, phoneStates is empty: only the exit status and the PNGs written under
        // out are checked.
        QTest::newRow("screenshots") << QStringList{"screenshot", "--group", "lab", "--out", out} << 0 << none;
        const QStringList allOk{"succeeded", "succeeded", "succeeded"};
        QTest::newRow("resolution and density")
            << QStringList{"--json", "resolution", "--all", "300x500", "200"} << 0 << allOk;
        QTest::newRow("resolution reset") << QStringList{"--json", "resolution", "--all", "reset"} << 0 << allOk;
        // Status 2 is expected for bad arguments: a size not in WxH form, a density that is no
        // number, a mode other than lines, a missing file, an unknown group or phone, no command,
        // or an unknown one.
        QTest::newRow("resolution without a size") << QStringList{"resolution", "--all", "big"} << 2 << none;
        QTest::newRow("density that is no number")
            << QStringList{"resolution", "--all", "300x500", "many"} << 2 << none;
        const QString lines = m_home.filePath(QStringLiteral("lines.txt"));
        QFile file(lines);
        // The lines file is written while the data rows are built, before distribute runs.
        if (file.open(QIODevice::WriteOnly))
            file.write("first\nsecond\nthird\n");
        file.close();
        QTest::newRow("distribute lines") << QStringList{"--json", "distribute", "--all", "lines", lines} << 0 << allOk;
        QTest::newRow("distribute in no mode") << QStringList{"distribute", "--all", "rows", lines} << 2 << none;
        QTest::newRow("distribute from no file")
            << QStringList{"distribute", "--all", "lines", m_home.filePath(QStringLiteral("none.txt"))} << 2 << none;
        QTest::newRow("group that is not there") << QStringList{"shell", "--group", "nope", "echo"} << 2 << none;
        QTest::newRow("unknown phone") << QStringList{"shell", "no-such-phone", "echo"} << 2 << none;
        QTest::newRow("no command") << QStringList{"--json"} << 2 << none;
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << none;
        // Status 4 is expected when the console rejects the token.
        QTest::newRow("token refused") << QStringList{"--token", QString(64, QLatin1Char('0')), "devices"} << 4 << none;
        // Status 3 is expected when nothing listens at the given URL; a port fresh from
        // freeTcpPort has no console on it.
        QTest::newRow("console not running")
            << QStringList{"--url", QStringLiteral("http://127.0.0.1:%1").arg(PhoneSimFixture::freeTcpPort()),
                           "devices"}
            << 3 << none;
    }
    void statuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QStringList, phoneStates);
        const Run r = varelctl(args);
        // stderr is shown when the status differs.
        QVERIFY2(r.exitCode == status, r.err.constData());
        if (phoneStates.isEmpty())
            return;
        const QJsonObject job = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("finished"));
        QHash<QString, QString> states;
        for (const QJsonValue &v : job.value(QStringLiteral("phones")).toArray())
            states.insert(v.toObject().value(QStringLiteral("id")).toString(),
                          v.toObject().value(QStringLiteral("state")).toString());
        // States are matched by serial, so the order of the phones array in the output does not
        // matter.
        for (int i = 0; i < kPhones; ++i)
            QCOMPARE(states.value(m_sim->serial(i)), phoneStates.at(i));
        // After the install row, phone 0 must list com.sim.build as installed.
        if (QTest::currentDataTag() == QLatin1String("install one phone refuses"))
            QCOMPARE(m_sim->adbShell(0, QStringLiteral("pm list packages com.sim.build")).outText(),
                     QStringLiteral("package:com.sim.build"));
        if (QTest::currentDataTag() == QLatin1String("shell on every phone")) {
            for (const QJsonValue &v : job.value(QStringLiteral("phones")).toArray())
                QCOMPARE(v.toObject().value(QStringLiteral("output")).toString(), QStringLiteral("hi"));
        }
        if (QTest::currentDataTag() == QLatin1String("screenshots")) {
            for (const QString &serial : m_sim->serials()) {
                QString name = serial;
                name.replace(QLatin1Char(':'), QLatin1Char('_'));
                QCOMPARE(QImage(m_home.filePath(QStringLiteral("shots/%1.png").arg(name))).size(), QSize(360, 640));
            }
        }
    }

    // With --no-wait the command prints only the job id and returns; wait then blocks until the
    // job ends and prints it, and jobs must still list it afterwards.
    void jobWaitedOn()
    {
        Run r = varelctl({QStringLiteral("shell"), QStringLiteral("--no-wait"), QStringLiteral("--all"),
                          QStringLiteral("sleep 1; echo waited")});
        QCOMPARE(r.exitCode, 0);
        const QString id = QString::fromUtf8(r.out).trimmed();
        QVERIFY(!id.isEmpty());
        r = varelctl({QStringLiteral("--json"), QStringLiteral("wait"), id});
        QCOMPARE(r.exitCode, 0);
        const QJsonObject job = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(job.value(QStringLiteral("id")).toString(), id);
        // All three phones must have run the shell command successfully.
        QCOMPARE(job.value(QStringLiteral("succeeded")).toInt(), kPhones);
        r = varelctl({QStringLiteral("--json"), QStringLiteral("jobs")});
        QCOMPARE(r.exitCode, 0);
        bool listed = false;
        for (const QJsonValue &v : QJsonDocument::fromJson(r.out).array())
            listed = listed || v.toObject().value(QStringLiteral("id")).toString() == id;
        QVERIFY(listed);
    }

    // Last: the console ends.
    void endsOnSigterm()
    {
        // A 30 s sleep keeps the job running when SIGTERM arrives.
        const Run r = varelctl({QStringLiteral("shell"), QStringLiteral("--no-wait"), QStringLiteral("--all"),
                                QStringLiteral("sleep 30")});
        QCOMPARE(r.exitCode, 0);
        const QString id = QString::fromUtf8(r.out).trimmed();
        // Waits until every phone's shell has begun the sleep, so the console has live child
        // processes to end.
        for (int i = 0; i < kPhones; ++i)
            QVERIFY(m_sim->waitForEvent(
                i, QStringLiteral("shell"),
                [](const QJsonObject &e) { return e.value(QStringLiteral("command")).toString().contains("sleep 30"); },
                10000));
        const pid_t console = pid_t(m_console.processId());
        // Children are recorded before the signal; at least one per phone is expected.
        const QList<pid_t> children = childrenOf(console);
        QVERIFY(children.size() >= kPhones);
        ::kill(console, SIGTERM);
        QVERIFY(m_console.waitForFinished(15000));
        // A normal exit with code 0 shows SIGTERM was handled rather than killing the console.
        QCOMPARE(m_console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_console.exitCode(), 0);
        // Every child recorded before SIGTERM must be gone, or a zombie, within 5 s.
        for (pid_t child : children)
            QTRY_VERIFY2_WITH_TIMEOUT(!alive(child), qPrintable(QString::number(child)), 5000);
        QFile log(m_home.filePath(QStringLiteral("bin/varel_debug.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // The log must name the cancelled job by its id, and the console's exit with code 0.
        QVERIFY2(text.contains("[automation] stopping: cancelled jobs " + id.toLatin1()), text.right(2000).constData());
        QVERIFY(text.contains("=== varel serve exit (code 0) ==="));
        // And varelctl now says the console is not running.
        QCOMPARE(varelctl({QStringLiteral("devices")}).exitCode, 3);
    }
};

// Runs as a QCoreApplication; the console itself is started as a separate process.
QTEST_GUILESS_MAIN(TestVarelctl)
#include "tst_varelctl.moc"

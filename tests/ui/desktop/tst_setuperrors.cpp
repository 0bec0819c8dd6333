// Each set-up problem as an operator meets it: the real program started from
// a folder of its own with one thing missing or broken, on its own display.
// The problem's line must be in the log and the window must show its message
// (the banner logs what it shows); a screenshot of each look is kept.
#include "phonesimfixture.h"

#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

class TestSetupErrors : public QObject
{
    Q_OBJECT

    QProcess m_xvfb;
    QString m_display;

    static quint16 freePort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

    static QString readLog(const QTemporaryDir &dir)
    {
        QFile f(dir.filePath(QStringLiteral("app/varel_debug.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        // The display number is 230 plus the process id modulo 290, so it falls in 230 to 519; for
        // example, pid 1000 gives 1000 % 290 = 130, so the display is :360. Test processes with
        // different pids usually get different displays.
        m_display = QStringLiteral(":%1").arg(230 + QCoreApplication::applicationPid() % 290);
        // The screen is 1440x860 at 24-bit depth, and "-nolisten tcp" means clients reach the
        // display only through its local socket.
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {m_display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1440x860x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // waitForStarted only reports that the Xvfb process launched, not that the display accepts
        // clients, which is why the wait on the next line follows.
        QVERIFY2(m_xvfb.waitForStarted(5000), "Xvfb is needed (scripts/setup.sh installs it)");
        // This gives Xvfb time to open its display before the first program of a row tries to
        // connect.
        QTest::qWait(800);
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }

    void cleanupTestCase()
    {
        m_xvfb.terminate();
        m_xvfb.waitForFinished(3000);
    }

    // There are four problems, each in two rows: once dark and once light, and once in English and
    // once in Chinese. logLine is a fragment that must appear somewhere in the log. shown is the
    // text the window must report through its "window shows" log line.
    void problemShown_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("shown"); // in the window, in its language
        // Each of the three critical prefixes ends where the program lists the places it searched;
        // some rows check that list further below.
        const QString noAdbLog = "[CRITICAL] [setup] no adb program found; looked in: ";
        const QString adbLog = "[CRITICAL] [setup] adb could not start its server: ";
        const QString noServerLog = "[CRITICAL] [setup] no phone-side server file; looked for: ";
        // This fragment has no "[CRITICAL]" prefix and is matched anywhere in the log; the count
        // check later still requires exactly one critical setup line.
        const QString standInLog = "did not start the stand-in server file";
        QTest::newRow("no adb, dark, zh") << "no-adb" << true << "zh_CN" << noAdbLog << "未找到 adb";
        QTest::newRow("no adb, light, en") << "no-adb" << false << "en" << noAdbLog << "adb was not found";
        QTest::newRow("adb exits, dark, en")
            << "adb-exits" << true << "en" << adbLog << "could not start its server (exit code 1)";
        QTest::newRow("adb exits, light, zh") << "adb-exits" << false << "zh_CN" << adbLog << "无法启动其服务";
        QTest::newRow("no server, dark, zh") << "no-server" << true << "zh_CN" << noServerLog << "缺少手机端服务文件";
        QTest::newRow("no server, light, en")
            << "no-server" << false << "en" << noServerLog << "The phone-side server file \"scrcpy-server\" is missing";
        QTest::newRow("stand-in refused, dark, en")
            << "stand-in" << true << "en" << standInLog << "is the stand-in for simulated phones";
        QTest::newRow("stand-in refused, light, zh")
            << "stand-in" << false << "zh_CN" << standInLog << "模拟手机专用的替代文件";
    }
    void problemShown()
    {
        QFETCH(QString, problem);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, logLine);
        QFETCH(QString, shown);

        // Every file a row makes (program folder, config, data, empty PATH folder) lives under
        // this temporary folder, which is removed when the row ends.
        QTemporaryDir dir;
        const QString app = dir.filePath(QStringLiteral("app"));
        QDir().mkpath(app);
        // The program runs from its own copy, so anything it looks for beside itself is exactly
        // what this row puts there.
        QVERIFY(
            QFile::copy(QStringLiteral(PROGRAM_DIR "/VarelGroupControl"), app + QStringLiteral("/VarelGroupControl")));
        QVERIFY(QFile::copy(QStringLiteral(PROGRAM_DIR "/zh_CN.qm"), app + QStringLiteral("/zh_CN.qm")));
        QVERIFY(QFile::copy(QStringLiteral(PROGRAM_DIR "/VarelMirror.apk"), app + QStringLiteral("/VarelMirror.apk")));
        if (problem != QLatin1String("no-server"))
            QVERIFY(QFile::copy(QStringLiteral(PROGRAM_DIR "/scrcpy-server"), app + QStringLiteral("/scrcpy-server")));
        // The fake adb sits beside the program and is told further down to exit with code 1, which
        // is the code the English row expects to see in the window.
        if (problem == QLatin1String("adb-exits"))
            QVERIFY(QFile::copy(QStringLiteral(FAKE_ADB), app + QStringLiteral("/adb")));

        // A phone whose app_process fails at once refuses any server file, as
        // a real phone refuses the stand-in.
        std::unique_ptr<testsupport::PhoneSimFixture> sim;
        // The simulated phone is made to refuse the server file; if the fixture cannot start, its
        // error text becomes the failure message.
        if (problem == QLatin1String("stand-in")) {
            testsupport::PhoneSimFixture::Options options;
            options.phones = 1;
            options.faults = QStringList{QStringLiteral("reject-server")};
            sim = std::make_unique<testsupport::PhoneSimFixture>(options);
            QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        }

        // Because XDG_CONFIG_HOME points at dir/config below, the program reads this file. For the
        // zh_CN dark row it holds "language=zh_CN" and "darkTheme=true".
        const QString config = dir.filePath(QStringLiteral("config/VarelTeam"));
        QDir().mkpath(config);
        QFile conf(config + QStringLiteral("/" VAREL_DISPLAY_NAME ".conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("[VarelConfig]\nlanguage=%1\ndarkTheme=%2\n")
                       .arg(language, dark ? QStringLiteral("true") : QStringLiteral("false"))
                       .toUtf8());
        conf.close();

        // Without phones: a private adb server port all the same, stopped at the end.
        const quint16 adbPort = freePort();
        // With a simulated phone, the fixture's adb environment is used. Otherwise the system
        // environment gets the private server port, and ADB_MDNS, ADB_USB and ADB_EMU are set to
        // 0.
        QProcessEnvironment env = sim ? sim->adbEnvironment() : QProcessEnvironment::systemEnvironment();
        if (!sim) {
            env.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"), QString::number(adbPort));
            env.insert(QStringLiteral("ADB_MDNS"), QStringLiteral("0"));
            env.insert(QStringLiteral("ADB_USB"), QStringLiteral("0"));
            env.insert(QStringLiteral("ADB_EMU"), QStringLiteral("0"));
        }
        // Its destructor runs at scope exit, including when a failed QVERIFY returns early. It
        // then runs "adb kill-server" on the private port, found through the test's own PATH. With
        // a simulated phone, own is false and nothing is stopped here.
        struct AdbServerStop
        {
            quint16 port;
            bool own;
            ~AdbServerStop()
            {
                if (!own)
                    return;
                QProcess adb;
                QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
                e.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"), QString::number(port));
                adb.setProcessEnvironment(e);
                adb.start(QStringLiteral("adb"), {QStringLiteral("kill-server")});
                adb.waitForFinished(10000);
            }
        } adbServerStop{adbPort, !sim};
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The XDG folders point into the temporary folder, so the program neither reads nor writes
        // the user's real settings and data.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        // This removes any adb path inherited from the outer environment, so only the row's setup
        // decides which adb is found.
        env.remove(QStringLiteral("VRSCRCPY_ADB_PATH"));
        // PATH holds only an empty folder, so neither the program's folder nor PATH has an adb;
        // the log must later list exactly these two places.
        if (problem == QLatin1String("no-adb")) {
            const QString emptyBin = dir.filePath(QStringLiteral("emptybin"));
            QDir().mkpath(emptyBin);
            env.insert(QStringLiteral("PATH"), emptyBin);
        }
        if (problem == QLatin1String("adb-exits")) {
            env.insert(QStringLiteral("FAKE_ADB_MODE"), QStringLiteral("exit"));
            env.insert(QStringLiteral("FAKE_ADB_EXIT"), QStringLiteral("1"));
        }

        // The log is kept beside the screenshots, to read when a row fails.
        const QString keptLog = QStringLiteral(SCREENSHOT_DIR "/setup-%1-%2-%3.log")
                                    .arg(problem, dark ? QStringLiteral("dark") : QStringLiteral("light"), language);
        // Locals are destroyed in reverse order, and dir is declared first, so this destructor
        // copies the log before the folder is deleted, on success or failure alike. The old copy
        // is removed first because QFile::copy does not overwrite an existing file.
        struct KeepLog
        {
            QString from, to;
            ~KeepLog()
            {
                QFile::remove(to);
                QFile::copy(from, to);
            }
        } keepLog{dir.filePath(QStringLiteral("app/varel_debug.log")), keptLog};

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(app + QStringLiteral("/VarelGroupControl"), {});
        QVERIFY(program.waitForStarted());
        // This polls for up to 40 s; if it times out, the whole log is the failure message.
        QTRY_VERIFY2_WITH_TIMEOUT(readLog(dir).contains(logLine), qPrintable(readLog(dir)), 40000);
        // Only one line that has both the banner marker and the expected text counts, so the text
        // appearing in some other log line does not pass.
        auto windowShows = [&dir, &shown] {
            for (const QString &line : readLog(dir).split(QLatin1Char('\n'))) {
                if (line.contains(QLatin1String("[setup] window shows: ")) && line.contains(shown))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(windowShows(), qPrintable(readLog(dir)), 10000);
        const QString log = readLog(dir);
        // The searched places are logged joined by ", ", so this expects the app folder followed
        // by the empty PATH folder.
        if (problem == QLatin1String("no-adb"))
            QVERIFY2(log.contains(app + QStringLiteral(", ") + dir.filePath(QStringLiteral("emptybin"))),
                     qPrintable(log));
        // The server-file search must name the file in the program's folder first, followed by
        // further places.
        if (problem == QLatin1String("no-server"))
            QVERIFY2(log.contains(app + QStringLiteral("/scrcpy-server, ")), qPrintable(log));
        // The log must name this version and the program's folder.
        if (problem == QLatin1String("stand-in"))
            QVERIFY2(log.contains(QStringLiteral("(version 4.1) in ") + app), qPrintable(log));
        // Only the problem made here is reported.
        QCOMPARE(log.count(QLatin1String("[CRITICAL] [setup]")), 1);

        const QString shot = QStringLiteral(SCREENSHOT_DIR "/setup-%1-%2-%3.png")
                                 .arg(problem, dark ? QStringLiteral("dark") : QStringLiteral("light"), language);
        // The first start on a fresh display maps the window a little after
        // the banner exists: grab until the picture is more than black.
        auto grabbed = [this, &shot] {
            QProcess grab;
            grab.start(QStringLiteral("import"), {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                                                  QStringLiteral("root"), shot});
            if (!grab.waitForFinished(20000) || grab.exitCode() != 0)
                return false;
            const QImage image(shot);
            const QRgb corner = image.pixel(image.width() / 2, image.height() - 60);
            return !image.isNull() && corner != qRgb(0, 0, 0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(grabbed(), 15000);

        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }
};

// The test itself opens no window; the window belongs to the child program on the Xvfb display.
QTEST_GUILESS_MAIN(TestSetupErrors)
#include "tst_setuperrors.moc"

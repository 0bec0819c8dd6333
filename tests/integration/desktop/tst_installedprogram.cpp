// `cmake --install` of this build folder into a temporary prefix, then the
// installed program run from there as an operator runs it: it answers
// --help/--version without a display, and on a display, against a simulated
// phone behind a private adb server, it takes its server file, companion
// package and translation from <prefix>/share/varelgroupcontrol.
#include "phonesimfixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Installs the build into a temporary prefix with cmake, checks the installed tree, then runs the
// installed program. With every display variable removed it must answer --help and --version on
// standard output and exit 0 without writing a log. On a private Xvfb display, with adb pointed at
// a simulated phone and the XDG folders redirected into the temporary root, it must log that it
// loaded its translation, server file and companion package from the prefix's share folder. It
// must also find the phone and leave bin/ holding only the two installed programs.
class TestInstalledProgram : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Set in initTestCase; every path helper below builds on it.
    QString m_prefix;
    QProcess m_xvfb;
    QString m_display;

    QString program() const { return m_prefix + QStringLiteral("/bin/VarelGroupControl"); }
    QString data(const QString &name) const { return m_prefix + QStringLiteral("/share/varelgroupcontrol/") + name; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_prefix = m_root.filePath(QStringLiteral("prefix"));
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        // CMAKE_PROGRAM and BUILD_DIR are string macros supplied when the test is built, so the
        // install targets that build folder.
        install.start(QStringLiteral(CMAKE_PROGRAM),
                      {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), m_prefix});
        QVERIFY(install.waitForFinished(120000));
        // Merged channels put the install's error output into readAll for the failure message.
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());

        // The display number comes from the process id and lies between :520 and :819, so parallel
        // test processes rarely pick the same Xvfb display.
        m_display = QStringLiteral(":%1").arg(520 + QCoreApplication::applicationPid() % 300);
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {m_display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY2(m_xvfb.waitForStarted(5000), "Xvfb is needed (scripts/setup.sh installs it)");
        // waitForStarted only means the process exists; the pause gives Xvfb time to accept
        // clients.
        QTest::qWait(800);
    }

    void cleanupTestCase()
    {
        m_xvfb.terminate();
        m_xvfb.waitForFinished(3000);
    }

    void layout_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("program") << "bin/VarelGroupControl" << true;
        QTest::newRow("server file") << "share/varelgroupcontrol/scrcpy-server" << false;
        QTest::newRow("companion package") << "share/varelgroupcontrol/VarelMirror.apk" << false;
        QTest::newRow("translation") << "share/varelgroupcontrol/zh_CN.qm" << false;
        QTest::newRow("backend texts in English") << "share/varelgroupcontrol/en.qm" << false;
        // APP_ID is a string macro joined with the literals at compile time.
        QTest::newRow("desktop entry") << "share/applications/" APP_ID ".desktop" << false;
        QTest::newRow("icon") << "share/icons/hicolor/256x256/apps/" APP_ID ".png" << false;
        QTest::newRow("metainfo") << "share/metainfo/" APP_ID ".metainfo.xml" << false;
        QTest::newRow("command line") << "bin/varelctl" << true;
        QTest::newRow("command line completion") << "share/bash-completion/completions/varelctl" << false;
        QTest::newRow("headless service unit") << "lib/systemd/user/varelgroupcontrol.service" << false;
    }
    void layout()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo info(m_prefix + QLatin1Char('/') + path);
        QVERIFY2(info.isFile(), qPrintable(info.filePath()));
        QVERIFY(info.size() > 0);
        QCOMPARE(info.isExecutable(), executable);
        // Nothing of the build's own folder leaks beside the installed program.
        QStringList bin = QDir(m_prefix + QStringLiteral("/bin")).entryList(QDir::Files);
        bin.sort();
        // entryList sorts by name ignoring case, which puts varelctl first; the case-sensitive
        // sort puts upper-case V first, as the expected list has it.
        QCOMPARE(bin, (QStringList{"VarelGroupControl", "varelctl"}));
    }

    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version") << "--version" << VAREL_DISPLAY_NAME " 6.1.1";
        QTest::newRow("help") << "--help"
                              << "--version  show the version and exit";
    }
    void answersWithoutDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed no display is reachable, so
        // the program must answer before it needs one.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        app.setProcessEnvironment(env);
        app.start(program(), {option});
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        QVERIFY2(out.contains(expected), qPrintable(out));
        QVERIFY2(app.readAllStandardError().isEmpty(), "nothing on standard error");
        // No log is started for an answer.
        QVERIFY(!QFileInfo::exists(m_prefix + QStringLiteral("/bin/varel_debug.log")));
    }

    // An installed program writes its log in the user's state folder, even when
    // its own folder could be written, and leaves bin/ as the package made it.
    void runsFromThePrefix()
    {
        testsupport::PhoneSimFixture::Options options;
        options.phones = 1;
        testsupport::PhoneSimFixture sim(options);
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));

        // The simulator's environment points adb at its private server; the display and XDG
        // variables are added on top of it.
        QProcessEnvironment env = sim.adbEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
        // With XDG_STATE_HOME here the log must appear under state/varelgroupcontrol in the
        // temporary root, not beside the program.
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_root.filePath(QStringLiteral("state")));
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(program(), {});
        QVERIFY(app.waitForStarted());

        const QString logPath = m_root.filePath(QStringLiteral("state/varelgroupcontrol/varel_debug.log"));
        auto log = [&logPath] {
            QFile f(logPath);
            // An absent file reads as empty, so the waits below keep polling until the program has
            // created its log.
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        // The companion package line is awaited first; the translation and server file lines are
        // then read from the same snapshot.
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("[setup] companion package in use:")), 30000);
        const QString text = log();
        QVERIFY2(text.contains(QLatin1String("[language] translation loaded: ") + data(QStringLiteral("zh_CN.qm"))),
                 qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("[setup] server file in use: ") + data(QStringLiteral("scrcpy-server"))),
                 qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("[setup] companion package in use: ") +
                               data(QStringLiteral("VarelMirror.apk"))),
                 qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("[setup] adb in use: ")), qPrintable(text));
        // The simulated phone is found through the private adb server.
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(sim.serial(0)), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(QLatin1String("[setup] adb server is running")), 30000);
        // Any critical line tagged setup fails the run.
        QVERIFY2(!log().contains(QLatin1String("[CRITICAL] [setup]")), qPrintable(log()));

        ::kill(pid_t(app.processId()), SIGTERM);
        // After SIGTERM the program has ten seconds to exit, and it must exit with code 0.
        QVERIFY(app.waitForFinished(10000));
        // What the program said on its way out (a sanitizer's report) names the fault.
        QVERIFY2(app.exitCode() == 0, app.readAllStandardError().right(6000).constData());
        QStringList bin =
            QDir(m_prefix + QStringLiteral("/bin")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
        bin.sort();
        QCOMPARE(bin, (QStringList{QStringLiteral("VarelGroupControl"), QStringLiteral("varelctl")}));
    }
};

QTEST_GUILESS_MAIN(TestInstalledProgram)
#include "tst_installedprogram.moc"

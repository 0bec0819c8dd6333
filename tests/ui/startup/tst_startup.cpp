// The built program started as a user starts it, in a folder of its own: the
// debug log, the load modes, a scan against the real adb, a clean end on SIGTERM.
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Each test copies the built program into a fresh temporary folder and starts it with an
// environment that points at a private X display, a private config home and a private adb server
// port. It then reads the debug log that the program writes beside itself.
class TestStartup : public QObject
{
    Q_OBJECT

    QProcess m_xvfb;
    // The X display given to every started program: the inherited DISPLAY, or the one served by
    // the Xvfb that initTestCase starts when DISPLAY is empty.
    QString m_display;
    // Port of the private adb server, picked once per run, so the program's adb children and
    // adbStderr talk to the same server.
    quint16 m_adbPort = 0;

    // Listening on port 0 lets the system choose an unused local port. The listener closes when
    // `s` leaves scope, which leaves the number free for adb to bind.
    static quint16 freePort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

    // Starts from the system environment and forces the xcb platform on m_display. It sends
    // settings into configHome and sends adb to the private port. The three ADB_* switches are
    // zeroed, which fits the later checks for "devices: 0" and "no devices". VAREL_EMBED_VERBOSE
    // is dropped, so [QmlEmbed] lines appear only where loadModes sets it again.
    QProcessEnvironment environment(const QString &configHome) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"), QString::number(m_adbPort));
        env.insert(QStringLiteral("ADB_MDNS"), QStringLiteral("0"));
        env.insert(QStringLiteral("ADB_USB"), QStringLiteral("0"));
        env.insert(QStringLiteral("ADB_EMU"), QStringLiteral("0"));
        env.remove(QStringLiteral("VAREL_EMBED_VERBOSE"));
        return env;
    }

    // A copy of the program in its own folder, so its log and files are private.
    static QString installCopy(const QTemporaryDir &dir)
    {
        // The copy is named VarelGroupControl inside dir, which is why loadModes puts the module
        // folder of that name under qml/. The copy's result is not checked here; a failed copy
        // shows up later as waitForStarted failing.
        const QString target = dir.filePath(QStringLiteral("VarelGroupControl"));
        QFile::copy(QStringLiteral(PROGRAM_PATH), target);
        return target;
    }

    // Copies files and subfolders recursively. It returns false if `from` is missing, if `to`
    // cannot be made, or at the first copy that fails. QFile::copy does not overwrite, so an
    // existing target file also counts as a failure.
    static bool copyTree(const QString &from, const QString &to)
    {
        QDir source(from);
        if (!source.exists() || !QDir().mkpath(to))
            return false;
        for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString target = to + QLatin1Char('/') + entry.fileName();
            if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
                return false;
        }
        return true;
    }

    // Reads the whole log on every call. A missing or unreadable file gives an empty string, so
    // the QTRY loops keep polling until the program has written the line they wait for.
    static QString readLog(const QTemporaryDir &dir)
    {
        QFile f(dir.filePath(QStringLiteral("varel_debug.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Runs adb against the private server; returns its standard error.
    QByteArray adbStderr(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"), QString::number(m_adbPort));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("adb"), args);
        // Waits up to 15 s; standard error is returned even if adb has not finished by then.
        p.waitForFinished(15000);
        return p.readAllStandardError();
    }

private slots:
    // Reuses DISPLAY when it is set. Otherwise it starts Xvfb on a display numbered 200 to 499
    // from the pid (pid 12345 gives ":245"), so runs side by side are less likely to collide.
    void initTestCase()
    {
        m_adbPort = freePort();
        m_display = qEnvironmentVariable("DISPLAY");
        if (m_display.isEmpty()) {
            m_display = QStringLiteral(":%1").arg(200 + QCoreApplication::applicationPid() % 300);
            m_xvfb.start(QStringLiteral("Xvfb"), {m_display, QStringLiteral("-screen"), QStringLiteral("0"),
                                                  QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            QVERIFY2(m_xvfb.waitForStarted(5000), "Xvfb is needed (scripts/setup.sh installs it)");
            // waitForStarted only says the process was launched; the pause gives Xvfb time to
            // accept clients before the program connects.
            QTest::qWait(800);
        }
    }

    // kill-server stops the private adb server that the program's first scan brought up. Xvfb is
    // stopped only when this test started it; otherwise its state is NotRunning.
    void cleanupTestCase()
    {
        adbStderr({QStringLiteral("kill-server")});
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(3000);
        }
    }

    // Checks the whole life of one run: the start-up log lines, the adb server brought up by the
    // first scan, and a normal exit with code 0 on SIGTERM.
    void startsScansAndEndsOnSigterm()
    {
        QTemporaryDir dir;
        const QString program = installCopy(dir);
        QProcess app;
        app.setProcessEnvironment(environment(dir.filePath(QStringLiteral("config"))));
        app.start(program, {});
        QVERIFY(app.waitForStarted());
        // The 20 s timeout also covers launching the program and connecting to the display.
        QTRY_VERIFY_WITH_TIMEOUT(readLog(dir).contains(QLatin1String("started OK, roots: 1 devices: 0")), 20000);
        // The next start-up line follows at once, but the log may be read between the two.
        QTRY_VERIFY_WITH_TIMEOUT(readLog(dir).contains(QLatin1String("[startup] autoMirror config = true")), 5000);
        const QString log = readLog(dir);
        // The log must begin with '[' and carry the launch banner right after a "][INFO] " prefix.
        QVERIFY(log.startsWith(QLatin1String("[")));
        QVERIFY(log.contains(QLatin1String("][INFO] === varel launch begin === (")));
        QVERIFY(log.contains(QLatin1String("[startup] autoMirror config = true")));
        QVERIFY(!log.contains(QLatin1String("[QmlEmbed]"))); // only with VAREL_EMBED_VERBOSE

        // The first scan ran `adb devices -l`, which brought up the private adb server.
        QTRY_VERIFY_WITH_TIMEOUT(adbStderr({QStringLiteral("get-state")}).contains("no devices"), 20000);

        ::kill(pid_t(app.processId()), SIGTERM);
        // After SIGTERM the program has to leave its event loop by itself: NormalExit, code 0, and
        // the exit banner written to the log.
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(readLog(dir).contains(QLatin1String("=== varel exit (code 0) ===")));
    }

    void loadModes_data()
    {
        QTest::addColumn<QByteArray>("localMain"); // empty: none beside the program
        QTest::addColumn<QString>("expectedLine");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("realDocuments"); // the program's own documents as plain files
        QTest::newRow("compiled-in documents") << QByteArray() << "[QmlEmbed] load mode=QRC (compiled bytecode)" << 0 << false;
        QTest::newRow("plain main.qml wins")
            << QByteArray("import QtQuick 2.15\nimport QtQuick.Window 2.15\nWindow { visible: true; objectName: \"localMain\" }\n")
            << "[QmlEmbed] load mode=FILE (plain qml present)" << 0 << false;
        // The broken document ends the program on its own with 255, so loadModes sends no
        // terminate for this row.
        QTest::newRow("broken main.qml") << QByteArray("this is not qml {") << "Failed to load QML, no root objects" << 255 << false;
        QTest::newRow("real documents as files") << QByteArray() << "[QmlEmbed] load mode=FILE (plain qml present)" << 0 << true;
    }
    // Each row gets its own folder, with an optional main.qml or copied source documents beside
    // the program. Verbose embedding is on, and a config sets autoMirror to false. The test then
    // checks the exit code and the load-mode line.
    void loadModes()
    {
        QFETCH(QByteArray, localMain);
        QFETCH(QString, expectedLine);
        QFETCH(int, exitCode);
        QFETCH(bool, realDocuments);
        QTemporaryDir dir;
        const QString program = installCopy(dir);
        // The source documents are laid out as plain files beside the program: qml/, UIBase/, and
        // the VarelGroupControl module under qml/.
        if (realDocuments) {
            // The program file takes the module's name beside it, so the module goes under qml/.
            const QString src = QStringLiteral(SOURCE_DIR "/src/");
            QVERIFY(copyTree(src + QLatin1String("qml"), dir.filePath(QStringLiteral("qml"))));
            QVERIFY(copyTree(src + QLatin1String("UIBase"), dir.filePath(QStringLiteral("UIBase"))));
            QVERIFY(copyTree(src + QLatin1String("VarelGroupControl"), dir.filePath(QStringLiteral("qml/VarelGroupControl"))));
        }
        if (!localMain.isEmpty()) {
            QDir(dir.path()).mkdir(QStringLiteral("qml"));
            QFile f(dir.filePath(QStringLiteral("qml/main.qml")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(localMain);
        }
        // Verbose embedding is on for every row, because each expected line except the broken
        // one's is a [QmlEmbed] line.
        QProcessEnvironment env = environment(dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("VAREL_EMBED_VERBOSE"), QStringLiteral("1"));
        // autoMirror off: the start-up line says so.
        QDir(dir.path()).mkpath(QStringLiteral("config/VarelTeam"));
        // The file sits under XDG_CONFIG_HOME/VarelTeam/<VAREL_DISPLAY_NAME>.conf. Seeing
        // "autoMirror config = false" in the log shows the program read this file, not its
        // default.
        QFile conf(dir.filePath(QStringLiteral("config/VarelTeam/") + QStringLiteral(VAREL_DISPLAY_NAME) + QStringLiteral(".conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[VarelConfig]\nautoMirror=false\n");
        conf.close();

        QProcess app;
        app.setProcessEnvironment(env);
        app.start(program, {});
        QVERIFY(app.waitForStarted());
        // Only rows expected to run are stopped, and only once start-up has reached the config
        // line; the broken row must end by itself within the 15 s below.
        if (exitCode == 0) {
            QTRY_VERIFY_WITH_TIMEOUT(readLog(dir).contains(QLatin1String("[startup] autoMirror config = false")), 20000);
            app.terminate();
        }
        QVERIFY(app.waitForFinished(15000));
        // For running rows this is the exit code after terminate(), which must still be 0.
        QCOMPARE(app.exitCode(), exitCode);
        QVERIFY2(readLog(dir).contains(expectedLine), qPrintable(readLog(dir)));
        if (realDocuments) {
            // Every document and import must resolve from the files, not only the root.
            const QString log = readLog(dir);
            // Any of these messages in the log means some document or import failed to resolve
            // from the copied files.
            for (const char *fault : {"Error", "is not a type", "not installed", "is not defined", "Cannot assign"})
                QVERIFY2(!log.contains(QLatin1String(fault)), qPrintable(log));
        }
    }
};

// The test process needs no GUI of its own; only the started program draws on the display.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

// The installed-program rules as tables: which copy of a program file wins,
// where the log goes, what --help/--version answer, how the set-up check
// tells the stand-in server file and lists adb's search places, and how
// stored layout values are brought within the screen.
#include "datapaths.h"
#include "discovery/setupcheck.h"
#include "services/languagemanagebridge.h"
#include "startupargs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

// Each private slot pair runs as a table. The _data slot adds named rows of columns, and the
// matching slot fetches one row per run. A new case is one more newRow line whose values follow
// the column order declared above it.
class TestDesktopRules : public QObject
{
    Q_OBJECT

    static void touch(const QString &path, const QByteArray &content = "x")
    {
        // Parent folders are made first, so a path several levels deep inside the temporary folder
        // can be written in one call, as the lookup test does for prefix/share/varelgroupcontrol.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // QVERIFY inside this void helper returns from the helper only. A failed open is still
        // recorded as a test failure, but the caller goes on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private slots:
    // Files present: b = beside the program, u = user's data folder, i = installed data folder.
    void programFileLookup_data()
    {
        // The present column is a set of letters, one per copy to create; an empty expected means
        // no copy is found.
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("beside only") << "b"
                                     << "b";
        QTest::newRow("installed only") << "i"
                                        << "i";
        QTest::newRow("user only") << "u"
                                   << "u";
        QTest::newRow("beside wins over installed") << "bi"
                                                    << "b";
        QTest::newRow("beside wins over user") << "bu"
                                               << "b";
        QTest::newRow("user wins over installed") << "ui"
                                                  << "u";
        QTest::newRow("all three") << "bui"
                                   << "b";
        QTest::newRow("none") << ""
                              << "";
        // A folder of the file's name is not the file.
        QTest::newRow("folder beside, file installed") << "Bi"
                                                       << "i";
    }
    // Each run builds a fresh layout under a temporary root: prefix/bin as the program folder,
    // prefix/share/varelgroupcontrol as the installed data folder, and a user data folder under
    // home.
    void programFileLookup()
    {
        QFETCH(QString, present);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString appDir = root.filePath(QStringLiteral("prefix/bin"));
        const QString userData = root.filePath(QStringLiteral("home/.local/share/varelgroupcontrol"));
        QDir().mkpath(appDir);
        const QString name = QStringLiteral("scrcpy-server");
        const QString beside = appDir + QLatin1Char('/') + name;
        const QString user = userData + QLatin1Char('/') + name;
        // The installed copy sits in the share folder next to bin. For appDir root/prefix/bin the
        // path is root/prefix/share/varelgroupcontrol/scrcpy-server.
        const QString installed = root.filePath(QStringLiteral("prefix/share/varelgroupcontrol/")) + name;
        if (present.contains(QLatin1Char('b')))
            touch(beside);
        // B makes a folder, not a file, at the beside path, so findProgramFile has to skip it.
        if (present.contains(QLatin1Char('B')))
            QDir().mkpath(beside);
        if (present.contains(QLatin1Char('u')))
            touch(user);
        if (present.contains(QLatin1Char('i')))
            touch(installed);
        // Maps the expected letter back to its full path. An empty letter gives an empty QString,
        // which findProgramFile must return when no file is found.
        const QString want = expected == QLatin1String("b")   ? beside
                             : expected == QLatin1String("u") ? user
                             : expected == QLatin1String("i") ? installed
                                                              : QString();
        QCOMPARE(platform::findProgramFile(appDir, userData, name), want);
        // The candidate list does not depend on which files exist. It is always beside, user,
        // installed, the same order in which findProgramFile prefers them.
        QCOMPARE(platform::programFileCandidates(appDir, userData, name), (QStringList{beside, user, installed}));
    }

    // The variable column is the base-directory value, passed straight in, and an empty string
    // counts as unset. An absolute value is used for both the state and the data folder, with
    // varelgroupcontrol appended.
    void xdgFolders_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("data");
        QTest::newRow("unset") << ""
                               << "/home/op/.local/state/varelgroupcontrol"
                               << "/home/op/.local/share/varelgroupcontrol";
        QTest::newRow("absolute") << "/var/x"
                                  << "/var/x/varelgroupcontrol"
                                  << "/var/x/varelgroupcontrol";
        // XDG base directories given as relative paths are ignored.
        QTest::newRow("relative ignored") << "rel/x"
                                          << "/home/op/.local/state/varelgroupcontrol"
                                          << "/home/op/.local/share/varelgroupcontrol";
    }
    void xdgFolders()
    {
        QFETCH(QString, variable);
        QFETCH(QString, state);
        QFETCH(QString, data);
        // Taking the variable and home as arguments keeps the process environment out of the test,
        // so /home/op need not exist.
        QCOMPARE(platform::userStateFolder(variable, QStringLiteral("/home/op")), state);
        QCOMPARE(platform::userDataFolder(variable, QStringLiteral("/home/op")), data);
    }

    void logPath_data()
    {
        // programFolderWritable decides where the log is expected. installedLayout adds
        // share/varelgroupcontrol beside bin, which sends the log to the state folder even though
        // bin can be written.
        QTest::addColumn<bool>("programFolderWritable");
        QTest::addColumn<bool>("installedLayout");
        QTest::newRow("writable program folder") << true << false;
        // /proc cannot be written to, not even by root.
        QTest::newRow("read-only program folder") << false << false;
        // <prefix>/bin beside <prefix>/share/varelgroupcontrol, writable or not.
        QTest::newRow("installed program") << false << true;
    }
    void logPath()
    {
        QFETCH(bool, programFolderWritable);
        QFETCH(bool, installedLayout);
        QTemporaryDir root;
        // The writable and installed rows use root/bin. The read-only row uses /proc, which mkpath
        // leaves as it is because it already exists.
        const QString appDir =
            programFolderWritable || installedLayout ? root.filePath(QStringLiteral("bin")) : QStringLiteral("/proc");
        QDir().mkpath(appDir);
        if (installedLayout)
            QDir().mkpath(root.filePath(QStringLiteral("share/varelgroupcontrol")));
        const QString state = root.filePath(QStringLiteral("state"));
        const QString path = platform::debugLogPath(appDir, state, root.filePath(QStringLiteral("home")));
        // Example: for the read-only row with state root/state, the log is
        // root/state/varelgroupcontrol/varel_debug.log. For the writable row it is
        // root/bin/varel_debug.log.
        const QString expected = programFolderWritable ? appDir + QStringLiteral("/varel_debug.log")
                                                       : state + QStringLiteral("/varelgroupcontrol/varel_debug.log");
        QCOMPARE(path, expected);
        // The folder exists, so the log can be opened, and no probe file is left behind.
        QVERIFY(QFileInfo(QFileInfo(path).absolutePath()).isDir());
        // An empty file list also shows that debugLogPath creates only the log's folder, not the
        // log file itself.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // Unlike the log, the operator file folder is the state folder itself, with nothing
        // appended. Only program folder writability decides it, so the installed row expects
        // state.
        QCOMPARE(platform::operatorFileFolder(appDir, state), programFolderWritable ? appDir : state);
    }

    void earlyAnswer_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("textStart");
        // Every row expects exit code 0. handled tells whether the program answers and stops
        // before starting, and textStart is how the printed text must begin.
        QTest::newRow("no arguments") << QStringList{} << false << "";
        QTest::newRow("version") << QStringList{"--version"} << true << "VarelGroupControl 6.1.1\n";
        QTest::newRow("short version") << QStringList{"-v"} << true << "VarelGroupControl 6.1.1\n";
        QTest::newRow("help") << QStringList{"--help"} << true << "Usage: prog [options]";
        QTest::newRow("short help") << QStringList{"-h"} << true << "Usage: prog [options]";
        // Only the first recognized option counts, so --version before --help gives the version
        // line.
        QTest::newRow("first one wins") << QStringList{"--version", "--help"} << true << "VarelGroupControl 6.1.1";
        QTest::newRow("after a Qt option") << QStringList{"-platform", "xcb", "--help"} << true << "Usage:";
        // Arguments that are neither help nor version are left alone and do not make the call
        // handled.
        QTest::newRow("Qt options left alone") << QStringList{"-platform", "offscreen", "-angle"} << false << "";
        // Matching is whole-word: --versions and the single-dash -help are neither version nor
        // help.
        QTest::newRow("not a prefix match") << QStringList{"--versions", "-help"} << false << "";
    }
    void earlyAnswer()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, handled);
        QFETCH(QString, textStart);
        // All QByteArray storage is filled before any pointer is taken, so no later push_back can
        // move the bytes that argv points into. argv[0] is prog, which the usage line echoes.
        std::vector<QByteArray> bytes{QByteArrayLiteral("prog")};
        for (const QString &a : args)
            bytes.push_back(a.toUtf8());
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        // The program name and version are passed in, so the expected version line is
        // VarelGroupControl 6.1.1 whatever the build's own identity.
        const startupargs::EarlyAnswer answer =
            startupargs::earlyAnswer(int(argv.size()), argv.data(), "VarelGroupControl", "6.1.1");
        QCOMPARE(answer.handled, handled);
        // On failure the message shows the whole returned text, not only whether its start
        // matched.
        QVERIFY2(answer.text.startsWith(textStart.toUtf8()), answer.text.constData());
        QCOMPARE(answer.exitCode, 0);
        // Help text must also name the varelgroupcontrol command, which the textStart check alone
        // would not catch.
        if (args.contains(QStringLiteral("--help")) && answer.text.startsWith("Usage"))
            QVERIFY(answer.text.contains("varelgroupcontrol"));
    }

    void standInServerFile_data()
    {
        // Only the row named java archive is expected not to match. Empty content and text
        // starting with PK but lacking the bytes after it both make isStandInServerFile return
        // true.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("standIn");
        QTest::newRow("stand-in text") << QByteArray("VarelGroupControl stand-in server file\n") << true;
        QTest::newRow("java archive") << QByteArray("PK\x03\x04\x14\x00\x08\x00", 8) << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("PK without the zip mark") << QByteArray("PKxx") << true;
    }
    void standInServerFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, standIn);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scrcpy-server"));
        touch(path, content);
        // The check reads the file from disk, so each row writes its content to scrcpy-server in a
        // fresh temporary folder.
        QCOMPARE(SetupCheck::isStandInServerFile(path), standIn);
    }

    void adbSearchPlaces_data()
    {
        // path is a PATH-style value split on colons. The program folder /opt/v always comes
        // first, empty entries are dropped, and a folder listed again, /opt/v included, appears
        // once.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("places");
        QTest::newRow("program folder first") << "/usr/bin:/bin" << QStringList{"/opt/v", "/usr/bin", "/bin"};
        QTest::newRow("empty entries skipped") << "::/usr/bin:" << QStringList{"/opt/v", "/usr/bin"};
        QTest::newRow("duplicates once") << "/opt/v:/bin:/bin" << QStringList{"/opt/v", "/bin"};
        QTest::newRow("no PATH") << "" << QStringList{"/opt/v"};
    }
    void adbSearchPlaces()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, places);
        QCOMPARE(SetupCheck::adbSearchPlaces(QStringLiteral("/opt/v"), path), places);
    }

    void sidebarWidth_data()
    {
        // The rows show the rule. A stored width below 100, including 0 and negatives, becomes
        // 326. A larger one is kept up to half the screen width, and the result never drops below
        // 100.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("expected");
        QTest::newRow("default") << 326 << 1920 << 326;
        QTest::newRow("below the least") << 99 << 1920 << 326;
        QTest::newRow("zero or unreadable") << 0 << 1920 << 326;
        QTest::newRow("negative") << -5 << 1920 << 326;
        QTest::newRow("the least") << 100 << 1920 << 100;
        QTest::newRow("wide but fits") << 900 << 1920 << 900;
        QTest::newRow("half the screen") << 960 << 1920 << 960;
        // Half of 1920 is 960, so any larger stored width, even 99999999, is cut to 960.
        QTest::newRow("covers the window") << 99999999 << 1920 << 960;
        // On a 1024-wide screen the cap is 512, so 700 becomes 512.
        QTest::newRow("small screen") << 700 << 1024 << 512;
        // Half of 150 is 75, below the least, so 100 wins over the screen cap.
        QTest::newRow("tiny screen keeps the least") << 500 << 150 << 100;
        // With a screen width of 0 the test expects a fixed cap of 652 rather than half the
        // screen.
        QTest::newRow("no screen known") << 99999999 << 0 << 652;
    }
    void sidebarWidth()
    {
        QFETCH(int, stored);
        QFETCH(int, screenWidth);
        QFETCH(int, expected);
        QCOMPARE(LanguageManageBridge::sidebarWidthFor(stored, screenWidth), expected);
    }

    void scale_data()
    {
        // The stored value is a percentage. Zero or negative counts as 100, and the rest is kept
        // within 50 to 400 before dividing by 100, so 150 gives 1.5 and 5 gives 0.5.
        QTest::addColumn<int>("stored");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("default") << 100 << 1.0;
        QTest::newRow("zero counts as 100") << 0 << 1.0;
        QTest::newRow("negative counts as 100") << -40 << 1.0;
        QTest::newRow("larger") << 150 << 1.5;
        QTest::newRow("too small") << 5 << 0.5;
        QTest::newRow("the least") << 50 << 0.5;
        QTest::newRow("the most") << 400 << 4.0;
        QTest::newRow("huge") << 99999999 << 4.0;
    }
    void scale()
    {
        QFETCH(int, stored);
        QFETCH(qreal, expected);
        QCOMPARE(LanguageManageBridge::scaleFor(stored), expected);
    }
};

// Runs the slots under a QCoreApplication rather than a GUI application.
QTEST_GUILESS_MAIN(TestDesktopRules)
#include "tst_desktoprules.moc"

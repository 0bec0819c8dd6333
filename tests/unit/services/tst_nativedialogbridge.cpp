// Data paths and the desktop requests of the native-dialog service: the user
// data and screenshot rules over a table of environments, path normalisation,
// the folder picker's start folder and openPath, with the desktop stubbed.
#include "appidentity.h"
#include "desktopservices.h"
#include "services.h"
#include "services/nativedialogbridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Tests NativeDialogBridge with the desktop replaced. initTestCase installs recording handlers for
// folder opening, file selection and folder picking, so openPath and getExistingDirectory can be
// checked without any window. init empties the records before each test. The static rules
// userDataFolderFor and screenshotFolderFor take their environment values as arguments and are
// checked over tables. localDataPath and openPath are run live against APPDATA and XDG_DATA_HOME
// pointing into the temporary folder.
class TestNativeDialogBridge : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folders passed to the folder opener, in call order.
    QStringList m_opened;
    // The files passed to the file selector, in call order.
    QStringList m_selected;
    // The start folder of each picker call, so a test can check both the start and how many times
    // the picker opened.
    QStringList m_pickerStarts;
    // The folder the picker returns. init empties it, and an empty answer stands for a cancelled
    // picker.
    QString m_pickerAnswer;

private slots:
    void initTestCase()
    {
        appidentity::apply();
        // Each handler reports success. The handlers capture this, which lives for the whole run.
        platform::setFolderOpener([this](const QString &p) {
            m_opened << p;
            return true;
        });
        platform::setFileSelector([this](const QString &p) {
            m_selected << p;
            return true;
        });
        platform::setFolderPicker([this](const QString &, const QString &start) {
            m_pickerStarts << start;
            return m_pickerAnswer;
        });
    }
    void init()
    {
        m_opened.clear();
        m_selected.clear();
        m_pickerStarts.clear();
        m_pickerAnswer.clear();
    }

    void userDataRule_data()
    {
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("appDataLocation");
        QTest::addColumn<QString>("expected");
        // A non-empty APPDATA wins, and the app folder is placed directly in it.
        QTest::newRow("APPDATA set") << "/home/u/roam"
                                     << "/home/u/.local/share/VarelTeam/App"
                                     << "/home/u/roam/VarelMirror";
        // Without APPDATA, the per-application location is stepped up two levels, here from
        // .../share/VarelTeam/App to .../share, and the app folder is placed there.
        QTest::newRow("APPDATA empty") << ""
                                       << "/home/u/.local/share/VarelTeam/App"
                                       << "/home/u/.local/share/VarelMirror";
        QTest::newRow("Windows roaming") << ""
                                         << "C:/Users/u/AppData/Roaming/VarelTeam/App"
                                         << "C:/Users/u/AppData/Roaming/VarelMirror";
        // With no location, or one like /app where the second step up has nowhere to go, the
        // install folder plus /userdata is used.
        QTest::newRow("no per-application folder") << ""
                                                   << ""
                                                   << "/opt/varel/userdata";
        QTest::newRow("too shallow to step up twice") << ""
                                                      << "/app"
                                                      << "/opt/varel/userdata";
        // /a/b steps up twice to the root, so the app folder lands directly under /.
        QTest::newRow("two levels below the root") << ""
                                                   << "/a/b"
                                                   << "/VarelMirror";
    }
    void userDataRule()
    {
        QFETCH(QString, appData);
        QFETCH(QString, appDataLocation);
        QFETCH(QString, expected);
        QCOMPARE(NativeDialogBridge::userDataFolderFor(appData, appDataLocation, QStringLiteral("/opt/varel")),
                 expected);
    }

    // The live function reads the environment and creates the subfolders.
    void localDataPathUsesAppDataFirst()
    {
        const QString appData = m_dir.filePath(QStringLiteral("roaming"));
        qputenv("APPDATA", appData.toUtf8());
        const QString path = backend::nativeDialog()->localDataPath();
        // Unset right after the call, so later tests do not inherit the temporary APPDATA.
        qunsetenv("APPDATA");
        QCOMPARE(QDir::fromNativeSeparators(path), appData + QStringLiteral("/VarelMirror"));
        // The live call also creates the db, logs and remotekeys subfolders.
        for (const char *sub : {"db", "logs", "remotekeys"})
            QVERIFY2(QFileInfo(appData + "/VarelMirror/" + sub).isDir(), sub);
    }

    void localDataPathWithoutAppData()
    {
        const QString xdgData = m_dir.filePath(QStringLiteral("xdgdata"));
        qputenv("XDG_DATA_HOME", xdgData.toUtf8());
        // APPDATA is set to an empty value rather than unset, which the rule treats as having no
        // APPDATA.
        qputenv("APPDATA", "");
        const QString path = backend::nativeDialog()->localDataPath();
        qunsetenv("APPDATA");
        qunsetenv("XDG_DATA_HOME");
        // The per-application folder is xdgdata/<organisation>/<name>.
        QCOMPARE(QDir::fromNativeSeparators(path), xdgData + QStringLiteral("/VarelMirror"));
        QVERIFY(QFileInfo(xdgData + "/VarelMirror/db").isDir());
    }

    void screenshotRule_data()
    {
        QTest::addColumn<QString>("pictures");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        // The system pictures folder is used as it is, whatever its name.
        QTest::newRow("pictures folder") << "/home/u/Bilder"
                                         << "/home/u"
                                         << "/home/u/Bilder";
        // With no pictures folder, Pictures under home is used, and with neither, screenshots
        // under the install folder.
        QTest::newRow("no pictures folder") << ""
                                            << "/home/u"
                                            << "/home/u/Pictures";
        QTest::newRow("no home either") << ""
                                        << ""
                                        << "/opt/varel/screenshots";
    }
    void screenshotRule()
    {
        QFETCH(QString, pictures);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QCOMPARE(NativeDialogBridge::screenshotFolderFor(pictures, home, QStringLiteral("/opt/varel")), expected);
    }

    void normalizePath_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/tmp/a"
                               << "/tmp/a";
        // Whitespace, including a trailing newline, is trimmed. A file URL of any letter case is
        // turned into a local path with %20 decoded.
        QTest::newRow("trimmed") << "  /tmp/a \n"
                                 << "/tmp/a";
        QTest::newRow("file url") << "file:///tmp/a%20b"
                                  << "/tmp/a b";
        QTest::newRow("upper-case scheme") << "FILE:///tmp/x"
                                           << "/tmp/x";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalizePath()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Converting separators lets the forward-slash expectations hold on Windows too.
        QCOMPARE(QDir::fromNativeSeparators(NativeDialogBridge::normalizePath(input)), expected);
    }

    void scriptsFolderBesideProgram()
    {
        auto *bridge = backend::nativeDialog();
        const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/scripts");
        QCOMPARE(QDir::fromNativeSeparators(bridge->scriptsPath()), expected);
        QVERIFY(QFileInfo(expected).isDir());
        // scriptsFolderUrl is a file URL of the same folder. The three slashes show a local,
        // absolute URL.
        QCOMPARE(QUrl(bridge->scriptsFolderUrl()).toLocalFile(), expected);
        QVERIFY(bridge->scriptsFolderUrl().startsWith(QLatin1String("file:///")));
        QCOMPARE(bridge->appTitle(), appidentity::displayName());
    }

    void pickerStartFolder_data()
    {
        QTest::addColumn<QString>("startPath");
        QTest::addColumn<QString>("expectedStart");
        const QString dir = m_dir.path();
        // A start given as a file URL or as a plain path reaches the picker as the same folder. An
        // empty start becomes home, and a folder that does not exist becomes an empty start, left
        // to the picker's own default.
        QTest::newRow("file url") << QUrl::fromLocalFile(dir).toString() << dir;
        QTest::newRow("plain path") << dir << dir;
        QTest::newRow("empty: home") << "" << QDir::homePath();
        QTest::newRow("unusable: picker default") << dir + "/missing/folder"
                                                  << "";
    }
    void pickerStartFolder()
    {
        QFETCH(QString, startPath);
        QFETCH(QString, expectedStart);
        // The picker's answer is returned unchanged by getExistingDirectory.
        m_pickerAnswer = m_dir.path();
        QCOMPARE(backend::nativeDialog()->getExistingDirectory(QStringLiteral("t"), startPath), m_dir.path());
        // Exactly one picker call, with the expected start folder.
        QCOMPARE(m_pickerStarts, QStringList{expectedStart});
    }

    void pickerCancelledGivesEmpty()
    {
        // init left the answer empty, so the picker acts cancelled and the bridge returns an empty
        // string.
        QCOMPARE(backend::nativeDialog()->getExistingDirectory(QStringLiteral("t"), QString()), QString());
    }

    void openPathCreatesMissingFolder()
    {
        const QString missing = m_dir.filePath(QStringLiteral("new/deeper"));
        // A missing folder given as a file URL is created with its missing parent and then opened
        // as a folder.
        backend::nativeDialog()->openPath(QUrl::fromLocalFile(missing).toString());
        QVERIFY(QFileInfo(missing).isDir());
        QCOMPARE(m_opened, QStringList{missing});
        QVERIFY(m_selected.isEmpty());
    }

    void openPathSelectsFile()
    {
        const QString file = m_dir.filePath(QStringLiteral("shot.png"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // An existing file is shown selected in its folder instead of being opened.
        backend::nativeDialog()->openPath(file);
        QCOMPARE(m_selected, QStringList{file});
        QVERIFY(m_opened.isEmpty());
    }

    void openPathEmptyOpensUserData()
    {
        const QString appData = m_dir.filePath(QStringLiteral("roaming2"));
        qputenv("APPDATA", appData.toUtf8());
        // A path that is blank after trimming opens the user data folder, found by the APPDATA
        // rule.
        backend::nativeDialog()->openPath(QStringLiteral("  "));
        qunsetenv("APPDATA");
        QCOMPARE(m_opened, QStringList{appData + QStringLiteral("/VarelMirror")});
    }
};

QTEST_GUILESS_MAIN(TestNativeDialogBridge)
#include "tst_nativedialogbridge.moc"

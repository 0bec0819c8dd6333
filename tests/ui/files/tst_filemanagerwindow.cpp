// The file manager window of the real program on a simulated phone: the
// device menu and the device window's title bar open it; it browses into a
// folder of awkward names, pulls a folder past a file the phone refuses (the
// reason shown beside the folder), takes files the way a drop hands them
// over, and is photographed in dark and light, English and Chinese.
#include "mainwindowworld.h"
#include "quickitems.h"

#include <QDir>
#include <QTemporaryDir>

class TestFileManagerWindow : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;
    QQuickWindow *m_files = nullptr;

    QObject *viewModel() const { return qvariant_cast<QObject *>(m_files->property("viewModel")); }
    bool loaded() const
    {
        return QTest::qWaitFor([this] { return !viewModel()->property("loading").toBool(); }, 20000);
    }
    bool openPath(const QString &path)
    {
        QMetaObject::invokeMethod(viewModel(), "open", Q_ARG(QString, path));
        return loaded() && viewModel()->property("path").toString() == path;
    }
    QQuickItem *item(const QString &name) const { return quickitems::find(m_files->contentItem(), name); }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        QString error;
        QVERIFY2(m_world.start(MainWindowWorld::replayPhones(1), &error), qPrintable(error));
        const QString setup =
            QStringLiteral("mkdir -p '/sdcard/Download/Album 2024/inner' && cd /sdcard/Download && "
                           "echo a > 'Album 2024/inner/one.txt' && echo b > 'Album 2024/private.txt' && "
                           "chmod 000 'Album 2024/private.txt' && echo c > 'it'\\''s \"quoted\" $HOME.txt' && "
                           "echo d > '照片 二〇二四.jpg' && printf 'line\\nfeed' > 'two\nlines.txt' && "
                           "ln -s /sdcard/DCIM 'camera link' && mkdir 'empty folder'");
        QVERIFY(m_world.sim->adbShell(0, setup).ok());
    }
    void cleanupTestCase() { m_world.stop(); }

    // The device menu carries the entry; the device window's title bar its button.
    void openers()
    {
        QObject *menu = m_world.window->findChild<QObject *>(QStringLiteral("deviceMenu"));
        QVERIFY(menu);
        QVERIFY(menu->findChild<QObject *>(QStringLiteral("menuFileManager")));
        QObject *tools = qvariant_cast<QObject *>(m_world.window->property("toolWindows"));
        QVERIFY(tools);
        QVariant w;
        QVERIFY(QMetaObject::invokeMethod(tools, "window", Q_RETURN_ARG(QVariant, w), Q_ARG(QVariant, "fileManager")));
        m_files = qobject_cast<QQuickWindow *>(qvariant_cast<QObject *>(w));
        QVERIFY(m_files);
        // The device menu's entry does this with the device the menu was opened on.
        menu->setProperty("curDeviceViewModel", QVariant::fromValue<QObject *>(m_world.device(0)));
        QObject *entry = menu->findChild<QObject *>(QStringLiteral("menuFileManager"));
        QVERIFY(QMetaObject::invokeMethod(entry, "triggered"));
        QVERIFY(QTest::qWaitForWindowExposed(m_files));
        QCOMPARE(viewModel()->property("serial").toString(), m_world.sim->serial(0));
        QVERIFY(loaded());
        QCOMPARE(viewModel()->property("path").toString(), QStringLiteral("/sdcard"));
    }

    // What a drop hands the window: file URLs, pushed into the folder shown.
    void pushDropped()
    {
        QVERIFY(m_files);
        // Outcome words are kept in the language they were written in.
        QVERIFY(MainWindowWorld::applyLook(m_world.window, true, QStringLiteral("en")));
        QVERIFY(openPath(QStringLiteral("/sdcard/Download")));
        QTemporaryDir local;
        QFile f(local.filePath("dropped file.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dropped");
        f.close();
        QSignalSpy finished(viewModel(), SIGNAL(operationFinished(QString, int, int, QString)));
        QVERIFY(QMetaObject::invokeMethod(m_files, "pushFiles",
                                          Q_ARG(QVariant, QVariantList{QUrl::fromLocalFile(f.fileName())})));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().at(2).toInt(), 0);
        QVERIFY(loaded());
        QCOMPARE(m_world.sim->adbShell(0, "cat '/sdcard/Download/dropped file.txt'").outText(),
                 QStringLiteral("dropped"));
    }

    void browseAndPull()
    {
        QVERIFY(m_files);
        QVERIFY(openPath(QStringLiteral("/sdcard/Download")));
        QObject *entries = qvariant_cast<QObject *>(viewModel()->property("entries"));
        QCOMPARE(entries->property("count").toInt(), 7);
        QTemporaryDir dest;
        m_files->setProperty("pullFolder", dest.path());
        int row = -1;
        QVERIFY(QMetaObject::invokeMethod(entries, "indexOf", Q_RETURN_ARG(int, row), Q_ARG(QString, "Album 2024")));
        QVERIFY(row >= 0);
        QMetaObject::invokeMethod(entries, "selectOnly", Q_ARG(int, row));
        QSignalSpy finished(viewModel(), SIGNAL(operationFinished(QString, int, int, QString)));
        QVERIFY(QMetaObject::invokeMethod(m_files, "pullSelected"));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().at(1).toInt(), 1);
        QCOMPARE(finished.first().at(2).toInt(), 1);
        QFile one(dest.filePath("Album 2024/inner/one.txt"));
        QVERIFY(one.open(QIODevice::ReadOnly));
        QCOMPARE(one.readAll(), QByteArray("a\n"));
        // The refusal is written beside the folder it happened in.
        bool noteShown = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QQuickItem *note : quickitems::findVisible(m_files->contentItem(), QStringLiteral("fileNote")))
                    noteShown |= note->isVisible() && note->property("text").toString().contains("Permission denied");
                return noteShown;
            },
            5000));
    }

    void looks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("dark-en") << true << "en";
        QTest::newRow("light-en") << false << "en";
        QTest::newRow("dark-zh") << true << "zh_CN";
        QTest::newRow("light-zh") << false << "zh_CN";
    }
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QVERIFY(m_files);
        QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, language));
        QTest::qWait(300);
        QVERIFY(QDir().mkpath(QStringLiteral(SCREENSHOT_DIR)));
        const QString file = QStringLiteral(SCREENSHOT_DIR "/filemanager-%1.png").arg(QTest::currentDataTag());
        QVERIFY(m_files->grabWindow().save(file));
        qInfo().noquote() << "screenshot:" << file;
    }
};

QTEST_MAIN(TestFileManagerWindow)
#include "tst_filemanagerwindow.moc"

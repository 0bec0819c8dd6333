// The settings window's "Phone connection" lines in the real main window:
// which adb, server file (marked as the stand-in) and companion package the
// console uses, in both languages and both themes, with screenshots.
#include "discovery/setupcheck.h"
#include "mainwindowworld.h"
#include "services.h"
#include "services/nativedialogbridge.h"

#include <QtTest>

// One main window with one simulated phone is started for the whole class, and every row reuses
// it, changing only theme and language through applyLook.
class TestSetupSettings : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;

    // The settings window is recognised as the first child that has an applyTheme() method. The
    // result is null if no child has one or if that child is not a QQuickWindow.
    QQuickWindow *settingWindow() const
    {
        for (QObject *o : m_world.window->findChildren<QObject *>()) {
            if (o->metaObject()->indexOfMethod("applyTheme()") >= 0)
                return qobject_cast<QQuickWindow *>(o);
        }
        return nullptr;
    }
    // A missing row gives "<no row name>" instead of an empty string, so a failed comparison names
    // the row that was not found.
    QString hintOf(QQuickWindow *window, const char *row) const
    {
        QObject *item = window->findChild<QObject *>(QLatin1String(row));
        return item ? item->property("hint").toString() : QStringLiteral("<no row %1>").arg(QLatin1String(row));
    }

private slots:
    void initTestCase()
    {
        // Nothing here starts Xvfb; an X display must already be set in the environment.
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        testsupport::PhoneSimFixture::Options o;
        o.phones = 1;
        o.size = QSize(720, 1280);
        QString error;
        QVERIFY2(m_world.start(o, &error), qPrintable(error));
        // Running the setup check once before any row fills in the adb path and server file that
        // the settings lines show.
        backend::setupCheck()->run();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    void cleanupTestCase()
    {
        // The language is put back to English before the world stops.
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        m_world.stop();
    }

    void linesInUse_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("standInWord");
        QTest::addColumn<QString>("heading");
        QTest::newRow("dark en") << true << "en"
                                 << " (stand-in: simulated phones only)"
                                 << "Phone connection";
        QTest::newRow("light en") << false << "en"
                                  << " (stand-in: simulated phones only)"
                                  << "Phone connection";
        QTest::newRow("dark zh") << true << "zh_CN"
                                 << "（替代文件：仅用于模拟手机）"
                                 << "手机连接";
        QTest::newRow("light zh") << false << "zh_CN"
                                  << "（替代文件：仅用于模拟手机）"
                                  << "手机连接";
    }
    void linesInUse()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, standInWord);
        QFETCH(QString, heading);
        // The look is applied to the main window before the settings window is shown, so the hints
        // and heading are read in the row's language.
        QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, language));
        QQuickWindow *window = settingWindow();
        QVERIFY(window);
        window->setVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        const QString appDir = QCoreApplication::applicationDirPath();
        // The stand-in server file beside this program, the adb of the private server's PATH.
        QCOMPARE(hintOf(window, "setupServerRow"), appDir + QStringLiteral("/scrcpy-server") + standInWord);
        QCOMPARE(hintOf(window, "setupAdbRow"), backend::setupCheck()->adbPath());
        // Without this, an empty adb path on both sides would let the comparison above pass.
        QVERIFY(!backend::setupCheck()->adbPath().isEmpty());
        QObject *section = window->findChild<QObject *>(QStringLiteral("setupSection"));
        QVERIFY(section);
        QCOMPARE(section->property("title").toString(), heading);

        // Scrolled to the end, where the section is.
        auto *scroll = window->findChild<QQuickItem *>(QStringLiteral("settingScrollView"));
        QVERIFY(scroll);
        auto *flick = qvariant_cast<QQuickItem *>(scroll->property("contentItem"));
        QVERIFY(flick);
        // This scrolls to the bottom: contentY = max(0, contentHeight - height). For example,
        // content 2000 high in an 800 view gives 1200, and content shorter than the view gives 0.
        flick->setProperty("contentY", qMax(0.0, flick->property("contentHeight").toReal() - flick->height()));
        // This leaves time for the scrolled view to render before the grab.
        QTest::qWait(300);
        const QString file = QStringLiteral(SCREENSHOT_DIR "/settings-setup-%1-%2.png")
                                 .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), language);
        QVERIFY(window->grabWindow().save(file));
        window->setVisible(false);
    }

    // No desktop portal here (the session bus points nowhere): "Change" opens
    // Qt's own folder dialog, and its choice becomes the screenshot path.
    void folderDialogWithoutPortal()
    {
        // Without a native folder picker, "Change" must fall back to Qt's own dialog, which is
        // what this test drives.
        QVERIFY(!backend::nativeDialog()->hasFolderPicker());
        QQuickWindow *window = settingWindow();
        window->setVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *change = window->findChild<QQuickItem *>(QStringLiteral("screenshotPathChangeButton"));
        QVERIFY(change);
        // The button's clicked signal is emitted directly instead of simulating a mouse press.
        QVERIFY(QMetaObject::invokeMethod(change, "clicked"));
        QObject *holder = window->findChild<QObject *>(QStringLiteral("qtFolderDialog"));
        QVERIFY(holder);
        QObject *dialog = qvariant_cast<QObject *>(holder->property("dialog"));
        QVERIFY2(dialog, "Qt's folder dialog was not created");
        QTRY_VERIFY(dialog->property("visible").toBool());
        QVERIFY(dialog->property("selectFolder").toBool());

        QTemporaryDir chosen;
        // Calling the dialog's "chosen" with the folder's URL acts as a user pick. The config must
        // then hold the folder's local path, polled because the update may arrive later.
        QVERIFY(QMetaObject::invokeMethod(dialog, "chosen", Q_ARG(QUrl, QUrl::fromLocalFile(chosen.path()))));
        QObject *config = qvariant_cast<QObject *>(m_world.window->property("config"));
        QTRY_COMPARE(config->property("screenshotPath").toString(), chosen.path());
        QMetaObject::invokeMethod(dialog, "close");
        window->setVisible(false);
    }
};

// QTEST_MAIN gives the test a full GUI application, because the main and settings windows live in
// this process.
QTEST_MAIN(TestSetupSettings)
#include "tst_setupsettings.moc"

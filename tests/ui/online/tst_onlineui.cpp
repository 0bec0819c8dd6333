// The console's online services on a real display against a loopback HTTPS
// server: the served links in the title bar, the update offer five seconds
// after start, the download window with its progress, cancel and failure
// message (screenshots in both themes and languages). With ONLINE_UI_MODE=hang
// both addresses point at a server that never answers: the window comes up
// with its built-in links all the same.
#include "appidentity.h"
#include "bridge.h"
#include "displayguard.h"
#include "onlineserver.h"
#include "phonesimfixture.h"
#include "quickitems.h"
#include "services/languagemanagebridge.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <QDir>
#include <QLibrary>
#include <QLibraryInfo>

#include <memory>

// Declared ahead of the class because initTestCase calls it first, before any fetch can load the
// bearer plugins; its definition follows the class.
void holdBearerPlugins();

// QtTest runs these slots in declaration order, and they depend on one another: offerAfterStart
// leaves the offer popup open, downloadWindowProgressAndCancel requires it open and takes it, and
// failedDownloadShowsTheMessage reuses the upgrade window that the cancel hid.
class TestOnlineUi : public QObject
{
    Q_OBJECT

    // The window scans for phones: a private adb server keeps that scan (and its
    // daemon) away from the user's own server on the default port.
    std::unique_ptr<testsupport::PhoneSimFixture> m_sim;
    // The loopback server holds the manifest, the links file and the package. Its CA file reaches
    // the code under test through VAREL_TEST_CA_FILE.
    std::unique_ptr<OnlineServer> m_https;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    // The object named onlineServices. It supplies the upgradeWindow, offerPopup and offerTimer
    // properties that the slots read.
    QObject *m_services = nullptr;
    // The package payload. Its size is the upper bound a partial download must stay below.
    QByteArray m_package;
    // Read once, when the test object is built in main. In hang mode, every slot after the links
    // check returns at once.
    bool m_hang = qgetenv("ONLINE_UI_MODE") == "hang";

    // Finds the object with an applyTheme() method (the last match wins) and the window's config.
    // It sets the theme and the language, then waits 300 ms so the change is drawn before a
    // screenshot. It returns false, without touching anything, if either object is missing.
    bool applyLook(bool dark, const QString &language)
    {
        QObject *settingWindow = nullptr;
        for (QObject *o : m_window->findChildren<QObject *>()) {
            if (o->metaObject()->indexOfMethod("applyTheme()") >= 0)
                settingWindow = o;
        }
        QObject *config = qvariant_cast<QObject *>(m_window->property("config"));
        if (!settingWindow || !config)
            return false;
        config->setProperty("darkTheme", dark);
        QMetaObject::invokeMethod(settingWindow, "applyTheme");
        backend::languageManage()->setCurrentLanguage(language);
        QTest::qWait(300);
        return true;
    }

    void shoot(QQuickWindow *window, const QString &name)
    {
        // SCREENSHOT_DIR is a string literal spliced into the path by concatenation. The directory
        // is created on every call, so any slot may shoot first.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        QVERIFY(window->grabWindow().save(QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(name)));
    }

    QString titleLinkText(int i)
    {
        QQuickItem *link = quickitems::find(m_window->contentItem(), QStringLiteral("titleLink%1").arg(i));
        // An empty string when the link item is absent, so a contains() check fails instead of
        // dereferencing null.
        return link ? link->property("text").toString() : QString();
    }

    QQuickWindow *upgradeWindow() { return qvariant_cast<QQuickWindow *>(m_services->property("upgradeWindow")); }
    QObject *offerPopup() { return qvariant_cast<QObject *>(m_services->property("offerPopup")); }

private slots:
    void initTestCase()
    {
        // Must come before the first fetch; otherwise the plugins could already be loaded without
        // the unload guard.
        holdBearerPlugins();
        m_sim = std::make_unique<testsupport::PhoneSimFixture>();
        // The window scans for phones as soon as it loads, so the private adb server and its
        // environment must exist before main.qml.
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        m_sim->useAdbEnvironmentHere();
        m_https = std::make_unique<OnlineServer>(true);
        QVERIFY(m_https->start());
        qputenv("VAREL_TEST_CA_FILE", m_https->caFile().toUtf8());
        // The numbers 0 to 59999, one per line: 10×2 + 90×3 + 900×4 + 9000×5 + 50000×6 = 348890
        // bytes.
        for (int i = 0; i < 60000; ++i)
            m_package += QByteArray::number(i) + '\n';
        m_https->put(QStringLiteral("VarelGroupControl.zip"), m_package);
        // The manifest carries this hex SHA-256 and a URL under slow/. The download test expects
        // to catch it partway, with some bytes received but fewer than the package size.
        const QByteArray sum = QCryptographicHash::hash(m_package, QCryptographicHash::Sha256).toHex();
        m_https->put(QStringLiteral("manifest.js"), "var VarelUpdate = {\"version\":\"6.2.0\",\"url\":\"" +
                                                        m_https->url("slow/VarelGroupControl.zip").toUtf8() +
                                                        "\",\"sha256\":\"" + sum + "\",\"downcode\":\"x7k2\"};");
        // The served links carry a ## colour placeholder. enableAd false is checked against the
        // window's property in servedLinksInTheTitleBar.
        m_https->put(
            QStringLiteral("links.js"),
            "var VarelLinks = {\"helpDoc\":\"<a style='color:##;' href='https://docs.example/'>Served help</a>\","
            "\"officialGroup\":\"<a style='color:##;' href='https://group.example/'>Served group</a>\","
            "\"enableAd\":false};");
        // Both URLs are set before main.qml loads. In hang mode both point under hang/ on the same
        // server.
        qputenv("VAREL_TEST_UPDATE_MANIFEST_URL", m_https->url(m_hang ? "hang/manifest.js" : "manifest.js").toUtf8());
        qputenv("VAREL_TEST_LINK_CONFIG_URL", m_https->url(m_hang ? "hang/links.js" : "links.js").toUtf8());

        // Clears settings left by earlier runs, so the window starts from its defaults.
        QSettings().clear();
        backend::registerTypes();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        backend::languageManage()->setQmlEngine(m_engine.get());
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->addImportPath(QStringLiteral("qrc:/qml"));
        m_engine->load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window && QTest::qWaitForWindowExposed(m_window));
        m_services = m_window->findChild<QObject *>(QStringLiteral("onlineServices"));
        QVERIFY(m_services);
    }

    void cleanupTestCase()
    {
        // Cancels any running download before the engine goes. This happens only when initTestCase
        // got as far as finding the services.
        if (m_services)
            QMetaObject::invokeMethod(upgradeWindow(), "cancel");
        m_engine.reset();
        // The engine is dropped before the simulator, so the window's adb use ends before its
        // server stops.
        m_sim.reset();
    }

    void servedLinksInTheTitleBar()
    {
        if (m_hang) {
            // Nothing arrives; the built-in links stay and no offer comes.
            QTest::qWait(1000);
            QVERIFY(titleLinkText(0).contains(QStringLiteral("href")));
            QVERIFY(!titleLinkText(0).contains(QStringLiteral("Served")));
            QVERIFY(!offerPopup()->property("opened").toBool());
            return;
        }
        // Up to 15 seconds for the served links to replace the built-in ones in the first title
        // link.
        QTRY_VERIFY_WITH_TIMEOUT(titleLinkText(0).contains(QStringLiteral("Served help")), 15000);
        QVERIFY(titleLinkText(1).contains(QStringLiteral("Served group")));
        QVERIFY(titleLinkText(0).contains(QStringLiteral("https://docs.example/")));
        QVERIFY(!m_window->property("enableAd").toBool());
        shoot(m_window, QStringLiteral("main_served_links"));
    }

    void offerAfterStart()
    {
        if (m_hang)
            return;
        // The offer waits 5000 ms after start; the popup is then polled for up to 20 seconds.
        auto *timer = m_services->property("offerTimer").value<QObject *>();
        QVERIFY(timer);
        QCOMPARE(timer->property("interval").toInt(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(offerPopup()->property("opened").toBool(), 20000);
        QCOMPARE(m_window->property("updateVersion").toString(), QStringLiteral("6.2.0"));
        const QString text = offerPopup()->property("message").toString();
        QVERIFY2(text.contains(QStringLiteral("6.2.0")) && text.contains(QStringLiteral("x7k2")), qPrintable(text));
        for (bool dark : {false, true})
            for (const QString &lang : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
                QVERIFY(applyLook(dark, lang));
                // The text follows the language it is built in.
                QMetaObject::invokeMethod(m_services, "showOffer");
                QTest::qWait(300);
                shoot(m_window, QStringLiteral("update_offer_%1_%2").arg(dark ? "dark" : "light", lang));
            }
        // Back to light and English, the look the next slots start from.
        QVERIFY(applyLook(false, QStringLiteral("en")));
    }

    void downloadWindowProgressAndCancel()
    {
        if (m_hang)
            return;
        // The popup opened in offerAfterStart is still open here; taking it swaps the main window
        // for the upgrade window.
        QVERIFY(offerPopup()->property("opened").toBool());
        QMetaObject::invokeMethod(offerPopup(), "taken");
        QQuickWindow *upgrade = upgradeWindow();
        QTRY_VERIFY(upgrade->isVisible());
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(upgrade));
        int shots = 0;
        for (bool dark : {false, true})
            for (const QString &lang : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
                QVERIFY(applyLook(dark, lang));
                // Between 0 and 348890 bytes received, with downloading still true: the shot is
                // taken mid-download, once per look.
                QTRY_VERIFY_WITH_TIMEOUT(upgrade->property("received").toDouble() > 0, 10000);
                QVERIFY(upgrade->property("received").toDouble() < m_package.size());
                QVERIFY(upgrade->property("downloading").toBool());
                shoot(upgrade, QStringLiteral("upgrade_downloading_%1_%2").arg(dark ? "dark" : "light", lang));
                ++shots;
            }
        QCOMPARE(shots, 4);
        // Cancelling hides the upgrade window, brings the main window back, resets received to 0
        // and leaves no varel_update_* file in Downloads.
        QMetaObject::invokeMethod(upgrade, "cancel");
        QTRY_VERIFY(!upgrade->isVisible());
        QTRY_VERIFY(m_window->isVisible());
        QCOMPARE(upgrade->property("received").toDouble(), 0.0);
        QVERIFY(QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                    .entryList({QStringLiteral("varel_update_*")}, QDir::Files)
                    .isEmpty());
    }

    void failedDownloadShowsTheMessage()
    {
        if (m_hang)
            return;
        QQuickWindow *upgrade = upgradeWindow();
        auto *box = upgrade->findChild<QQuickWindow *>(QStringLiteral("upgradeMessageBox"));
        QVERIFY(box);
        for (bool dark : {false, true})
            for (const QString &lang : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
                QVERIFY(applyLook(dark, lang));
                // The window was hidden by the earlier cancel, so it is shown again for each of
                // the four looks.
                upgrade->show();
                // A page that does not exist: the server answers 404.
                QMetaObject::invokeMethod(
                    upgrade, "startDownload",
                    Q_ARG(QVariant, m_https->url(QStringLiteral("missing/VarelGroupControl.zip"))));
                QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 15000);
                QVERIFY(QTest::qWaitForWindowExposed(box));
                QTest::qWait(200);
                const QString message = box->property("message").toString();
                // The failure message spans more than one line.
                QVERIFY2(message.contains(QLatin1Char('\n')), qPrintable(message));
                shoot(box, QStringLiteral("upgrade_failed_%1_%2").arg(dark ? "dark" : "light", lang));
                auto *retry = upgrade->findChild<QQuickItem *>(QStringLiteral("upgradeRetryButton"));
                // Retry stays disabled while the message box is up; dismissing the box enables it
                // again.
                QVERIFY(retry && !retry->isEnabled());
                QMetaObject::invokeMethod(box, "dismiss");
                QVERIFY(retry->isEnabled());
            }
        // Stops the last attempt so cleanupTestCase finds nothing running, then restores light and
        // English.
        QMetaObject::invokeMethod(upgrade, "cancel");
        QVERIFY(applyLook(false, QStringLiteral("en")));
    }
};

// Fetching loads Qt's bearer plugins, and Qt unloads them before the exit
// leak check: the blocks the connman one keeps for the process then show with
// no module to name, past the sanitizer's suppression of that plugin. Held
// loaded, they stay named.
void holdBearerPlugins()
{
    // Static, so the QLibrary objects live until exit. With PreventUnloadHint, a loaded plugin
    // stays mapped even when Qt unloads its own handle.
    static QList<QLibrary *> held;
    const QDir bearers(QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/bearer"));
    // Only *.so files in the plugins' bearer directory are taken. A library that fails to load is
    // deleted rather than kept.
    for (const QString &file : bearers.entryList({QStringLiteral("*.so")}, QDir::Files)) {
        auto *library = new QLibrary(bearers.filePath(file));
        library->setLoadHints(QLibrary::PreventUnloadHint);
        if (library->load())
            held << library;
        else
            delete library;
    }
}

int main(int argc, char *argv[])
{
    testsupport::DisplayGuard display;
    // Set before QGuiApplication is built, because the platform plugin is chosen in its
    // constructor. The DisplayGuard is created before both.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    appidentity::apply();
    TestOnlineUi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_onlineui.moc"

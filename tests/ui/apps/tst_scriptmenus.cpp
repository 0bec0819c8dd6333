// The tool bar's "Adb script" and "Auto.js script" menus as an operator meets
// them: three simulated phones behind the real adb, script files in the
// scripts folder beside the program. A file runs on the selected phones in
// file order, the engine's install reaches them, read-me files get no button;
// screenshots of both menus in both themes and both languages.
#include "mainwindowworld.h"
#include "quickitems.h"

#include <QDir>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlExpression>

namespace {
// Three replayed phones are started, and select() walks every index below this count.
constexpr int kPhones = 3;
// Package name that each selected phone's package_installed event must carry after the engine
// install from the Auto.js menu.
const QString kCompanion = QStringLiteral("daz.oruvurovor.uvodazedidu");
} // namespace

// QtTest runs the private slots in declaration order against the one MainWindowWorld started in
// initTestCase. Selection, script files and language therefore carry over from one test to the
// next.
class TestScriptMenus : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;

    QObject *config() const { return qvariant_cast<QObject *>(m_world.window->property("config")); }
    // Menus are found as QObject children of the window by object name, so this is null when no
    // such child exists.
    QObject *menu(const char *name) const { return m_world.window->findChild<QObject *>(QLatin1String(name)); }
    QQuickItem *item(const QString &name) const { return quickitems::find(m_world.window->contentItem(), name); }
    // Searches only inside one menu's content item. A name used in both menus, such as
    // installEngineButton or stopAllScriptsButton, then resolves to the button of the menu asked
    // for. It is null when the menu is missing.
    QQuickItem *itemIn(const char *menuName, const QString &name) const
    {
        QObject *m = menu(menuName);
        return m ? quickitems::find(qvariant_cast<QQuickItem *>(m->property("contentItem")), name) : nullptr;
    }
    // Empty when the mainToast object is missing, so QTRY comparisons keep retrying instead of
    // dereferencing null.
    QString toastText() const
    {
        QObject *t = m_world.window->findChild<QObject *>(QStringLiteral("mainToast"));
        return t ? t->property("message").toString() : QString();
    }
    // Clicks the target's centre, mapped into window coordinates; the target must not be null.
    void click(QQuickItem *target)
    {
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(target, 0.5, 0.5));
    }
    // False when the button is missing or the menu does not report opened within 3000 ms. qWaitFor
    // keeps the event loop running while it waits.
    bool openMenu(const char *button, const char *name)
    {
        QQuickItem *b = item(QLatin1String(button));
        if (!b)
            return false;
        click(b);
        QObject *m = menu(name);
        return m && QTest::qWaitFor([m] { return m->property("opened").toBool(); }, 3000);
    }
    // Closes both menus whichever one is open, then waits up to 2000 ms for both to be hidden. The
    // wait's result is discarded, so a menu still visible does not fail the calling test here.
    void closeMenus()
    {
        for (const char *name : {"adbScriptMenu", "autoJsScriptMenu"})
            QMetaObject::invokeMethod(menu(name), "close");
        (void)QTest::qWaitFor(
            [this] {
                return !menu("adbScriptMenu")->property("visible").toBool() &&
                       !menu("autoJsScriptMenu")->property("visible").toBool();
            },
            2000);
    }
    // Sets every phone's selection flag; phones not listed are deselected, so select({}) clears
    // the selection.
    void select(const QList<int> &phones)
    {
        for (int i = 0; i < kPhones; ++i)
            m_world.device(i)->setSelect(phones.contains(i));
    }
    // Writes into the scripts folder next to the test executable and truncates any earlier
    // content. A failed QVERIFY here returns from this helper only.
    static void writeScript(const QString &name, const QByteArray &bytes)
    {
        QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/scripts/") + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    // The scripts folder is emptied and refilled before the world starts, so the program sees
    // exactly these files. They cover adb files (.txt, .sh), Auto.js files in either letter case,
    // read-me files in both languages that must get no button, and a .md file that no menu lists.
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        QDir scripts(QCoreApplication::applicationDirPath() + QStringLiteral("/scripts"));
        scripts.removeRecursively();
        QVERIFY(QDir().mkpath(scripts.path()));
        // CRLF line endings and a leading rem line; the later run test expects only the two input
        // lines on the phones.
        writeScript(QStringLiteral("tap and swipe.txt"),
                    "rem two steps\r\ninput tap 100 200\r\ninput swipe 1 2 3 4\r\n");
        writeScript(QStringLiteral("home.sh"), "adb shell input keyevent 3\n");
        writeScript(QStringLiteral("readme.txt"), "how the scripts folder works\n");
        writeScript(QStringLiteral("说明.txt"), "说明\n");
        writeScript(QStringLiteral("签到.txt"), "input tap 5 5\n");
        writeScript(QStringLiteral("hello.js"), "toast('hello');\n");
        writeScript(QStringLiteral("Collect.JS"), "log('collect');\n");
        writeScript(QStringLiteral("notes.md"), "not a script\n");
        auto o = MainWindowWorld::replayPhones(kPhones);
        QString error;
        QVERIFY2(m_world.start(o, &error), qPrintable(error));
        // SCREENSHOT_DIR is a compile definition; the screenshots test saves its pictures there.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    // The last screenshots row leaves zh_CN set; the language goes back to en before the world
    // stops.
    void cleanupTestCase()
    {
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        m_world.stop();
    }

    void menusListTheScriptFiles()
    {
        QVERIFY(openMenu("adbScriptButton", "adbScriptMenu"));
        // The list may not be filled when the menu first opens; QTRY retries until the first
        // file's button appears.
        QTRY_VERIFY(item(QStringLiteral("scriptFile_tap and swipe.txt")));
        for (const QString &shown : {"scriptFile_tap and swipe.txt", "scriptFile_home.sh", "scriptFile_签到.txt"})
            QTRY_VERIFY2(item(shown) && item(shown)->isVisible(), qPrintable(shown));
        // A read-me file passes whether its button is absent or present but hidden.
        for (const QString &hidden : {"scriptFile_readme.txt", "scriptFile_说明.txt"})
            QVERIFY2(!item(hidden) || !item(hidden)->isVisible(), qPrintable(hidden));
        QVERIFY(!item(QStringLiteral("scriptFile_notes.md")));
        QVERIFY(!item(QStringLiteral("scriptFile_hello.js")));
        // The install button exists in the adb menu but must stay hidden there;
        // installEngineFromTheMenu expects it visible in the Auto.js menu.
        QVERIFY(!itemIn("adbScriptMenu", QStringLiteral("installEngineButton"))->isVisible());
        closeMenus();
        QVERIFY(openMenu("autoJsScriptButton", "autoJsScriptMenu"));
        QTRY_VERIFY(item(QStringLiteral("scriptFile_hello.js")));
        QVERIFY(item(QStringLiteral("scriptFile_Collect.JS")));
        closeMenus();
        // A file added while the program runs shows up.
        writeScript(QStringLiteral("later.txt"), "input tap 9 9\n");
        // later.txt was written while the program runs; its button has up to 5000 ms to appear.
        QVERIFY(openMenu("adbScriptButton", "adbScriptMenu"));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("scriptFile_later.txt")), 5000);
        closeMenus();
    }

    void fileRunsOnSelectedPhonesInOrder()
    {
        // Phones 0 and 2 are selected and phone 1 is not; phone 1 is the negative check below.
        select({0, 2});
        // Per-phone counts of shell events before the click, so only events caused by this click
        // are compared.
        QList<int> before;
        for (int i = 0; i < kPhones; ++i)
            before << m_world.sim->events(i, QStringLiteral("shell")).size();
        QVERIFY(openMenu("adbScriptButton", "adbScriptMenu"));
        QQuickItem *file = nullptr;
        // The double parentheses allow the assignment inside QTRY_VERIFY; file keeps the last
        // found item.
        QTRY_VERIFY((file = item(QStringLiteral("scriptFile_tap and swipe.txt"))));
        click(file);
        // The file has three lines. The expected count of 2 matches its two input lines, not the
        // rem line.
        QTRY_COMPARE(toastText(), QStringLiteral("脚本已下发 2 条命令"));
        // Collects only commands beginning with "input " that came after the baseline, in event
        // order; other shell commands are ignored.
        auto inputs = [&](int phone) {
            QStringList seen;
            const QList<QJsonObject> shells = m_world.sim->events(phone, QStringLiteral("shell"));
            for (int i = before[phone]; i < shells.size(); ++i) {
                const QString c = shells.at(i).value(QStringLiteral("command")).toString();
                if (c.startsWith(QLatin1String("input ")))
                    seen << c;
            }
            return seen;
        };
        for (int phone : {0, 2}) {
            // First waits up to 15 s until both commands have arrived, then requires the file's
            // exact order.
            QTRY_COMPARE_WITH_TIMEOUT(inputs(phone).size(), 2, 15000);
            QCOMPARE(inputs(phone), (QStringList{"input tap 100 200", "input swipe 1 2 3 4"}));
        }
        // The unselected phone must have received no input command since the baseline.
        for (const QJsonObject &e : m_world.sim->events(1, QStringLiteral("shell")).mid(before[1]))
            QVERIFY(!e.value(QStringLiteral("command")).toString().startsWith(QLatin1String("input ")));
        closeMenus();
    }

    void installEngineFromTheMenu()
    {
        select({0, 1});
        QVERIFY(openMenu("autoJsScriptButton", "autoJsScriptMenu"));
        QQuickItem *install = itemIn("autoJsScriptMenu", QStringLiteral("installEngineButton"));
        QVERIFY(install && install->isVisible());
        click(install);
        // Clicking install must close the menu.
        QTRY_VERIFY(!menu("autoJsScriptMenu")->property("opened").toBool());
        const QString done = QStringLiteral("脚本引擎已安装到 2 台设备");
        // Accepts either the in-progress toast or the finished one, because the install may finish
        // before this check first sees the toast.
        QTRY_VERIFY(toastText() == QStringLiteral("脚本引擎安装中，请稍候（首次安装较慢）") || toastText() == done);
        for (int phone : {0, 1}) {
            // waitForEvent also looks at past events, so a phone that finished early still passes.
            // Each phone has up to 30 s.
            QVERIFY(m_world.sim->waitForEvent(
                phone, QStringLiteral("package_installed"),
                [](const QJsonObject &e) { return e.value(QStringLiteral("package")).toString() == kCompanion; },
                30000));
        }
        // Counts over the whole run, so phone 2 must not have received any package install in this
        // world so far.
        QCOMPARE(m_world.sim->eventCount(2, QStringLiteral("package_installed")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), done, 15000);
    }

    void nothingSelectedShowsTheTip()
    {
        select({});
        QVERIFY(openMenu("adbScriptButton", "adbScriptMenu"));
        QQuickItem *file = nullptr;
        QTRY_VERIFY((file = item(QStringLiteral("scriptFile_home.sh"))));
        // Baseline of shell events over all phones (-1) before the click.
        const int shells = m_world.sim->events(-1, QStringLiteral("shell")).size();
        click(file);
        QTRY_COMPARE(toastText(), QStringLiteral("Please select device first"));
        // Gives a wrongly sent command 300 ms to show up before the check below.
        QTest::qWait(300);
        // The keyevent line of home.sh must reach no phone.
        for (const QJsonObject &e : m_world.sim->events(-1, QStringLiteral("shell")).mid(shells))
            QVERIFY(!e.value(QStringLiteral("command")).toString().contains(QLatin1String("keyevent")));
        // Stop all still goes to the backend, which names the missing selection.
        click(itemIn("adbScriptMenu", QStringLiteral("stopAllScriptsButton")));
        // The stop-all button closes the menu even with nothing selected.
        QTRY_VERIFY(!menu("adbScriptMenu")->property("opened").toBool());
        // The tip from the menu above is checked in English, while this message from the backend
        // is checked in Chinese.
        QTRY_COMPARE(toastText(), QStringLiteral("请先选择设备"));
    }

    // Four rows, both themes in both languages. stopText is the stop button's text in that row's
    // language.
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("stopText");
        QTest::newRow("dark-en") << true << "en"
                                 << "Stop all scripts";
        QTest::newRow("light-en") << false << "en"
                                  << "Stop all scripts";
        QTest::newRow("dark-zh_CN") << true << "zh_CN" << QString::fromUtf8("停止所有脚本");
        QTest::newRow("light-zh_CN") << false << "zh_CN" << QString::fromUtf8("停止所有脚本");
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, stopText);
        // applyLook switches theme and language of the main window in one call.
        QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, language));
        select({0});
        // Builds the object names from the prefix; for example "adb" gives "adbScriptButton" and
        // "adbScriptMenu".
        for (const char *which : {"adb", "autoJs"}) {
            const QByteArray button = QByteArray(which) + "ScriptButton";
            const QByteArray name = QByteArray(which) + "ScriptMenu";
            QVERIFY(openMenu(button.constData(), name.constData()));
            auto *stop = itemIn(name.constData(), QStringLiteral("stopAllScriptsButton"));
            QVERIFY(stop);
            // Waiting for the translated stop text confirms the language switch reached the menu
            // before the picture is taken.
            QTRY_COMPARE(stop->property("text").toString(), stopText);
            QTest::qWait(1500); // let the popup settle
            // For example scriptmenu-adb-dark-en.png, with the data tag naming theme and language.
            const QString file = QStringLiteral(SCREENSHOT_DIR "/scriptmenu-%1-%2.png")
                                     .arg(QString::fromLatin1(which), QString::fromLatin1(QTest::currentDataTag()));
            QVERIFY(m_world.window->grabWindow().save(file));
            qInfo().noquote() << "screenshot:" << file;
            closeMenus();
        }
    }
};

// QTEST_MAIN makes the application object and runs the slots in declaration order.
QTEST_MAIN(TestScriptMenus)
#include "tst_scriptmenus.moc"

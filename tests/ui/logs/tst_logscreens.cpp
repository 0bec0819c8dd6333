// The running console's phone logs on a real display: the device menu's live
// log window fills with the phone's coloured lines and filters them, says so
// when the phone drops and goes on when it returns; the tool bar collects the
// selected phones' logs into one folder with a row a phone. Screenshots of
// both windows in the four looks.
#include "logs/collectlogsviewmodel.h"
#include "logs/logviewmodel.h"
#include "mainwindowworld.h"

#include <QDir>
#include <QQmlProperty>

namespace {
constexpr int kPhones = 3;
// This is the index of the one phone that receives the log fault options and whose live log window
// the slots open.
constexpr int kLogging = 0;

// Searches the visual tree depth first and returns the first item whose objectName matches, or
// null.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// These are the data rows shared by both look slots. The four tags, such as dark-en, also name the
// screenshots.
void looks()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("language");
    QTest::newRow("dark-en") << true << "en";
    QTest::newRow("light-en") << false << "en";
    QTest::newRow("dark-zh_CN") << true << "zh_CN";
    QTest::newRow("light-zh_CN") << false << "zh_CN";
}
} // namespace

// The slots share m_world and m_log and run in the order written. Every log slot after
// deviceMenuOpensTheLog uses m_log and logModel() without a null check.
class TestLogScreens : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;
    // Set by deviceMenuOpensTheLog; it stays null until then.
    QQuickWindow *m_log = nullptr;

    QObject *toolWindows() const { return m_world.window->findChild<QObject *>(QStringLiteral("toolWindows")); }
    logs::LogViewModel *logModel() const
    {
        // Gives null while no log window has been opened.
        return m_log ? qvariant_cast<logs::LogViewModel *>(m_log->property("viewModel")) : nullptr;
    }
    QString stateText() const
    {
        // Gives an empty string when the window has no logStateText item.
        QQuickItem *t = findItem(m_log->contentItem(), QStringLiteral("logStateText"));
        return t ? t->property("text").toString() : QString();
    }
    // Waits 400 ms for painting, then saves "<name>-<tag>.png", e.g. livelog-light-zh_CN.png.
    void shoot(QQuickWindow *window, const QString &name)
    {
        QTest::qWait(400);
        const QString file =
            QStringLiteral(SCREENSHOT_DIR "/%1-%2.png").arg(name, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(window->grabWindow().save(file));
        qInfo().noquote() << "screenshot:" << file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        auto o = MainWindowWorld::replayPhones(kPhones);
        // Only the logging phone gets these fault options, and they are passed to the simulator as
        // written.
        o.perPhone[kLogging].faults << QStringLiteral("log-rate=300") << QStringLiteral("log-levels=VDIWEF");
        QString error;
        QVERIFY2(m_world.start(o, &error), qPrintable(error));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        QTRY_COMPARE_WITH_TIMEOUT(m_world.mirroringCount(), kPhones, 60000);
    }
    void cleanupTestCase()
    {
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        // finish is invoked only if a log window was ever opened.
        if (m_log)
            QMetaObject::invokeMethod(m_log, "finish");
        m_world.stop();
    }

    // The device menu has the entries; opening the log twice gives one window.
    void deviceMenuOpensTheLog()
    {
        // The menu is checked only for its two entries; the log itself is opened through
        // toolWindows' openLog.
        QObject *menu = m_world.window->findChild<QObject *>(QStringLiteral("deviceMenu"));
        QVERIFY(menu);
        QVERIFY(menu->findChild<QObject *>(QStringLiteral("menuLiveLog")));
        QVERIFY(menu->findChild<QObject *>(QStringLiteral("menuCollectLogs")));
        QVariant first, second;
        const QString serial = m_world.sim->serial(kLogging);
        QVERIFY(QMetaObject::invokeMethod(toolWindows(), "openLog", Q_RETURN_ARG(QVariant, first),
                                          Q_ARG(QVariant, serial), Q_ARG(QVariant, m_world.sim->phoneName(kLogging))));
        // A second call for the same serial, here with an empty name, must return the very same
        // window.
        QVERIFY(QMetaObject::invokeMethod(toolWindows(), "openLog", Q_RETURN_ARG(QVariant, second),
                                          Q_ARG(QVariant, serial), Q_ARG(QVariant, QString())));
        m_log = qobject_cast<QQuickWindow *>(first.value<QObject *>());
        QVERIFY(m_log);
        QCOMPARE(second.value<QObject *>(), m_log);
        QVERIFY(QTest::qWaitForWindowExposed(m_log));
        QVERIFY(logModel());
        // The log must reach the Live state within 15 s. state() is compared as an int against the
        // enum value.
        QTRY_COMPARE_WITH_TIMEOUT(logModel()->state(), int(logs::LogViewModel::Live), 15000);
        // More than 200 shown lines proves the stream is flowing into the model.
        QTRY_VERIFY_WITH_TIMEOUT(logModel()->shownCount() > 200, 15000);
        QVERIFY(m_log->title().contains(serial));
    }

    // Typed filters reach the rows once the typing settles; a bad expression is named.
    void filtersFromTheWindow()
    {
        QQuickItem *text = findItem(m_log->contentItem(), QStringLiteral("logTextField"));
        QVERIFY(text);
        // Regex mode is switched on before typing, so that "load (" is parsed as an expression and
        // rejected.
        logModel()->setRegex(true);
        text->setProperty("text", QStringLiteral("load (")); // unfinished
        // Polled, because the filter is applied only after the typing settles.
        QTRY_VERIFY(!logModel()->filterError().isEmpty());
        QQuickItem *error = findItem(m_log->contentItem(), QStringLiteral("logFilterErrorText"));
        QVERIFY(error && error->isVisible());
        text->setProperty("text", QStringLiteral("load \\d*7 "));
        QTRY_VERIFY(logModel()->filterError().isEmpty());
        // Waits until the settled filter equals the typed text before it checks the rows.
        QTRY_VERIFY(logModel()->textFilter() == QStringLiteral("load \\d*7 "));
        // Every row still shown must match the same expression.
        for (const QString &row : logModel()->shownTexts())
            QVERIFY2(row.contains(QRegularExpression(QStringLiteral("load \\d*7 "))), qPrintable(row));
        text->setProperty("text", QString());
        logModel()->setRegex(false);
        // Clearing the text and leaving regex mode returns the filter to empty for later slots.
        QTRY_VERIFY(logModel()->textFilter().isEmpty());
    }

    void logWindowLooks_data() { looks(); }
    void logWindowLooks()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, language));
        // Lines arrive for 300 ms, then the pause freezes the view for the screenshot.
        logModel()->setPaused(false);
        QTest::qWait(300);
        logModel()->setPaused(true); // a still picture
        shoot(m_log, QStringLiteral("livelog"));
        // Unpaused again, since phoneDropsAndReturns counts received lines.
        logModel()->setPaused(false);
    }

    // The phone drops: the window says so; it returns: lines come again.
    void phoneDropsAndReturns()
    {
        // The English look is needed because the state text is compared with English words below.
        MainWindowWorld::applyLook(m_world.window, true, QStringLiteral("en"));
        QVERIFY(m_world.sim->setFault(kLogging, QStringLiteral("drop-adb"), true));
        // After the simulator's drop-adb fault is on, the model must report Lost within 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(logModel()->state(), int(logs::LogViewModel::Lost), 20000);
        QVERIFY2(stateText().contains(QLatin1String("disconnected")), qPrintable(stateText()));
        QTest::qWait(300);
        const QString file = QStringLiteral(SCREENSHOT_DIR "/livelog-lost.png");
        QVERIFY(m_log->grabWindow().save(file));
        // The count is taken before the phone returns, so that more than 100 new lines show the
        // stream resumed.
        const qint64 before = logModel()->receivedCount();
        QVERIFY(m_world.sim->setFault(kLogging, QStringLiteral("drop-adb"), false));
        QTRY_COMPARE_WITH_TIMEOUT(logModel()->state(), int(logs::LogViewModel::Live), 40000);
        QTRY_VERIFY_WITH_TIMEOUT(logModel()->receivedCount() > before + 100, 15000);
        // An exact comparison, which holds only in the English look set above.
        QCOMPARE(stateText(), QStringLiteral("Live"));
    }

    // The tool bar's entry collects the selected phones' logs, a row and a file a phone.
    void toolBarCollectsLogs()
    {
        // Every phone is selected, so the collection must cover all three.
        for (int i = 0; i < kPhones; ++i)
            m_world.device(i)->setSelect(true);
        QQuickItem *button = findItem(m_world.window->contentItem(), QStringLiteral("collectLogsButton"));
        QVERIFY(button);
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(button, 0.5, 0.5));
        auto *window = m_world.window->findChild<QQuickWindow *>(QStringLiteral("collectLogsWindow"));
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        auto *vm = qvariant_cast<logs::CollectLogsViewModel *>(window->property("viewModel"));
        QVERIFY(vm);
        // Collection is done when it is no longer running and counts kPhones phones, within 60 s.
        QTRY_VERIFY_WITH_TIMEOUT(!vm->running() && vm->phoneCount() == kPhones, 60000);
        // The result folder must hold one file per phone.
        QCOMPARE(QDir(vm->folder()).entryList(QDir::Files).size(), kPhones);
        for (int i = 0; i < kPhones; ++i)
            m_world.device(i)->setSelect(false);
    }

    void collectWindowLooks_data() { looks(); }
    void collectWindowLooks()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, language));
        auto *window = m_world.window->findChild<QQuickWindow *>(QStringLiteral("collectLogsWindow"));
        // This slot relies on the collect window that toolBarCollectsLogs left open.
        QVERIFY(window && window->isVisible());
        shoot(window, QStringLiteral("collectlogs"));
    }
};

QTEST_MAIN(TestLogScreens)
#include "tst_logscreens.moc"

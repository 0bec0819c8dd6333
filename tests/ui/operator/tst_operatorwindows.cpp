// The operator windows as an operator meets them in the running console: the
// main document on a real display over three simulated phones behind the
// real adb. Each window is opened from the sidebar, filled, run and closed;
// its effect is read from the phones' event logs; screenshots in both themes
// and both languages.
#include "appidentity.h"
#include "bridge.h"
#include "companionime.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "displayguard.h"
#include "phonesimfixture.h"
#include "quickitems.h"
#include "services/adbcommandbridge.h"
#include "services/languagemanagebridge.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// Number of simulated phones. Phone index i gets device number i + 1 in initTestCase, so index 1
// shows as number 2.
constexpr int kPhones = 3;
}

// The slots run in declaration order and share state. shellWindow adds a command, reorders the
// list and deletes the added one. timedTaskWindow and textDistributeWindow reset their combos and
// mode for later slots. varelChatWindow, last, removes phone 2 from the device list for good.
class TestOperatorWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::PhoneSimFixture> m_sim;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_main = nullptr;

    QString serial(int phone) const { return m_sim->serial(phone); }
    QmlDevice *device(int phone) const { return backend::sharedModel()->getBySerial(serial(phone)); }
    // Sets every phone's selection, so the selection is exactly the given indexes; an empty list
    // clears all three.
    void selectOnly(const QList<int> &phones)
    {
        for (int i = 0; i < kPhones; ++i)
            device(i)->setSelect(phones.contains(i));
    }
    QVariant eval(const QString &js) const { return quickitems::evaluate(m_main, js); }
    QQuickWindow *window(const char *name) const { return m_main->findChild<QQuickWindow *>(QLatin1String(name)); }
    // By object name, also among items a view or repeater made (they have no QObject parent).
    static QQuickItem *item(QObject *root, const QString &name) { return quickitems::find(root, name); }
    static QPoint centre(QQuickItem *it) { return quickitems::at(it); }
    // Returns false for a missing, hidden or disabled item, so QVERIFY(click(...)) fails instead
    // of clicking empty space. The press lands at the point quickitems::at gives for the item.
    static bool click(QQuickWindow *w, QQuickItem *it)
    {
        if (!w || !it || !it->isVisible() || !it->isEnabled())
            return false;
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre(it));
        return true;
    }
    // As a user's pick in the list: the row, then the activation.
    static void choose(QObject *combo, int index)
    {
        combo->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
    }
    bool clickSidebar(const char *id)
    {
        return click(m_main, item(m_main, QStringLiteral("sidebar_%1").arg(QLatin1String(id))));
    }
    // Counts the phone's input events of the given type. A y1 below 0 accepts any start row. For
    // example, swipes(1, "swipe", 156) counts only swipes starting at y 156.
    int swipes(int phone, const QString &type = QStringLiteral("swipe"), int y1 = -1) const
    {
        int n = 0;
        for (const QJsonObject &e : m_sim->events(phone, QStringLiteral("input"))) {
            if (e.value(QStringLiteral("type")).toString() == type &&
                (y1 < 0 || e.value(QStringLiteral("y1")).toInt() == y1))
                ++n;
        }
        return n;
    }
    QString lastTyped(int phone) const
    {
        const QList<QJsonObject> texts = m_sim->events(phone, QStringLiteral("ime_text"));
        // The text of the most recent ime_text event, or an empty string if the phone has had
        // none.
        return texts.isEmpty() ? QString() : texts.last().value(QStringLiteral("text")).toString();
    }

    // Texts cut short on screen, reported for the reader of the screenshots.
    static void reportTruncated(QQuickItem *root, const QString &shot)
    {
        // Stops at hidden items, so text inside a hidden subtree is never reported.
        if (!root || !root->isVisible())
            return;
        if (root->inherits("QQuickText") && root->property("truncated").toBool())
            qInfo().noquote() << shot << "shows a shortened text:" << root->property("text").toString();
        for (QQuickItem *child : root->childItems())
            reportTruncated(child, shot);
    }
    // One picture per theme and language, back to dark and English after.
    void screenshots(QQuickWindow *w, const QString &name)
    {
        // The last object with applyTheme() is taken; a missing one fails the calling slot here.
        QObject *settingWindow = nullptr;
        for (QObject *o : m_main->findChildren<QObject *>()) {
            if (o->metaObject()->indexOfMethod("applyTheme()") >= 0)
                settingWindow = o;
        }
        QVERIFY(settingWindow);
        QObject *config = qvariant_cast<QObject *>(m_main->property("config"));
        // No hover tool tip over the picture.
        QTest::mouseMove(w, QPoint(w->width() - 4, w->height() - 4));
        // Four shots in this order, named like shell-dark-en.png. Afterwards the look is set back
        // to dark and English.
        const QList<QPair<bool, QString>> combos = {{true, "en"}, {false, "en"}, {true, "zh_CN"}, {false, "zh_CN"}};
        for (const auto &c : combos) {
            config->setProperty("darkTheme", c.first);
            QMetaObject::invokeMethod(settingWindow, "applyTheme");
            backend::languageManage()->setCurrentLanguage(c.second);
            // Half a second for the new theme and translations to be drawn before the grab.
            QTest::qWait(500);
            const QString file = QStringLiteral(SCREENSHOT_DIR "/%1-%2-%3.png")
                                     .arg(name, c.first ? QStringLiteral("dark") : QStringLiteral("light"), c.second);
            QVERIFY(w->grabWindow().save(file));
            qInfo().noquote() << "screenshot:" << file;
            reportTruncated(w->contentItem(), file);
        }
        config->setProperty("darkTheme", true);
        QMetaObject::invokeMethod(settingWindow, "applyTheme");
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
    }

private slots:
    void initTestCase()
    {
        // The windows need a real X display; main's DisplayGuard and the xcb platform rely on
        // DISPLAY.
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        appidentity::apply();
        QSettings().clear();
        testsupport::PhoneSimFixture::Options o;
        o.phones = kPhones;
        // 720×1280 screens. The swipe commands' coordinates (360 740 → 360 156) fall inside them.
        o.size = QSize(720, 1280);
        m_sim = std::make_unique<testsupport::PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        m_sim->useAdbEnvironmentHere();
        // The companion app with its input method current, as the text windows expect.
        for (int i = 0; i < kPhones; ++i)
            QVERIFY(testsupport::installCompanionIme(*m_sim, i));

        backend::registerTypes();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        backend::languageManage()->setQmlEngine(m_engine.get());
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->addImportPath(QStringLiteral("qrc:/qml"));
        m_engine->load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_main = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_main && QTest::qWaitForWindowExposed(m_main));
        // The spy is created before scanNow so a fast scanFinished is not missed. After the scan,
        // all three phones must be listed and connected.
        QSignalSpy scanned(backend::deviceManager(), &DeviceManager::scanFinished);
        backend::deviceManager()->scanNow();
        QVERIFY(scanned.wait(15000));
        QTRY_COMPARE(backend::sharedModel()->rowCount(), kPhones);
        for (int i = 0; i < kPhones; ++i) {
            QTRY_COMPARE(device(i)->deviceState(), int(QmlDevice::Connected));
            // Numbers the phones 1 to 3, matching the #3 addressing in the text window and the "[2
            // " in the chat title.
            eval(QStringLiteral("DeviceListViewModel.setNumber('%1', %2)").arg(serial(i)).arg(i + 1));
        }
        // The slots start with nothing selected.
        selectOnly({});
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    void cleanupTestCase()
    {
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        m_engine.reset();
        m_sim.reset();
    }

    void sidebarTogglesTheWindows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("Adb cmd") << "adbCmd"
                                 << "shellWindow";
        QTest::newRow("Timed task") << "timedTask"
                                    << "timedTaskWindow";
        QTest::newRow("Text distribute") << "textDistribute"
                                         << "textDistributeWindow";
    }
    // A sidebar button opens its window and a second click closes it; the window must start
    // hidden.
    void sidebarTogglesTheWindows()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QQuickWindow *w = this->window(qPrintable(window));
        QVERIFY(w);
        QVERIFY(!w->isVisible());
        QVERIFY(clickSidebar(qPrintable(button)));
        QTRY_VERIFY(w->isVisible());
        QVERIFY(clickSidebar(qPrintable(button)));
        QTRY_VERIFY(!w->isVisible());
    }

    void shellWindow()
    {
        QQuickWindow *w = window("shellWindow");
        QVERIFY(clickSidebar("adbCmd"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QObject *output = item(w, QStringLiteral("shellOutput"));
        auto outputText = [&] { return output->property("text").toString(); };

        // Nothing selected: a stamped line and the main window's tip, nothing run.
        QVERIFY(click(w, item(w, QStringLiteral("shellCommand_9"))));
        QTRY_VERIFY(!outputText().isEmpty());
        QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]>"
                                                   "Please select device first$"))
                     .match(outputText())
                     .hasMatch(),
                 qPrintable(outputText()));
        QCOMPARE(m_main->findChild<QObject *>(QStringLiteral("mainToast"))->property("message").toString(),
                 QStringLiteral("Please select device first"));

        // A command button runs on the selected phones; each answers once.
        selectOnly({0, 2});
        // Per-phone swipe counts before the run, so only this run's swipes are compared.
        const int before[kPhones] = {swipes(0), swipes(1), swipes(2)};
        QVERIFY(click(w, item(w, QStringLiteral("shellCommand_9"))));
        // The phones answer in the device list's order.
        QTRY_VERIFY_WITH_TIMEOUT(outputText().contains("[" + serial(2) + "] (no output)"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(outputText().contains("[" + serial(0) + "] (no output)"), 20000);
        QVERIFY(outputText().contains(QStringLiteral("]>Executed [Swipe up] on 2 devices")));
        // Each selected phone answers exactly once: one line for phone 0 and two output: headers
        // in all. Phone 1, not selected, gets no swipe.
        QCOMPARE(outputText().count("[" + serial(0) + "] (no output)"), 1);
        QCOMPARE(outputText().count(QStringLiteral("]>output:")), 2);
        QCOMPARE(swipes(0) - before[0], 1);
        QCOMPARE(swipes(1) - before[1], 0);
        QCOMPARE(swipes(2) - before[2], 1);
        QObject *input = item(w, QStringLiteral("shellInputField"));
        // Clicking a command button also copies its command line into the input field.
        QCOMPARE(input->property("text").toString(), QStringLiteral("input swipe 360 740 360 156"));

        // The typed line, with its "shell" prefix and runs of blanks.
        input->setProperty("text", QStringLiteral("shell  echo  hello   world"));
        QVERIFY(click(w, item(w, QStringLiteral("shellExecButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(outputText().contains("[" + serial(2) + "] hello world"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(outputText().contains("[" + serial(0) + "] hello world"), 20000);

        // Results hidden: the run is told, the answers are not.
        QVERIFY(click(w, item(w, QStringLiteral("shellResultsSwitch"))));
        const int outputs = outputText().count(QStringLiteral("]>output:"));
        QSignalSpy answers(backend::documentAdbCommandBridge(), &AdbCommandBridge::commandResult);
        input->setProperty("text", QStringLiteral("nosuchcmd"));
        QVERIFY(click(w, item(w, QStringLiteral("shellExecButton"))));
        QTRY_VERIFY(outputText().contains(QStringLiteral("Executed [nosuchcmd] on 2 devices")));
        QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 2, 20000);
        QCOMPARE(outputText().count(QStringLiteral("]>output:")), outputs);
        // Results shown again and the same bad command rerun; each phone's failure line now
        // appears in the output.
        QVERIFY(click(w, item(w, QStringLiteral("shellResultsSwitch"))));
        QVERIFY(click(w, item(w, QStringLiteral("shellExecButton"))));
        for (int phone : {0, 2}) {
            const QString failed =
                "[" + serial(phone) + "] (failed) /system/bin/sh: nosuchcmd: inaccessible or not found";
            QTRY_VERIFY_WITH_TIMEOUT(outputText().contains(failed), 20000);
        }

        // Add: the popup starts from the input line.
        input->setProperty("text", QStringLiteral("echo added"));
        QVERIFY(click(w, item(w, QStringLiteral("shellAddButton"))));
        QObject *popup = w->findChild<QObject *>(QStringLiteral("addShellPopup"));
        QTRY_VERIFY(popup->property("opened").toBool());
        QCOMPARE(item(popup, QStringLiteral("addShellCommandArea"))->property("text").toString(),
                 QStringLiteral("echo added"));
        QVERIFY(!item(popup, QStringLiteral("addShellOkButton"))->isEnabled());
        item(popup, QStringLiteral("addShellNameField"))->setProperty("text", QStringLiteral("Echo added"));
        QVERIFY(click(w, item(popup, QStringLiteral("addShellOkButton"))));
        QTRY_VERIFY(!popup->property("opened").toBool());
        QTRY_VERIFY(item(w, QStringLiteral("shellCommand_13")));
        QCOMPARE(eval(QStringLiteral("adbCommandMenu.commands.length")).toInt(), 13);

        // Edit mode: buttons do not run; dragging the first behind the third
        // puts it third, in the command grid too; a delete mark removes one.
        QVERIFY(click(w, item(w, QStringLiteral("shellEditSwitch"))));
        const int swipesBefore = swipes(0);
        QQuickItem *first = item(w, QStringLiteral("shellCommand_1"));
        QQuickItem *third = item(w, QStringLiteral("shellCommand_3"));
        // The two buttons must share a row, so the drag is purely horizontal.
        QVERIFY(first && third && first->y() == third->y());
        const QPoint from = centre(first);
        // The drop point is 4 px inside the right edge of the third button, so the first lands
        // behind it.
        const QPoint to = third->mapToScene(QPointF(third->width() - 4, third->height() / 2)).toPoint();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        // Ten 10 ms steps, so the drag is seen as one and the drop bar shows before release. The
        // result is ids 2,3,1,4, and the grid's third entry becomes id 1.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(w, from + (to - from) * step / 10, 10);
        QVERIFY(item(w, QStringLiteral("shellDropBar"))->isVisible());
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to, 10);
        QTRY_COMPARE(eval(QStringLiteral("shellViewModel.commandList.map(function (c) { return c.shellId })"
                                         ".slice(0, 4).join(',')"))
                         .toString(),
                     QStringLiteral("2,3,1,4"));
        QCOMPARE(eval(QStringLiteral("adbCommandMenu.commands[2].id")).toString(), QStringLiteral("1"));
        QVERIFY(click(w, item(w, QStringLiteral("deleteCommand_13"))));
        QTRY_VERIFY(!item(w, QStringLiteral("shellCommand_13")));
        // A run would be told in the output at once.
        const QString told = outputText();
        QVERIFY(click(w, item(w, QStringLiteral("shellCommand_9"))));
        QCOMPARE(outputText(), told);
        QCOMPARE(swipes(0), swipesBefore);
        // Edit mode is turned off before the screenshots and the close.
        QVERIFY(click(w, item(w, QStringLiteral("shellEditSwitch"))));

        screenshots(w, QStringLiteral("shell"));
        QVERIFY(click(w, item(w, QStringLiteral("titleBarCloseButton"))));
        QTRY_VERIFY(!w->isVisible());
    }

    // The main window's command grid is the shell table: labels, order and the command run.
    void commandGridUsesTheShellTable()
    {
        // The grid and the shell table list the same number of commands. Id 10 is labelled Swipe
        // down.
        QCOMPARE(eval(QStringLiteral("adbCommandMenu.commands.length")).toInt(),
                 eval(QStringLiteral("shellViewModel.count")).toInt());
        QCOMPARE(eval(QStringLiteral("adbCommandMenu.commands.filter(function (c) { return c.id === '10' })[0].text"))
                     .toString(),
                 QStringLiteral("Swipe down"));
        selectOnly({});
        // runAdbCommand returns false with nothing selected and for an unknown id such as 99. With
        // phone 1 selected, id 10 adds one swipe starting at y 156 there.
        QVERIFY(!eval(QStringLiteral("adbCommandMenu.runAdbCommand('10')")).toBool());
        selectOnly({1});
        const int before = swipes(1, QStringLiteral("swipe"), 156);
        QVERIFY(eval(QStringLiteral("adbCommandMenu.runAdbCommand('10')")).toBool());
        QTRY_COMPARE_WITH_TIMEOUT(swipes(1, QStringLiteral("swipe"), 156), before + 1, 20000);
        QVERIFY(!eval(QStringLiteral("adbCommandMenu.runAdbCommand('99')")).toBool());
    }

    void timedTaskWindow()
    {
        QQuickWindow *w = window("timedTaskWindow");
        QVERIFY(clickSidebar("timedTask"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QObject *list = item(w, QStringLiteral("timedTaskList"));
        QQuickItem *save = item(w, QStringLiteral("timedSaveButton"));
        selectOnly({});
        // Save follows the selection: disabled with no phone selected, enabled once two are.
        QTRY_VERIFY(!save->isEnabled());
        selectOnly({0, 1});
        QTRY_VERIFY(save->isEnabled());

        // A swipe every two seconds, twice, on the two selected phones.
        QObject *taskCombo = item(w, QStringLiteral("timedTaskCombo"));
        const QVariantList tasks = taskCombo->property("model").toList();
        int swipeRow = -1;
        // Keeps the last row whose value is 9; -1 fails the check below if none is.
        for (int i = 0; i < tasks.size(); ++i)
            swipeRow = tasks.at(i).toMap().value("value").toInt() == 9 ? i : swipeRow;
        QVERIFY(swipeRow >= 0);
        choose(taskCombo, swipeRow);
        item(w, QStringLiteral("timedIntervalS"))->setProperty("text", QStringLiteral("2"));
        item(w, QStringLiteral("timedRepeat"))->setProperty("text", QStringLiteral("2"));
        // An empty minutes field disables Save; "0" enables it again.
        item(w, QStringLiteral("timedIntervalM"))->setProperty("text", QString());
        QVERIFY(!save->isEnabled());
        item(w, QStringLiteral("timedIntervalM"))->setProperty("text", QStringLiteral("0"));
        // Counts only swipes starting at y 740, the start row of command 9's swipe.
        const int before[kPhones] = {swipes(0, "swipe", 740), swipes(1, "swipe", 740), swipes(2, "swipe", 740)};
        QVERIFY(click(w, save));
        QTRY_COMPARE(list->property("count").toInt(), 1);
        // The task's run state turns false within 15 seconds. By then phones 0 and 1 have each
        // swiped twice (repeat 2) and phone 2, unselected, not at all.
        QTRY_VERIFY_WITH_TIMEOUT(eval(QStringLiteral("TimedTaskViewModel.data(TimedTaskViewModel.index(0, 0),"
                                                     " TimedTaskViewModel.TaskRunStateRole)"))
                                         .toBool() == false,
                                 15000);
        QTRY_COMPARE_WITH_TIMEOUT(swipes(0, "swipe", 740) - before[0], 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(swipes(1, "swipe", 740) - before[1], 2, 10000);
        QCOMPARE(swipes(2, "swipe", 740) - before[2], 0);
        QQuickItem *row = item(w, QStringLiteral("timedTaskRow_1"));
        QVERIFY(row);
        QVERIFY(click(w, item(row, QStringLiteral("timedDelete_1"))));
        QTRY_COMPARE(list->property("count").toInt(), 0);

        // A task waiting for its start time, then "Remove timed tasks" of the device list takes it.
        QObject *startType = item(w, QStringLiteral("timedStartTypeCombo"));
        // Start type 1 with repeat 0 gives a task that waits for its start time. The second save,
        // with type 1 and task row 1, adds a second waiting task, for two in the list.
        choose(startType, 1);
        item(w, QStringLiteral("timedRepeat"))->setProperty("text", QStringLiteral("0"));
        QVERIFY(click(w, save));
        choose(item(w, QStringLiteral("timedTypeCombo")), 1);
        QTRY_COMPARE(taskCombo->property("count").toInt(), 6);
        choose(taskCombo, 1);
        QVERIFY(click(w, save));
        QTRY_COMPARE(list->property("count").toInt(), 2);
        screenshots(w, QStringLiteral("timedtask"));
        // Both tasks were saved with phones 0 and 1 selected. Removing phone 1's tasks from the
        // device list empties the list.
        selectOnly({1});
        eval(QStringLiteral("DeviceListViewModel.removeAllTasksSelectDevice()"));
        QTRY_COMPARE(list->property("count").toInt(), 0);
        // The choices stay through a language switch.
        QCOMPARE(startType->property("currentIndex").toInt(), 1);
        QCOMPARE(taskCombo->property("displayText").toString(), QStringLiteral("Home"));
        // Both combos go back to row 0 for later runs.
        choose(startType, 0);
        choose(item(w, QStringLiteral("timedTypeCombo")), 0);
        QVERIFY(click(w, item(w, QStringLiteral("titleBarCloseButton"))));
        QTRY_VERIFY(!w->isVisible());
    }

    void textDistributeWindow()
    {
        QQuickWindow *w = window("textDistributeWindow");
        QVERIFY(clickSidebar("textDistribute"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QObject *config = qvariant_cast<QObject *>(m_main->property("config"));
        // Mode 0 splits each line at the separator. Setting the config updates the separator
        // field, as the check shows.
        config->setProperty("textDistributeMode", 0);
        selectOnly({0, 1, 2});
        QObject *input = item(w, QStringLiteral("textInput"));
        config->setProperty("textDistributeSeparator", QStringLiteral(","));
        QCOMPARE(item(w, QStringLiteral("textSeparatorField"))->property("text").toString(), QStringLiteral(","));
        // Three records with a blank line between the first two. Column 1 collects one value per
        // record, the blank line giving none.
        input->setProperty("text", QString::fromUtf8("100001,a111,13800013801\n\n100002,a \"112\";$(id),13800013802\n"
                                                     "100003,账号三,13800013803"));
        QVERIFY(click(w, item(w, QStringLiteral("textSplitButton"))));
        QTRY_COMPARE(item(w, QStringLiteral("textPreviewColumn_1"))->property("values").toString(),
                     QString::fromUtf8("a111\na \"112\";$(id)\n账号三"));
        // Part 1 is chosen, so phone i gets row i of column 1. For example, phone 1 gets a
        // "112";$(id) with its quotes and $() typed as they stand.
        QVERIFY(click(w, item(w, QStringLiteral("textPart_1"))));
        QCOMPARE(config->property("textDistributePartIndex").toInt(), 1);
        QVERIFY(click(w, item(w, QStringLiteral("textDistributeButton"))));
        const QStringList typed = {"a111", "a \"112\";$(id)", QString::fromUtf8("账号三")};
        for (int i = 0; i < kPhones; ++i)
            QTRY_COMPARE_WITH_TIMEOUT(lastTyped(i), typed.at(i), 20000);
        QObject *outcomes = item(w, QStringLiteral("textOutcomeList"));
        QTRY_COMPARE(outcomes->property("count").toInt(), kPhones);
        // All three outcomes reach the sent state within 10 seconds, and the toast reports
        // completion.
        QTRY_VERIFY_WITH_TIMEOUT(eval(QStringLiteral("toolWindows.window('textDistribute').viewModel.outcomes.every("
                                                     "function (o) { return o.state === 'sent' })"))
                                     .toBool(),
                                 10000);
        QCOMPARE(w->findChild<QObject *>(QStringLiteral("textToast"))->property("message").toString(),
                 QStringLiteral("Operation completed"));
        screenshots(w, QStringLiteral("textdistribute"));

        // Numbered mode: a message to phone 3 only; a text without numbers is a clear error.
        config->setProperty("textDistributeMode", 2);
        QTRY_VERIFY(!item(w, QStringLiteral("textPreview"))->isVisible());
        input->setProperty("text", QStringLiteral("#3 third\nline\n#7 nobody"));
        QVERIFY(click(w, item(w, QStringLiteral("textDistributeButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(lastTyped(2), QStringLiteral("third\nline"), 20000);
        QTRY_COMPARE(outcomes->property("count").toInt(), 2);
        // A text with no # numbers sends nothing; the toast explains the expected form.
        input->setProperty("text", QStringLiteral("no numbers here"));
        QVERIFY(click(w, item(w, QStringLiteral("textDistributeButton"))));
        QCOMPARE(w->findChild<QObject *>(QStringLiteral("textToast"))->property("message").toString(),
                 QStringLiteral("No message found: each message starts with # and a device number"));
        // Back to mode 0 for later runs.
        config->setProperty("textDistributeMode", 0);
        QVERIFY(click(w, item(w, QStringLiteral("titleBarCloseButton"))));
        QTRY_VERIFY(!w->isVisible());
    }

    // Opened from the text window with one phone selected; follows a new
    // single selection; a click types the message into the target.
    void varelChatWindow()
    {
        QQuickWindow *text = window("textDistributeWindow");
        QVERIFY(clickSidebar("textDistribute"));
        QVERIFY(QTest::qWaitForWindowExposed(text));
        // With phone index 1 alone selected, the chat targets its serial. Its title starts with
        // "[2 ", the number given in initTestCase. The window has no transient parent.
        selectOnly({1});
        QVERIFY(click(text, item(text, QStringLiteral("textVarelChatButton"))));
        auto *w = qobject_cast<QQuickWindow *>(qvariant_cast<QObject *>(m_main->property("varelChatWindow")));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(!w->transientParent());
        QCOMPARE(w->property("targetDeviceSerial").toString(), serial(1));
        QVERIFY(item(w, QStringLiteral("chatTitleBar"))
                    ->property("title")
                    .toString()
                    .startsWith(QStringLiteral("Varel chat -> [2 ")));
        QVERIFY(click(w, item(w, QStringLiteral("chatMessage_1"))));
        QTRY_COMPARE_WITH_TIMEOUT(lastTyped(1), QString::fromUtf8("您好"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(w->findChild<QObject *>(QStringLiteral("chatToast"))->property("message").toString(),
                                  QStringLiteral("Send success"), 10000);

        // A new single selection moves the target to phone index 2.
        selectOnly({2});
        QTRY_COMPARE(w->property("targetDeviceSerial").toString(), serial(2));

        // A new group and a message in it, through the editor pane.
        item(w, QStringLiteral("chatGroupNameField"))->setProperty("text", QStringLiteral("Shop"));
        QVERIFY(click(w, item(w, QStringLiteral("chatAddGroupButton"))));
        // The new group is chatGroup_2. Its x is polled past 0 before it is clicked.
        QTRY_VERIFY(item(w, QStringLiteral("chatGroup_2")) && item(w, QStringLiteral("chatGroup_2"))->x() > 0);
        // The toast takes the clicks under it while it shows.
        QTRY_VERIFY(!w->findChild<QObject *>(QStringLiteral("chatToast"))->property("opened").toBool());
        QVERIFY(click(w, item(w, QStringLiteral("chatGroup_2"))));
        QTRY_COMPARE(qvariant_cast<QObject *>(w->property("viewModel"))->property("currentGroupId").toInt(), 2);
        // The editor pane widens the window to 800. Cancel narrows it back to 400.
        QVERIFY(click(w, item(w, QStringLiteral("chatAddMessageButton"))));
        QTRY_COMPARE(w->width(), 800);
        item(w, QStringLiteral("chatNoteField"))->setProperty("text", QStringLiteral("price"));
        item(w, QStringLiteral("chatContentArea"))->setProperty("text", QString::fromUtf8("价格是 $5; 'ok'"));
        QVERIFY(click(w, item(w, QStringLiteral("chatSaveButton"))));
        QTRY_VERIFY(item(w, QStringLiteral("chatMessage_2")));
        QVERIFY(click(w, item(w, QStringLiteral("chatMessage_2"))));
        QTRY_COMPARE_WITH_TIMEOUT(lastTyped(2), QString::fromUtf8("价格是 $5; 'ok'"), 20000);
        item(w, QStringLiteral("chatNoteField"))->setProperty("text", QStringLiteral("price"));
        item(w, QStringLiteral("chatContentArea"))->setProperty("text", QStringLiteral("ask for the price"));
        screenshots(w, QStringLiteral("varelchat"));

        // A target that leaves the device list is dropped.
        selectOnly({});
        // With the target removed from the shared model, targetDeviceSerial clears. The phone
        // stays out of the list after this slot, which is the last.
        backend::sharedModel()->removeDevice(serial(2));
        QTRY_COMPARE(w->property("targetDeviceSerial").toString(), QString());
        QVERIFY(click(w, item(w, QStringLiteral("chatCancelButton"))));
        QTRY_COMPARE(w->width(), 400);
        QVERIFY(click(w, item(w, QStringLiteral("titleBarCloseButton"))));
        QTRY_VERIFY(!w->isVisible());
        // The text window opened at the start of this slot is hidden here; the chat window is
        // closed by its own button.
        text->hide();
    }
};

int main(int argc, char *argv[])
{
    testsupport::DisplayGuard display;
    // The platform must be set before QGuiApplication is constructed. The DisplayGuard is created
    // first of all.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    appidentity::apply();
    TestOperatorWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_operatorwindows.moc"

// Timed tasks on short real intervals, judged by the order and number of runs
// and of the scripted adb's calls, never by how long they took: repeat
// counts, stop and start, removal (also by device), the random extra delay,
// runs that would overlap on a phone still busy, and phones that leave.
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "fakeadblog.h"
#include "operator/shellviewmodel.h"
#include "operator/timedtaskviewmodel.h"
#include "services/adbcommandbridge.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Id of a shell command in the ShellViewModel's library: commandsOfARun shows one run of it
// sending kSwipeUpCall, and rowFields shows it naming a task "Adb cmd #9".
constexpr int kSwipeUp = 9;
// Id of a Varel action: commandsOfARun shows one run of it sending "shell input keyevent 3" to the
// phone.
constexpr int kHome = 2;
// What FakeAdbLog records for one kSwipeUp run, after the "-s <serial> " prefix.
const QString kSwipeUpCall = QStringLiteral("shell input swipe 360 740 360 156");
} // namespace

// Each slot builds its own World, so its tasks, timers and spies end with the slot. m_adb is
// shared by all slots and is emptied in init().
class TestTimedTasks : public QObject
{
    Q_OBJECT

    FakeAdbLog m_adb;

    // Without adb (the default) no phone is ever busy, so every due run is
    // told; the count tests do not depend on how fast the scripted adb answers.
    struct World
    {
        // Every serial given to World is added here and set Connected, so tasks find their phones
        // present.
        DeviceListModel devices;
        AdbCommandBridge commands;
        // Handed to the tasks in the constructor so that shell tasks can resolve command ids such
        // as kSwipeUp; deletedCommandDoesNothing edits it.
        ShellViewModel shell{nullptr, QString()};
        TimedTaskViewModel tasks;
        // Each emission carries the task type, the command or action id, and the serial list,
        // which the tests read at indexes 0, 1 and 2.
        QSignalSpy triggered{&tasks, &TimedTaskViewModel::taskTriggered};
        // Checks the model's invariants on every row insert, remove and change, and fails the
        // running slot through QtTest.
        QAbstractItemModelTester tester{&tasks, QAbstractItemModelTester::FailureReportingMode::QtTest};

        // Only when withAdb is true do the tasks get the bridge, so only then do runs reach
        // FakeAdbLog; otherwise they get null.
        explicit World(const QStringList &serials, bool withAdb = false)
            : tasks(&devices, withAdb ? &commands : nullptr)
        {
            for (const QString &s : serials)
                devices.addDevice(s)->setDeviceState(QmlDevice::Connected);
            tasks.setShellViewModel(&shell);
        }
        // Finds a task by its id and not by its row, because removals shift rows. An unknown id
        // gives an invalid QVariant, which running() reads as false and runCount() as 0.
        QVariant field(int id, int role) const
        {
            for (int row = 0; row < tasks.rowCount(); ++row) {
                const QModelIndex i = tasks.index(row);
                if (tasks.data(i, TimedTaskViewModel::TaskIdRole).toInt() == id)
                    return tasks.data(i, role);
            }
            return {};
        }
        bool running(int id) const { return field(id, TimedTaskViewModel::TaskRunStateRole).toBool(); }
        int runCount(int id) const { return field(id, TimedTaskViewModel::TaskRunCountRole).toInt(); }
        // Argument 2 of the i-th taskTriggered emission.
        QStringList triggeredSerials(int i) const { return triggered.at(i).at(2).toStringList(); }
    };

private slots:
    // Runs once before every slot, ahead of the QSettings use in init().
    void initTestCase() { appidentity::apply(); }
    void init()
    {
        // Each slot starts from empty settings and an empty adb log, and with no adb delay unless
        // it sets one itself.
        QSettings().clear();
        m_adb.clear();
        qunsetenv("FAKE_ADB_DELAY");
    }

    // restart: start the task once more after it stopped by itself.
    void repeatCount_data()
    {
        // firstDelay is in ms, and -1 or 0 means none. restart starts the task again once it has
        // stopped. runs is the total expected over both starts.
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("firstDelay");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<int>("runs");
        QTest::newRow("repeat 1 runs once, at once") << 1 << -1 << false << 1;
        QTest::newRow("repeat 3") << 3 << -1 << false << 3;
        QTest::newRow("repeat 2 after a first delay") << 2 << 80 << false << 2;
        QTest::newRow("first delay 0 counts as none") << 2 << 0 << false << 2;
        // A used-up task with a first delay stops again when the delay ends.
        QTest::newRow("restarted after its delay: no run") << 1 << 80 << true << 1;
        // An immediate one runs once more and stops at the next tick.
        QTest::newRow("restarted immediate: one more run") << 1 << -1 << true << 2;
    }
    void repeatCount()
    {
        QFETCH(int, repeat);
        QFETCH(int, firstDelay);
        QFETCH(bool, restart);
        QFETCH(int, runs);
        World w({QStringLiteral("A")});
        // Arguments as these tests use them: repeat count, first delay, interval of 40 ms, random
        // wait bounds 0..0, serials, and command id. A valid task gets an id above 0.
        const int id = w.tasks.addShellTask(repeat, firstDelay, 40, 0, 0, {QStringLiteral("A")}, kSwipeUp);
        QVERIFY(id > 0);
        // With no first delay the first run fires inside addShellTask itself, before any event
        // loop turns, so the spy already holds it.
        QCOMPARE(w.triggered.count(), firstDelay > 0 ? 0 : 1);
        QVERIFY(w.running(id));
        // The task stops by itself after its repeat count; with repeat 3 that is about two
        // intervals, or 80 ms, after the first run.
        QTRY_VERIFY_WITH_TIMEOUT(!w.running(id), 5000);
        if (restart) {
            w.tasks.startTask(id);
            QVERIFY(w.running(id));
            QTRY_VERIFY_WITH_TIMEOUT(!w.running(id), 5000);
        }
        // 200 ms covers several 40 ms intervals, so a stray extra run would show up in both
        // counts.
        QTest::qWait(200);
        QCOMPARE(w.triggered.count(), runs);
        // There is only one task, so its run count must equal the number of triggers.
        QCOMPARE(w.runCount(id), runs);
        QVERIFY(!w.running(id));
    }

    void commandsOfARun()
    {
        // withAdb is on, so each run turns into one FakeAdbLog call per phone.
        World w({QStringLiteral("A"), QStringLiteral("B")}, true);
        w.tasks.addShellTask(1, -1, 5000, 0, 0, {QStringLiteral("A"), QStringLiteral("B")}, kSwipeUp);
        // The 5000 ms interval keeps a second run out of the wait, so exactly two calls come from
        // the single run on A and B.
        QTRY_COMPARE_WITH_TIMEOUT(m_adb.deviceCalls().size(), 2, 10000);
        w.tasks.addVarelActionsTask(1, -1, 5000, 0, 0, {QStringLiteral("B")}, kHome);
        QTRY_COMPARE_WITH_TIMEOUT(m_adb.deviceCalls().size(), 3, 10000);
        // The calls follow the order of the serials given, then the later task's call.
        QCOMPARE(m_adb.deviceCalls(),
                 QStringList({"-s A " + kSwipeUpCall, "-s B " + kSwipeUpCall, "-s B shell input keyevent 3"}));
        // Ids start at 1 in a fresh World, so 2 is the action task. It keeps one result per phone,
        // whose state becomes "ok" once adb has answered.
        QTRY_COMPARE(w.field(2, TimedTaskViewModel::TaskResultsRole).toList().size(), 1);
        QCOMPARE(w.field(2, TimedTaskViewModel::TaskResultsRole).toList().first().toMap().value("state").toString(),
                 QStringLiteral("ok"));
    }

    void stopEndsAndStartContinues()
    {
        World w({QStringLiteral("A")});
        // Repeat 0 keeps the task running until it is stopped.
        const int id = w.tasks.addVarelActionsTask(0, -1, 30, 0, 0, {QStringLiteral("A")}, kHome);
        QTRY_VERIFY(w.triggered.count() >= 3);
        w.tasks.stopTask(id);
        const int stoppedAt = w.triggered.count();
        // runCount counts triggered runs, so it equals the spy count at the moment of stopping.
        QCOMPARE(w.runCount(id), stoppedAt);
        QTest::qWait(200);
        QCOMPARE(w.triggered.count(), stoppedAt);
        QVERIFY(!w.running(id));
        // startTask runs once at once: runCount rises by one before any event loop turns.
        w.tasks.startTask(id);
        QCOMPARE(w.runCount(id), stoppedAt + 1);
        QTRY_VERIFY(w.triggered.count() >= stoppedAt + 3);
        w.tasks.stopTask(id);
        // The last trigger is an ActionTask carrying the action id kHome.
        QCOMPARE(w.triggered.last().at(0).toInt(), int(TimedTaskViewModel::ActionTask));
        QCOMPARE(w.triggered.last().at(1).toInt(), kHome);
    }

    void removedTaskNeverRunsAgain()
    {
        World w({QStringLiteral("A")});
        // Because of the 60 ms first delay, this task has not run when it is removed; the second
        // task has already run once inside addShellTask.
        const int first = w.tasks.addShellTask(0, 60, 30, 0, 0, {QStringLiteral("A")}, kSwipeUp);
        const int second = w.tasks.addShellTask(0, -1, 30, 0, 0, {QStringLiteral("A")}, kSwipeUp);
        // Ids are handed out in sequence.
        QCOMPARE(second, first + 1);
        w.tasks.removeTask(first);
        w.tasks.removeTask(second);
        QCOMPARE(w.tasks.rowCount(), 0);
        // 250 ms covers the 60 ms first delay and several 30 ms intervals, so any surviving timer
        // would add a trigger.
        const int runs = w.triggered.count();
        QTest::qWait(250);
        QCOMPARE(w.triggered.count(), runs);
        // Ids are not reused.
        QCOMPARE(w.tasks.addShellTask(1, -1, 30, 0, 0, {QStringLiteral("A")}, kSwipeUp), second + 1);
    }

    void removeTasksForDevices_data()
    {
        QTest::addColumn<QStringList>("remove");
        // remove lists the serials passed to removeTasksForDevices.
        QTest::addColumn<QStringList>("left"); // tasks by their phones, "+"-joined
        // Both "A" and "A+B" use phone A, so both go, and only "C" is left. A task goes whole even
        // when only one of its phones is named.
        QTest::newRow("a phone's tasks go whole") << QStringList{"A"} << QStringList{"C"};
        QTest::newRow("two phones") << QStringList{"B", "C"} << QStringList{"A"};
        // A serial that no task uses removes nothing.
        QTest::newRow("an unknown phone") << QStringList{"Z"} << QStringList{"A", "A+B", "C"};
        QTest::newRow("nothing") << QStringList{} << QStringList{"A", "A+B", "C"};
    }
    void removeTasksForDevices()
    {
        QFETCH(QStringList, remove);
        QFETCH(QStringList, left);
        World w({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        QHash<int, QString> phonesOf;
        // The 5000 ms first delay keeps these tasks from running during the check. The map ties
        // each id back to its phone string.
        for (const QString &phones : {QStringLiteral("A"), QStringLiteral("A+B"), QStringLiteral("C")})
            phonesOf.insert(w.tasks.addShellTask(0, 5000, 1000, 0, 0, phones.split('+'), kSwipeUp), phones);
        w.tasks.removeTasksForDevices(remove);
        QStringList remaining;
        for (int row = 0; row < w.tasks.rowCount(); ++row)
            remaining << phonesOf.value(w.tasks.data(w.tasks.index(row), TimedTaskViewModel::TaskIdRole).toInt());
        QCOMPARE(remaining, left);
    }

    void drawWait_data()
    {
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<double>("fraction");
        // drawWait(begin, end, fraction) returns a wait in ms between the bounds, picked by a
        // fraction in [0, 1).
        QTest::addColumn<int>("wait");
        QTest::newRow("0-0 at once") << 0 << 0 << 0.7 << 0;
        QTest::newRow("5-5 s exactly 5 s") << 5000 << 5000 << 0.9 << 5000;
        QTest::newRow("low end") << 1000 << 3000 << 0.0 << 1000;
        // 1000 + 0.5 × (3000 − 1000) = 2000.
        QTest::newRow("middle") << 1000 << 3000 << 0.5 << 2000;
        // 1000 + 0.9999 × 2000 = 2999.8, which becomes 2999, so the wait falls below end and never
        // reaches it.
        QTest::newRow("below the high end") << 1000 << 3000 << 0.9999 << 2999;
        // When end is below begin, the result is begin whatever the fraction.
        QTest::newRow("end below begin: begin") << 3000 << 1000 << 0.5 << 3000;
        // Begin is taken as 0: 0 + 0.5 × (1000 − 0) = 500.
        QTest::newRow("negative counts as 0") << -500 << 1000 << 0.5 << 500;
    }
    void drawWait()
    {
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(double, fraction);
        QFETCH(int, wait);
        QCOMPARE(TimedTaskViewModel::drawWait(begin, end, fraction), wait);
    }

    // The wait holds the run back, not the count: a delayed task started
    // first runs after an undelayed one started second.
    void randomDelayHoldsTheRun()
    {
        World w({QStringLiteral("A"), QStringLiteral("B")});
        // Bounds of 150..150 make the random wait exactly 150 ms. The run counts at once, but it
        // triggers only after the wait.
        const int delayed = w.tasks.addShellTask(1, -1, 5000, 150, 150, {QStringLiteral("A")}, kSwipeUp);
        QCOMPARE(w.runCount(delayed), 1);
        QCOMPARE(w.triggered.count(), 0);
        w.tasks.addShellTask(1, -1, 5000, 0, 0, {QStringLiteral("B")}, kSwipeUp);
        // B's undelayed task triggers at once, so it comes first, and A's comes 150 ms later.
        QTRY_COMPARE(w.triggered.count(), 2);
        QCOMPARE(w.triggeredSerials(0), QStringList{"B"});
        QCOMPARE(w.triggeredSerials(1), QStringList{"A"});
    }

    // A run due while the phones have not answered the previous one is not
    // queued on them again; once they answered, the next run reaches them.
    void noOverlappingRunsOnAPhone()
    {
        // With this set, every fake adb call answers only after a second, so the phones stay busy.
        qputenv("FAKE_ADB_DELAY", "1");
        World w({QStringLiteral("A"), QStringLiteral("B")}, true);
        // The 6 runs, 40 ms apart, are all due within about 200 ms, long before the first answer.
        const int id = w.tasks.addShellTask(6, -1, 40, 0, 0, {QStringLiteral("A"), QStringLiteral("B")}, kSwipeUp);
        QTRY_VERIFY_WITH_TIMEOUT(!w.running(id), 5000);
        QCOMPARE(w.runCount(id), 6);
        // All 6 runs count, but only the first one triggered, because the other 5 found A and B
        // still busy.
        QCOMPARE(w.triggered.count(), 1);
        // Waits for the first run's answers, one result per phone.
        QTRY_COMPARE_WITH_TIMEOUT(w.field(id, TimedTaskViewModel::TaskResultsRole).toList().size(), 2, 10000);
        QCOMPARE(m_adb.deviceCalls(), QStringList({"-s A " + kSwipeUpCall, "-s B " + kSwipeUpCall}));
        qunsetenv("FAKE_ADB_DELAY");
        // With the phones free and the delay gone, restarting the used-up task runs it once more;
        // it reaches both phones, for 4 calls and 2 triggers.
        w.tasks.startTask(id);
        QTRY_COMPARE_WITH_TIMEOUT(m_adb.deviceCalls().size(), 4, 10000);
        QCOMPARE(w.triggered.count(), 2);
    }

    // A run dropped before it ran (the command service's cancel of the task's
    // tag) holds its phone no longer: a later run reaches the phone again.
    void droppedRunFreesItsPhone()
    {
        World w({QStringLiteral("A")}, true);
        // A command ahead in the same lane answers after a second; the task's run waits behind it.
        qputenv("FAKE_ADB_DELAY", "1");
        w.commands.runAsync(QStringLiteral("ahead"), {QStringLiteral("B")}, {QStringLiteral("shell"), "true"});
        // The first run triggers at once but waits in the bridge behind "ahead".
        const int id = w.tasks.addShellTask(0, -1, 40, 0, 0, {QStringLiteral("A")}, kSwipeUp);
        QCOMPARE(w.triggered.count(), 1);
        // Cancelling by the task's tag drops the waiting run before it reached adb.
        w.commands.cancel(TimedTaskViewModel::tagOf(TimedTaskViewModel::ShellTask, id));
        qunsetenv("FAKE_ADB_DELAY");
        // The next 40 ms runs must reach A again, which shows the dropped run no longer holds the
        // phone.
        QTRY_VERIFY_WITH_TIMEOUT(w.triggered.count() >= 2, 5000);
        QCOMPARE(w.triggeredSerials(1), QStringList{"A"});
        // Stopping ends further runs, so the call count settles at 2.
        w.tasks.stopTask(id);
        // Only the second run reached the phone.
        QTRY_COMPARE_WITH_TIMEOUT(m_adb.deviceCalls().size(), 2, 10000);
        QCOMPARE(m_adb.deviceCalls(), QStringList({"-s B shell true", "-s A " + kSwipeUpCall}));
    }

    void phoneThatLeavesDropsOut()
    {
        World w({QStringLiteral("A"), QStringLiteral("B")});
        // The first run fires synchronously and targets both phones in the given order.
        const int id = w.tasks.addShellTask(0, -1, 50, 0, 0, {QStringLiteral("A"), QStringLiteral("B")}, kSwipeUp);
        QCOMPARE(w.triggeredSerials(0), QStringList({"A", "B"}));
        // Once B leaves the list, the later runs target only A, and the task keeps running.
        w.devices.removeDevice(QStringLiteral("B"));
        const int before = w.triggered.count();
        QTRY_VERIFY(w.triggered.count() >= before + 2);
        QCOMPARE(w.triggeredSerials(w.triggered.count() - 1), QStringList{"A"});
        QVERIFY(w.running(id));
        // The device count stays the number given at creation.
        QCOMPARE(w.field(id, TimedTaskViewModel::TaskDeviceCountRole).toInt(), 2);
        bool departedShown = false;
        for (const QVariant &r : w.field(id, TimedTaskViewModel::TaskResultsRole).toList()) {
            const QVariantMap m = r.toMap();
            // B's entry in the results is marked "departed", not removed.
            departedShown = departedShown || (m.value("serial") == "B" && m.value("state") == "departed");
        }
        QVERIFY(departedShown);
        // With no phone left the task stops.
        w.devices.getBySerial(QStringLiteral("A"))->setDeviceState(QmlDevice::Offline);
        QTRY_VERIFY(!w.running(id));
    }

    void deletedCommandDoesNothing()
    {
        World w({QStringLiteral("A")}, true);
        // The command is deleted from the library before the task that uses it is made.
        w.shell.removeShellCmd(kSwipeUp);
        w.tasks.addShellTask(2, -1, 40, 0, 0, {QStringLiteral("A")}, kSwipeUp);
        // Action id 99 likewise leads to no adb call.
        w.tasks.addVarelActionsTask(1, -1, 40, 0, 0, {QStringLiteral("A")}, 99);
        // Two triggers come from the shell task with repeat 2 and one from the action task: the
        // runs still trigger, but they send nothing.
        QTRY_COMPARE(w.triggered.count(), 3);
        QTest::qWait(200);
        QVERIFY(m_adb.deviceCalls().isEmpty());
    }

    void rowFields()
    {
        World w({QStringLiteral("A"), QStringLiteral("B")});
        // A task with no serials is refused with -1.
        QCOMPARE(w.tasks.addShellTask(1, -1, 1000, 0, 0, {}, kSwipeUp), -1);
        // The duplicate "A" counts once, giving a device count of 2. The first delay is read back
        // as TaskStartTimeRole.
        const int shell = w.tasks.addShellTask(4, 3723000, 0, 0, 0, {"A", "B", "A"}, kSwipeUp);
        const int action = w.tasks.addVarelActionsTask(0, -1, 10000, 0, 0, {QStringLiteral("A")}, 5);
        QCOMPARE(w.field(shell, TimedTaskViewModel::TaskNameRole).toString(), QStringLiteral("Adb cmd #9"));
        // A shell task's type reads as 1, the same value passed to tagOf below.
        QCOMPARE(w.field(shell, TimedTaskViewModel::TaskTypeRole).toInt(), 1);
        QCOMPARE(w.field(shell, TimedTaskViewModel::TaskRepeatRole).toInt(), 4);
        QCOMPARE(w.field(shell, TimedTaskViewModel::TaskStartTimeRole).toInt(), 3723000);
        QCOMPARE(w.field(shell, TimedTaskViewModel::TaskDeviceCountRole).toInt(), 2);
        // No run has happened yet because the first delay is still pending.
        QCOMPARE(w.field(shell, TimedTaskViewModel::TaskRunCountRole).toInt(), 0);
        QCOMPARE(w.field(action, TimedTaskViewModel::TaskNameRole).toString(), QStringLiteral("Varel actions #5"));
        // -1 when the task has no first delay.
        QCOMPARE(w.field(action, TimedTaskViewModel::TaskStartTimeRole).toInt(), -1);
        // keyCodeOf maps an action id to a key code, and gives -1 for an id outside the 6 actions.
        QCOMPARE(w.tasks.keyCodeOf(5), 24);
        QCOMPARE(w.tasks.keyCodeOf(7), -1);
        QCOMPARE(w.tasks.actions().size(), 6);
        // With settings cleared, the start type reads 0 until it is set.
        QCOMPARE(w.tasks.getTimedTaskStartType(), 0);
        w.tasks.setTimedTaskStartType(1);
        QCOMPARE(w.tasks.getTimedTaskStartType(), 1);
        // A tag built by tagOf gives back the task id. A tag that carries no id gives -1.
        QCOMPARE(TimedTaskViewModel::taskIdOfTag(TimedTaskViewModel::tagOf(1, shell)), shell);
        QCOMPARE(TimedTaskViewModel::taskIdOfTag(QStringLiteral("timed-shell")), -1);
    }
};

QTEST_MAIN(TestTimedTasks)

#include "tst_timedtasks.moc"

// The recovery ladder's order and timing as tables on a fake clock: which
// step each stuck phone gets and when, the farm-wide cap per minute, and what
// clears a phone's ladder.
#include "fleet/recoveryladder.h"

#include <QtTest>

using namespace fleet;
using Ladder = RecoveryLadder;

// Each private slot is a test, and ladder runs once for each row of ladder_data.
class TestRecoveryLadder : public QObject
{
    Q_OBJECT

private slots:
    void ladder_data();
    void ladder();
    void quarantineKeepsWhatWasTried();
    void settingsComeFromTheStore();
};

void TestRecoveryLadder::ladder_data()
{
    // Script lines, ';' between them, each "SECONDS what":
    //   "P offline|unauthorized|mirrorfail|healthy|gone [net]"   what phone P looks like
    //   "due"          the steps due now, written "P:step" with ',' between them
    //   "ok P" / "fail P"   P's running step ended
    //   "clear P"      the user started P
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("allowReboot");
    QTest::addColumn<int>("cap");
    QTest::addColumn<QString>("steps"); // each "due" line's answer, ';' between them

    // A phone counts as stuck 120 s after it was first seen bad, so 119 s gives nothing. Each
    // later step comes 30 s after the previous one ended: ok at 121 leads to a step at 151, not
    // 150.
    QTest::newRow("usb phone: reconnect, reconnect offline, quarantine")
        << "0 A offline;119 due;120 due;121 ok A;150 due;151 due;152 ok A;181 due;182 due" << false << 10
        << ";A:reconnect;;A:reconnect offline;;A:quarantine";
    // A network phone skips "reconnect offline". Its failed reconnect at 125 still leads on, to
    // quarantine at 155.
    QTest::newRow("network phone: reconnect, then quarantine")
        << "0 W offline net;120 due;125 fail W;155 due" << false << 10 << "W:reconnect;W:quarantine";
    QTest::newRow("unauthorized climbs the same ladder")
        << "0 A unauthorized;120 due;121 ok A;151 due;152 ok A;182 due" << false << 10
        << "A:reconnect;A:reconnect offline;A:quarantine";
    // While a step has not reported back, due hands that phone nothing. The next step waits 30 s
    // from the late ok at 301.
    QTest::newRow("one step at a time: nothing while a step runs")
        << "0 A offline;120 due;200 due;300 due;301 ok A;330 due;331 due" << false << 10
        << "A:reconnect;;;;A:reconnect offline";
    // Reboot comes between "reconnect offline" and quarantine, only with reboot allowed and a
    // phone whose mirroring fails.
    QTest::newRow("reboot only when allowed and mirroring fails")
        << "0 A mirrorfail;120 due;121 ok A;151 due;152 ok A;182 due;183 ok A;213 due" << true << 10
        << "A:reconnect;A:reconnect offline;A:reboot;A:quarantine";
    QTest::newRow("reboot not allowed: straight to quarantine")
        << "0 A mirrorfail;120 due;121 ok A;151 due;152 ok A;182 due" << false << 10
        << "A:reconnect;A:reconnect offline;A:quarantine";
    QTest::newRow("an offline phone is never rebooted") << "0 A offline;120 due;121 ok A;151 due;152 ok A;182 due"
                                                        << true << 10 << "A:reconnect;A:reconnect offline;A:quarantine";
    // Healthy at 100 s resets the stuck time. Offline again at 110 s makes the first step due at
    // 230, not 200.
    QTest::newRow("healthy again before its time: no step")
        << "0 A offline;100 A healthy;110 A offline;200 due;230 due" << false << 10 << ";A:reconnect";
    // A phone that was healthy after its step starts the ladder over from reconnect, 120 s after
    // it went offline at 150.
    QTest::newRow("healthy again after a step starts afresh")
        << "0 A offline;120 due;121 ok A;140 A healthy;150 A offline;200 due;270 due" << false << 10
        << "A:reconnect;;A:reconnect";
    // While A is gone nothing is due, even past the 30 s wait. Once it is seen offline again the
    // ladder goes on at its next step, with no new 120 s wait.
    QTest::newRow("gone from adb mid-step waits, then goes on")
        << "0 A offline;120 due;121 A gone;122 ok A;160 due;170 A offline;171 due" << false << 10
        << "A:reconnect;;A:reconnect offline";
    // With a cap of 3, the steps at 130 fill the minute, so D waits and nothing is due at 189. At
    // 190, D's first step comes first, then A and B's second steps, and C waits for room.
    QTest::newRow("cap: a whole hub dropping takes turns, first steps first")
        << "0 A offline;1 B offline;2 C offline;3 D offline;130 due;131 ok A;131 ok B;131 ok C;189 due;190 due" << false
        << 3 << "A:reconnect,B:reconnect,C:reconnect;;D:reconnect,A:reconnect offline,B:reconnect offline";
    // The two steps at 120 s block everything until 180 s, so nothing is due at 151 or 179, though
    // both waits ended at 151.
    QTest::newRow("cap counts steps of the last minute, not of the clock's minute")
        << "0 A offline;0 B offline;120 due;121 ok A;121 ok B;151 due;179 due;180 due" << false << 2
        << "A:reconnect,B:reconnect;;;A:reconnect offline,B:reconnect offline";
    QTest::newRow("quarantine is no adb step: not capped")
        << "0 A offline;120 due;121 ok A;151 due;152 ok A;182 due" << false << 2
        << "A:reconnect;A:reconnect offline;A:quarantine";
    // A quarantined phone gets nothing at 500. After clear and a fresh offline at 502, its
    // reconnect comes 120 s later, at 622.
    QTest::newRow("quarantined phone gets nothing more until cleared")
        << "0 W offline net;120 due;121 ok W;151 due;500 due;501 clear W;502 W offline net;600 due;622 due" << false
        << 10 << "W:reconnect;W:quarantine;;;W:reconnect";
    // Healthy at 200 lifts the quarantine. Offline at 201 then earns a fresh reconnect at 321.
    QTest::newRow("quarantine ends when the phone comes back healthy")
        << "0 W offline net;120 due;121 ok W;151 due;200 W healthy;201 W offline net;321 due" << false << 10
        << "W:reconnect;W:quarantine;W:reconnect";
}

void TestRecoveryLadder::ladder()
{
    QFETCH(QString, script);
    QFETCH(bool, allowReboot);
    QFETCH(int, cap);
    Ladder ladder;
    Ladder::Settings s;
    // The rows rely on these explicit values, not on stored settings: stuck after 120 s, 30 s
    // between steps.
    s.stuckAfterMs = 120 * 1000;
    s.stepWaitMs = 30 * 1000;
    s.allowReboot = allowReboot;
    s.stepsPerMinute = cap;
    ladder.setSettings(s);
    const QHash<QString, Ladder::Condition> conditions{{"offline", Ladder::Condition::Offline},
                                                       {"unauthorized", Ladder::Condition::Unauthorized},
                                                       {"mirrorfail", Ladder::Condition::MirrorFailing},
                                                       {"healthy", Ladder::Condition::Healthy},
                                                       {"gone", Ladder::Condition::Gone}};
    QStringList answers;
    for (const QString &line : script.split(';')) {
        // Empty parts are skipped, so the fourth word is "net" only for network phones and is
        // otherwise empty.
        const QStringList w = line.split(' ', Qt::SkipEmptyParts);
        const qint64 at = w.value(0).toLongLong() * 1000;
        if (w.value(1) == "due") {
            QStringList got;
            for (const Ladder::Action &a : ladder.due(at))
                got << a.serial + ':' + Ladder::stepName(a.step);
            answers << got.join(',');
        } else if (w.value(1) == "ok" || w.value(1) == "fail") {
            ladder.stepFinished(w.value(2), w.value(1) == "ok", at);
        } else if (w.value(1) == "clear") {
            ladder.clear(w.value(2));
        } else {
            // An unknown condition word fails the row, naming the script line.
            QVERIFY2(conditions.contains(w.value(2)), qPrintable(line));
            ladder.observe(w.value(1), conditions.value(w.value(2)), w.value(3) == "net", at);
        }
    }
    QTEST(answers.join(';'), "steps");
}

void TestRecoveryLadder::quarantineKeepsWhatWasTried()
{
    Ladder ladder;
    // Default settings are relied on here to give the same 120 s and 30 s as the table.
    ladder.observe("A", Ladder::Condition::Offline, false, 0);
    QCOMPARE(ladder.due(120000).size(), 1);
    QVERIFY(ladder.running("A"));
    ladder.stepFinished("A", false, 125000);
    // The failed reconnect at 125 still leads to "reconnect offline" 30 s later, at 155.
    QCOMPARE(ladder.due(155000).size(), 1);
    ladder.stepFinished("A", true, 156000);
    QCOMPARE(ladder.due(186000).size(), 1);
    QVERIFY(ladder.quarantined("A"));
    const QVector<Ladder::Tried> tried = ladder.tried("A");
    QCOMPARE(tried.size(), 3);
    QCOMPARE(tried.at(0).step, Ladder::Step::Reconnect);
    // The tried list stores each step's start time (120 s), not the time it finished.
    QCOMPARE(tried.at(0).atMs, 120000);
    QVERIFY(!tried.at(0).ok);
    QCOMPARE(tried.at(1).step, Ladder::Step::ReconnectOffline);
    QVERIFY(tried.at(1).ok);
    QCOMPARE(tried.at(2).step, Ladder::Step::Quarantine);
    // Only the two adb steps are counted; quarantine is not among them.
    QCOMPARE(ladder.stepsTaken(), 2);
    // A late report of a phone cleared meanwhile changes nothing.
    ladder.clear("A");
    ladder.stepFinished("A", true, 190000);
    QVERIFY(!ladder.quarantined("A"));
    // Clearing also empties what was tried, so the late report finds no ladder to change.
    QVERIFY(ladder.tried("A").isEmpty());
}

void TestRecoveryLadder::settingsComeFromTheStore()
{
    // These expected defaults assume the store holds no VarelConfig values.
    const Ladder::Settings defaults = Ladder::Settings::fromSettings();
    QCOMPARE(defaults.stuckAfterMs, 2 * 60 * 1000);
    QVERIFY(!defaults.allowReboot);
    QCOMPARE(defaults.stepsPerMinute, 10);
    QSettings settings;
    settings.setValue("VarelConfig/fleetStuckMinutes", 0); // at least a minute
    settings.setValue("VarelConfig/fleetAllowReboot", true);
    settings.setValue("VarelConfig/fleetStepsPerMinute", -3); // at least one
    const Ladder::Settings s = Ladder::Settings::fromSettings();
    // Removed before the checks, so a failing QCOMPARE cannot leave the values behind.
    settings.remove("VarelConfig");
    QCOMPARE(s.stuckAfterMs, 60 * 1000);
    QVERIFY(s.allowReboot);
    // A stored −3 steps per minute is raised to 1, and 0 minutes becomes 60000 ms.
    QCOMPARE(s.stepsPerMinute, 1);
}

QTEST_GUILESS_MAIN(TestRecoveryLadder)
#include "tst_recoveryladder.moc"

// The shell command table: the built-in commands, how a typed command becomes
// adb arguments, adding, removing and moving rows at their edges, and the one
// line of output per phone result.
#include "appidentity.h"
#include "fakeadblog.h"
#include "operator/shellviewmodel.h"
#include "services/adbcommandbridge.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

class TestShellViewModel : public QObject
{
    Q_OBJECT

    FakeAdbLog m_adb;

    // Reads each row's ShellIdRole in row order, so one comparison checks both which commands
    // remain and the order they stand in.
    static QList<int> ids(const ShellViewModel &vm)
    {
        QList<int> out;
        for (int row = 0; row < vm.rowCount(); ++row)
            out << vm.data(vm.index(row), int(ShellViewModel::ShellCmdRole::ShellIdRole)).toInt();
        return out;
    }
    // Includes both ends, so range(1, 12) gives the twelve built-in ids; a first value above the
    // last gives an empty list.
    static QList<int> range(int first, int last)
    {
        QList<int> out;
        for (int i = first; i <= last; ++i)
            out << i;
        return out;
    }

private slots:
    void initTestCase() { appidentity::apply(); }
    // Qt Test calls init before every test row, so deviceCalls only sees adb calls made by the
    // current row.
    void init() { m_adb.clear(); }

    void builtInCommands()
    {
        ShellViewModel vm(nullptr, QStringLiteral("https://example.test/page"));
        QCOMPARE(ids(vm), range(1, 12));
        QCOMPARE(vm.roleNames().value(int(ShellViewModel::ShellCmdRole::ShellCmdRole)), QByteArray("shellCmd"));
        const QVariantMap douyin = vm.findCmd(1).toMap();
        QCOMPARE(douyin.value("shellName").toString(), QStringLiteral("Open Douyin"));
        QCOMPARE(douyin.value("shellCmd").toString(),
                 QStringLiteral("monkey -p com.ss.android.ugc.aweme -c android.intent.category.LAUNCHER 1"));
        QCOMPARE(
            vm.findCmd(ShellViewModel::BrowserCommandId).toMap().value("shellCmd").toString(),
            QStringLiteral("input keyevent 3 && am start -a android.intent.action.VIEW -d https://example.test/page"));
        QCOMPARE(vm.findCmd(12).toMap().value("shellCmd").toString(), QStringLiteral("input swipe 160 480 560 480"));
        QCOMPARE(vm.commandList().size(), 12);
        // An id past the built-ins gives a null variant, not an empty map, so callers can tell
        // "not found" apart from a command with empty fields.
        QCOMPARE(vm.findCmd(13).userType(), int(QMetaType::Nullptr));
    }

    // Every result starts with "shell". A leading token is dropped only when it is exactly
    // lower-case "shell" followed by blanks or tabs; runs of whitespace collapse into one cut.
    void splitCommand_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("plain") << "input tap 1 2" << QStringList{"shell", "input", "tap", "1", "2"};
        QTest::newRow("shell prefix") << "shell input tap 1 2" << QStringList{"shell", "input", "tap", "1", "2"};
        QTest::newRow("prefix and runs of blanks")
            << "  shell    input   tap  1 2  " << QStringList{"shell", "input", "tap", "1", "2"};
        QTest::newRow("tabs") << "input\ttap\t\t1 \t2" << QStringList{"shell", "input", "tap", "1", "2"};
        QTest::newRow("prefix then a tab") << "shell\tls /sdcard" << QStringList{"shell", "ls", "/sdcard"};
        QTest::newRow("word starting with shell") << "shellx run" << QStringList{"shell", "shellx", "run"};
        // Alone it is a command of its own, never a bare "adb shell" that would wait for input.
        QTest::newRow("shell alone") << " shell " << QStringList{"shell", "shell"};
        QTest::newRow("upper-case prefix is a command") << "Shell ls" << QStringList{"shell", "Shell", "ls"};
        // Input with only blanks gives no arguments at all, so there is nothing to run, not even a
        // bare "shell".
        QTest::newRow("empty") << "   " << QStringList{};
    }
    void splitCommand()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, args);
        QCOMPARE(ShellViewModel::splitCommand(typed), args);
    }

    // ops: "add NAME CMD" (empty parts as "-"), "remove ID", "move FROM TO".
    void editRows_data()
    {
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QList<int>>("expected");
        // Moving row 0 (id 1) to row 2 shifts ids 2 and 3 up one row, giving 2, 3, 1 followed by
        // the untouched 4 to 12.
        QTest::newRow("first behind the third") << QStringList{"move 0 2"} << (QList<int>{2, 3, 1} + range(4, 12));
        QTest::newRow("last to the front") << QStringList{"move 11 0"} << (QList<int>{12} + range(1, 11));
        QTest::newRow("to the last row") << QStringList{"move 0 11"} << (range(2, 12) + QList<int>{1});
        QTest::newRow("same row") << QStringList{"move 3 3"} << range(1, 12);
        // With twelve rows, 12 is one past the last index and -1 is before the first; both are
        // ignored and the table stays the same.
        QTest::newRow("from out of range") << QStringList{"move -1 2", "move 12 0"} << range(1, 12);
        QTest::newRow("to out of range") << QStringList{"move 0 12", "move 0 -1"} << range(1, 12);
        QTest::newRow("new ids from 13") << QStringList{"add A a", "add B b"} << (range(1, 12) + QList<int>{13, 14});
        QTest::newRow("empty name or command adds nothing")
            << QStringList{"add - a", "add A -", "add - -"} << range(1, 12);
        // Id 13 is removed before the second add, yet that add gets 14, so the id counter only
        // grows.
        QTest::newRow("ids are never reused")
            << QStringList{"add A a", "remove 13", "add B b"} << (range(1, 12) + QList<int>{14});
        QTest::newRow("remove first and last") << QStringList{"remove 1", "remove 12"} << range(2, 11);
        QTest::newRow("remove unknown id") << QStringList{"remove 99", "remove 0"} << range(1, 12);
        // After all twelve removals, "move 0 0" runs on an empty table and must neither fail nor
        // change anything.
        QTest::newRow("remove all") << QStringList{"remove 1",  "remove 2",  "remove 3", "remove 4", "remove 5",
                                                   "remove 6",  "remove 7",  "remove 8", "remove 9", "remove 10",
                                                   "remove 11", "remove 12", "move 0 0"}
                                    << QList<int>{};
    }
    void editRows()
    {
        QFETCH(QStringList, ops);
        QFETCH(QList<int>, expected);
        ShellViewModel vm(nullptr, QString());
        // The tester checks that every insert, remove and move sends begin/end model signals that
        // match the row changes, and fails the test through QtTest if they do not.
        QAbstractItemModelTester tester(&vm, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&vm, &ShellViewModel::commandListChanged);
        // Counts only the operations that really changed the id list. Same-row moves, moves out of
        // range, unknown ids and rejected adds must not emit commandListChanged.
        int changes = 0;
        for (const QString &op : qAsConst(ops)) {
            const QStringList w = op.split(QLatin1Char(' '));
            const QList<int> before = ids(vm);
            if (w[0] == QLatin1String("add")) {
                const QString name = w[1] == QLatin1String("-") ? QString() : w[1];
                const QString cmd = w[2] == QLatin1String("-") ? QString() : w[2];
                const int id = vm.addShellCmd(name, cmd);
                // A negative id from addShellCmd means the row was rejected, and this must happen
                // exactly when the name or the command is empty.
                QCOMPARE(id < 0, name.isEmpty() || cmd.isEmpty());
            } else if (w[0] == QLatin1String("remove")) {
                vm.removeShellCmd(w[1].toInt());
            } else {
                vm.moveShellCmd(w[1].toInt(), w[2].toInt());
            }
            changes += ids(vm) != before ? 1 : 0;
        }
        QCOMPARE(ids(vm), expected);
        QCOMPARE(changed.count(), changes);
        // commandList must keep the same length as the visible rows after every sequence of edits.
        QCOMPARE(vm.commandList().size(), expected.size());
    }

    void resultMessage_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        // Each line starts with the serial in brackets. "(failed) " is added before the text when
        // the call did not succeed, and empty output is shown as "(no output)".
        QTest::newRow("output") << "hello" << true << "[A] hello";
        QTest::newRow("no output") << "" << true << "[A] (no output)";
        QTest::newRow("failed with output") << "sh: x: not found" << false << "[A] (failed) sh: x: not found";
        QTest::newRow("failed without output") << "" << false << "[A] (failed) (no output)";
    }
    void resultMessage()
    {
        QFETCH(QString, output);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QCOMPARE(ShellViewModel::resultMessage(QStringLiteral("A"), output, success), message);
    }

    // One adb call per phone with the split arguments, one line per answer;
    // answers under other tags are not this table's.
    void execShellRunsOnEachPhone()
    {
        AdbCommandBridge commands;
        ShellViewModel vm(&commands, QString());
        QSignalSpy lines(&vm, &ShellViewModel::signalExecShellFinished);
        vm.execShell({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("  shell   input  tap 1 2 "));
        // An empty phone list here, and a blank command on the next line, must start no adb call
        // and no batch.
        vm.execShell({}, QStringLiteral("input tap 1 2"));
        vm.execShell({QStringLiteral("A")}, QStringLiteral("  "));
        // This batch goes out under another tag on the same bridge. Its adb call is logged, but
        // the view model must not turn its answer into a line.
        commands.runAsync(QStringLiteral("menu-command"), {QStringLiteral("C")}, {QStringLiteral("shell"), "true"});
        // The spy is created after the calls. It still catches both batches because they finish
        // later, in the event loop.
        QSignalSpy batches(&commands, &AdbCommandBridge::commandBatchFinished);
        // The two batches are the A/B command and the "menu-command" call. The empty and blank
        // requests add none.
        QTRY_COMPARE_WITH_TIMEOUT(batches.count(), 2, 10000);
        QCOMPARE(m_adb.deviceCalls(),
                 QStringList({"-s A shell input tap 1 2", "-s B shell input tap 1 2", "-s C shell true"}));
        QCOMPARE(lines.count(), 2);
        // The scripted adb prints nothing for these calls, so each line reads "(no output)", in
        // phone order A then B.
        QCOMPARE(lines.at(0).first().toString(), QStringLiteral("[A] (no output)"));
        QCOMPARE(lines.at(1).first().toString(), QStringLiteral("[B] (no output)"));
    }
};

// The QTRY waits only need a QCoreApplication event loop, so no GUI application is created.
QTEST_GUILESS_MAIN(TestShellViewModel)

#include "tst_shellviewmodel.moc"

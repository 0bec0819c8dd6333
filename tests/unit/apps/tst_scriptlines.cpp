// How the lines of an adb script file become commands for the selected phones.
#include "devicelist/scriptlines.h"

#include <QtTest>

using CommandList = QList<QStringList>;

class TestScriptLines : public QObject
{
    Q_OBJECT

private slots:
    // Splitting follows shell-like quoting. Double or single quotes group text, spaces included. A
    // quote opened inside a word continues that same word, and quote marks of the other kind
    // inside are kept as literal characters.
    void splitScriptArgs_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("plain") << "shell input tap 1 2" << QStringList{"shell", "input", "tap", "1", "2"};
        QTest::newRow("double quotes keep spaces") << "shell \"echo hi\"" << QStringList{"shell", "echo hi"};
        QTest::newRow("single quotes") << "shell 'a  b' c" << QStringList{"shell", "a  b", "c"};
        // The quoted part joins the letters on both sides, so three pieces make the single word
        // "abc de".
        QTest::newRow("quote in a word continues it") << "ab\"c d\"e" << QStringList{"abc de"};
        QTest::newRow("other quote inside") << "\"it's\" 'say \"x\"'" << QStringList{"it's", "say \"x\""};
        // An unclosed quote is not an error; it simply runs to the end of the line.
        QTest::newRow("unclosed quote to the end") << "shell \"echo a b" << QStringList{"shell", "echo a b"};
        QTest::newRow("runs of white space") << "  a \t  b  " << QStringList{"a", "b"};
        // A pair of quotes with nothing between them adds no empty argument.
        QTest::newRow("empty quotes are no word") << "a \"\" b" << QStringList{"a", "b"};
        QTest::newRow("empty") << "" << QStringList();
    }
    void splitScriptArgs()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        QCOMPARE(scriptlines::splitScriptArgs(line), words);
    }

    // Each row gives the adb arguments a script line yields. A leading adb or adb.exe, in any
    // case, is stripped along with its -s serial, -d and -e options, so only the command itself is
    // left for the selected phones.
    void commandOfLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("command");
        QTest::newRow("adb -s serial") << "adb -s emulator-5554 shell input tap 1 2"
                                       << QStringList{"shell", "input", "tap", "1", "2"};
        QTest::newRow("adb.exe in capitals") << "ADB.EXE shell ls" << QStringList{"shell", "ls"};
        QTest::newRow("-d push keeps both paths") << "adb -d push a b" << QStringList{"push", "a", "b"};
        QTest::newRow("-e then -s") << "adb -e -s X install app.apk" << QStringList{"install", "app.apk"};
        // A line that does not start with a known adb subcommand is taken as a device command and
        // gets "shell" put in front.
        QTest::newRow("bare device command")
            << "input swipe 1 2 3 4" << QStringList{"shell", "input", "swipe", "1", "2", "3", "4"};
        // Known subcommands match in any case and are passed on as written rather than lowered.
        QTest::newRow("subcommand in any case") << "Reboot" << QStringList{"Reboot"};
        QTest::newRow("exec-out") << "exec-out screencap -p" << QStringList{"exec-out", "screencap", "-p"};
        QTest::newRow("carriage return dropped") << "shell ls\r" << QStringList{"shell", "ls"};
        // Comment, echo and set lines from batch files give an empty command, which means the line
        // is skipped.
        QTest::newRow("rem") << "rem a comment" << QStringList();
        QTest::newRow("REM") << "REM a comment" << QStringList();
        QTest::newRow("@echo") << "@echo off" << QStringList();
        QTest::newRow("set") << "set X=1" << QStringList();
        // A line using a batch variable such as %1 cannot be run as it stands, so it is skipped
        // whole.
        QTest::newRow("batch variable") << "adb -s %1 shell ls" << QStringList();
        QTest::newRow("hash") << "# comment" << QStringList();
        // Options with no subcommand after them leave nothing to run.
        QTest::newRow("only adb and options") << "adb -s X" << QStringList();
        QTest::newRow("blank") << "   " << QStringList();
        // rem marks a comment only as a whole word; remount is a device command like any other.
        QTest::newRow("remount is not rem") << "remount" << QStringList{"shell", "remount"};
    }
    void commandOfLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, command);
        QCOMPARE(scriptlines::commandOfLine(line), command);
    }

    void script_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CommandList>("commands");
        // tooLongLine is the 1-based number of the first line over the limit, or 0 when no line
        // is.
        QTest::addColumn<int>("tooLongLine");
        // CRLF line ends are split off, and the rem, echo-with-variable and # lines drop out,
        // leaving only the first and fifth lines as commands.
        QTest::newRow("five lines, two commands")
            << "adb -s emulator-5554 shell input tap 1 2\r\nrem comment\r\necho %DATE%\r\n# note\r\ninput swipe 1 2 3 4"
            << CommandList{{"shell", "input", "tap", "1", "2"}, {"shell", "input", "swipe", "1", "2", "3", "4"}} << 0;
        QTest::newRow("empty file") << "" << CommandList() << 0;
        QTest::newRow("only comments") << "# a\nrem b\n@echo off\n" << CommandList() << 0;
        QTest::newRow("a line of 100000 characters refuses all")
            << "shell ls\nshell input text " + QString(100000, 'x') + "\nshell ls" << CommandList() << 2;
        // "shell " is 6 characters, so this line is exactly kMaxLineLength long; the limit is
        // inclusive.
        QTest::newRow("longest line kept")
            << "shell " + QString(scriptlines::kMaxLineLength - 6, 'y')
            << CommandList{{"shell", QString(scriptlines::kMaxLineLength - 6, 'y')}} << 0;
    }
    void script()
    {
        QFETCH(QString, text);
        QFETCH(CommandList, commands);
        QFETCH(int, tooLongLine);
        const scriptlines::Script script = scriptlines::parseAdbScript(text);
        QCOMPARE(script.commands, commands);
        QCOMPARE(script.tooLongLine, tooLongLine);
    }
};

QTEST_GUILESS_MAIN(TestScriptLines)
#include "tst_scriptlines.moc"

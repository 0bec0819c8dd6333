// The quick actions: the adb arguments behind each, who receives them, and
// the per-phone outcome of a batch.
#include "actions/varelactions.h"
#include "devicelist/devicelistmodel.h"
#include "discovery/devicemanager.h"
#include "services/adbcommandbridge.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A missing file gives an empty list, so "no call made" and "file never written" look alike.
QStringList logLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Calls naming a phone; the scanner's own listings are left out.
QStringList phoneCalls(const QString &path)
{
    QStringList out;
    for (const QString &line : logLines(path)) {
        if (line.startsWith(QLatin1String("-s ")))
            out << line;
    }
    return out;
}

} // namespace

class TestVarelActions : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so both file paths stay valid in every test.
    QTemporaryDir m_dir;
    // One line per adb call, with its arguments joined by spaces and starting with "-s serial".
    QString m_log;
    // Only the last call's arguments, one per line.
    QString m_args;

private slots:
    void initTestCase()
    {
        m_log = m_dir.filePath(QStringLiteral("adb.log"));
        m_args = m_dir.filePath(QStringLiteral("args.txt"));
        // Set once so that every scripted adb started by any test writes to these two files.
        qputenv("FAKE_ADB_LOG", m_log.toUtf8());
        qputenv("FAKE_ADB_ARGS", m_args.toUtf8());
    }
    void init()
    {
        // Every test starts with no log and no forced exit code, so counts see only this test's
        // calls, and the failure set in countsFailedPhones does not leak.
        QFile::remove(m_log);
        QFile::remove(m_args);
        qunsetenv("FAKE_ADB_EXIT");
    }

    void listsEveryActionInDisplayOrder()
    {
        // Listing the actions needs neither a command bridge nor a scanner.
        VarelActions actions(nullptr, nullptr);
        const QList<int> expected{VarelActions::QAI_SCREENSHOT,
                                  VarelActions::QAI_SCREEN_ON,
                                  VarelActions::QAI_SCREEN_OFF,
                                  VarelActions::QAI_POWER_ON,
                                  VarelActions::QAI_POWER_OFF,
                                  VarelActions::QAI_OPEN_WIRELESS_ADB,
                                  VarelActions::QAI_CLOSE_WIRELESS_ADB,
                                  VarelActions::QAI_OPEN_AIRPLANE_MODE,
                                  VarelActions::QAI_CLOSE_AIRPLANE_MODE,
                                  VarelActions::QAI_SHUTDOWN,
                                  VarelActions::QAI_REBOOT};
        QCOMPARE(actions.rowCount(), expected.size());
        for (int row = 0; row < expected.size(); ++row) {
            const QModelIndex index = actions.index(row);
            QCOMPARE(actions.data(index, VarelActions::ActionIdRole).toInt(), expected.at(row));
            QVERIFY(!actions.data(index, VarelActions::ActionNameRole).toString().isEmpty());
        }
        // Besides the ids, one name is pinned: the first row's name.
        QCOMPARE(actions.data(actions.index(0), VarelActions::ActionNameRole).toString(), QStringLiteral("Screenshot"));
    }

    void sendsTheActionsArguments_data()
    {
        QTest::addColumn<int>("actionId");
        QTest::addColumn<QStringList>("args");
        const QString airplaneOn = QStringLiteral("settings put global airplane_mode_on 1; am broadcast -a "
                                                  "android.intent.action.AIRPLANE_MODE --ez state true");
        const QString airplaneOff = QStringLiteral("settings put global airplane_mode_on 0; am broadcast -a "
                                                   "android.intent.action.AIRPLANE_MODE --ez state false");
        QTest::newRow("screen on") << int(VarelActions::QAI_SCREEN_ON)
                                   << QStringList{"shell", "input", "keyevent", "224"};
        QTest::newRow("screen off") << int(VarelActions::QAI_SCREEN_OFF)
                                    << QStringList{"shell", "input", "keyevent", "223"};
        // Power on and power off send the same arguments.
        QTest::newRow("power on") << int(VarelActions::QAI_POWER_ON) << QStringList{"shell", "input", "keyevent", "26"};
        QTest::newRow("power off") << int(VarelActions::QAI_POWER_OFF)
                                   << QStringList{"shell", "input", "keyevent", "26"};
        // The shell strings travel as one argument each, so the phone's shell runs both parts.
        QTest::newRow("airplane on") << int(VarelActions::QAI_OPEN_AIRPLANE_MODE) << QStringList{"shell", airplaneOn};
        QTest::newRow("airplane off") << int(VarelActions::QAI_CLOSE_AIRPLANE_MODE)
                                      << QStringList{"shell", airplaneOff};
        // Shutdown is reboot with -p added.
        QTest::newRow("shutdown") << int(VarelActions::QAI_SHUTDOWN) << QStringList{"shell", "reboot", "-p"};
        QTest::newRow("reboot") << int(VarelActions::QAI_REBOOT) << QStringList{"shell", "reboot"};
    }
    void sendsTheActionsArguments()
    {
        QFETCH(int, actionId);
        QFETCH(QStringList, args);
        // The static argument table is checked first, without running adb.
        QCOMPARE(VarelActions::adbArguments(actionId), args);

        AdbCommandBridge commands;
        VarelActions actions(&commands, nullptr);
        QSignalSpy finished(&actions, &VarelActions::actionFinished);
        // Two phones give one adb call each, in the order given, as the log checks below show.
        actions.performAction(actionId, {QStringLiteral("phone-a"), QStringLiteral("phone-b")});
        QVERIFY(finished.wait(10000));
        // The last call's arguments as the phone's adb received them, one per line.
        QCOMPARE(logLines(m_args), QStringList({"-s", "phone-b"}) + args);
        const QStringList calls = logLines(m_log);
        // Exactly two calls: the action adds no other adb call.
        QCOMPARE(calls.size(), 2);
        QVERIFY(calls.at(0).startsWith(QStringLiteral("-s phone-a ")));
        QVERIFY(calls.at(1).startsWith(QStringLiteral("-s phone-b ")));
        QCOMPARE(finished.first().at(0).toString(), actions.actionName(actionId));
        // Besides the action's name the signal carries three counts. With every call succeeding
        // they are 2, 0, 0; countsFailedPhones shows failures landing in the third.
        QCOMPARE(finished.first().mid(1), QVariantList({2, 0, 0}));
    }

    void countsFailedPhones()
    {
        // Every scripted adb call now exits with 1.
        qputenv("FAKE_ADB_EXIT", "1");
        AdbCommandBridge commands;
        VarelActions actions(&commands, nullptr);
        QSignalSpy finished(&actions, &VarelActions::actionFinished);
        actions.performAction(VarelActions::QAI_REBOOT,
                              {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QVERIFY(finished.wait(10000));
        // All three phones failed, so the first count is 0 and the third is 3.
        QCOMPARE(finished.first().mid(1), QVariantList({0, 0, 3}));
    }

    void doesNothingWithoutPhones_data()
    {
        QTest::addColumn<int>("actionId");
        // One row per action in display order, named by its label.
        for (int id : VarelActions::displayOrder())
            QTest::newRow(qPrintable(VarelActions::actionLabel(id))) << id;
    }
    void doesNothingWithoutPhones()
    {
        QFETCH(int, actionId);
        DeviceListModel model;
        // A real scanner is given so the wireless action has a receiver, and its result signal can
        // be watched.
        DeviceManager scanner(&model);
        AdbCommandBridge commands;
        VarelActions actions(&commands, &scanner);
        QSignalSpy finished(&actions, &VarelActions::actionFinished);
        QSignalSpy screenshots(&actions, &VarelActions::screenshotRequested);
        QSignalSpy wifi(&scanner, &DeviceManager::wifiAdbResult);
        actions.performAction(actionId, {});
        // Anything the action started would arrive asynchronously, so the test waits before
        // checking that nothing came.
        QTest::qWait(300);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(screenshots.count(), 0);
        QCOMPARE(wifi.count(), 0);
        QVERIFY(phoneCalls(m_log).isEmpty());
    }

    void screenshotGoesToTheWindowNotToAdb()
    {
        AdbCommandBridge commands;
        VarelActions actions(&commands, nullptr);
        QSignalSpy screenshots(&actions, &VarelActions::screenshotRequested);
        const QStringList serials{QStringLiteral("a"), QStringLiteral("b")};
        actions.performAction(VarelActions::QAI_SCREENSHOT, serials);
        // The request is emitted synchronously, with the serials unchanged; no wait is needed
        // before counting it.
        QCOMPARE(screenshots.count(), 1);
        QCOMPARE(screenshots.first().first().toStringList(), serials);
        // After 200 ms there is still no adb call at all, not even one without a serial.
        QTest::qWait(200);
        QVERIFY(logLines(m_log).isEmpty());
    }

    void wirelessAdbOpensOnTheFirstPhoneOnly()
    {
        DeviceListModel model;
        model.addDevice(QStringLiteral("first"));
        model.addDevice(QStringLiteral("second"));
        DeviceManager scanner(&model);
        // There is no command bridge: the wireless action is served through the scanner alone.
        VarelActions actions(nullptr, &scanner);
        actions.performAction(VarelActions::QAI_OPEN_WIRELESS_ADB, {QStringLiteral("first"), QStringLiteral("second")});
        QTRY_VERIFY_WITH_TIMEOUT(!phoneCalls(m_log).isEmpty(), 5000);
        // After the first call, more time passes so that any later call on "second" would also
        // reach the log before the check.
        QTest::qWait(500);
        const QStringList calls = phoneCalls(m_log);
        // The first phone call is a getprop on the first phone.
        QVERIFY(calls.first().startsWith(QStringLiteral("-s first shell getprop")));
        for (const QString &call : calls)
            QVERIFY2(!call.contains(QStringLiteral("second")), qPrintable(call));
    }
};

QTEST_GUILESS_MAIN(TestVarelActions)
#include "tst_varelactions.moc"

// The scanner driving a fake adb that sits beside this test: one listing in
// flight at a time, empty output, history rows at start, server commands and
// the console windows.
#include "fakeadblog.h"
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestDeviceManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The fake adb appends one line per call to this file. calls() reads those lines back, and
    // init deletes the file so each test starts with no calls.
    QString m_log;
    // This file holds the text the fake adb prints for devices -l; init resets it to the bare
    // header.
    QString m_listing;

    QStringList calls() const { return testsupport::fakeAdbCalls(m_log); }
    void writeListing(const QByteArray &text)
    {
        QFile f(m_listing);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        m_log = m_dir.filePath(QStringLiteral("adb.log"));
        m_listing = m_dir.filePath(QStringLiteral("listing.txt"));
        // The fake adb finds its log and its listing through these variables, which are set once
        // for the whole run.
        qputenv("FAKE_ADB_LOG", m_log.toUtf8());
        qputenv("FAKE_ADB_LISTING", m_listing.toUtf8());
    }
    void init()
    {
        QSettings().clear();
        QFile::remove(m_log);
        // The delay applies to one test only: just the slow-listing test sets it.
        qunsetenv("FAKE_ADB_DELAY");
        writeListing("List of devices attached\n");
    }

    void usesAdbBesideProgram()
    {
        DeviceListModel model;
        DeviceManager manager(&model);
        // adb is looked up in the test program's own folder, where the fake sits.
        QCOMPARE(manager.adbPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/adb"));
    }

    void scanAppliesListing()
    {
        writeListing("List of devices attached\nR58M device usb:1-1 model:SM_A515F\n10.0.0.2:5555 unauthorized\n");
        DeviceListModel model;
        DeviceManager manager(&model);
        QSignalSpy finished(&manager, &DeviceManager::scanFinished);
        // scanNow starts adb without waiting, and the result arrives through scanFinished.
        manager.scanNow();
        QVERIFY(finished.wait(10000));
        // The listing holds two phones, so the count is 2.
        QCOMPARE(finished.first().first().toInt(), 2);
        QCOMPARE(model.getBySerial(QStringLiteral("R58M"))->name(), QStringLiteral("SM_A515F"));
        QCOMPARE(model.getBySerial(QStringLiteral("10.0.0.2:5555"))->deviceState(), int(QmlDevice::Unauthorized));
        // Each logged call is the word start followed by the arguments, so the first call must be
        // the devices -l listing.
        QCOMPARE(calls().first(), QStringLiteral("start devices -l"));
    }

    void slowListingIsNotStartedTwice()
    {
        qputenv("FAKE_ADB_DELAY", "4");
        DeviceListModel model;
        DeviceManager manager(&model);
        QSignalSpy finished(&manager, &DeviceManager::scanFinished);
        manager.scanNow();
        // This call comes while the first listing is still running, and it must not start another
        // adb.
        manager.scanNow();
        // Two timer ticks pass while the first listing sleeps.
        QVERIFY(finished.wait(10000));
        // Exactly one listing process was started, and exactly one scan result was reported.
        QCOMPARE(calls().filter(QStringLiteral("start devices")).size(), 1);
        QCOMPARE(finished.size(), 1);
    }

    void emptyOutputReportsAdbError()
    {
        // adb printing nothing is treated as adb missing, not as a listing with no phones.
        writeListing("");
        DeviceListModel model;
        DeviceManager manager(&model);
        model.addDevice(QStringLiteral("keep"))->setDeviceState(QmlDevice::Connected);
        QSignalSpy finished(&manager, &DeviceManager::scanFinished);
        QSignalSpy error(&manager, &DeviceManager::adbError);
        manager.scanNow();
        QVERIFY(error.wait(10000));
        QCOMPARE(error.first().first().toString(), QStringLiteral("adb 未找到或无输出，请确认 adb.exe 在程序同目录"));
        // No scanFinished follows, and existing rows keep their state instead of going offline.
        QCOMPARE(finished.size(), 0);
        QCOMPARE(model.getBySerial(QStringLiteral("keep"))->deviceState(), int(QmlDevice::Connected));
    }

    void historyRowsAtConstruction()
    {
        // The manager turns history serials into rows when it is constructed, in history order and
        // in state Offline.
        DeviceListModel::addHistorySerial(QStringLiteral("old1"));
        DeviceListModel::addHistorySerial(QStringLiteral("old2:5555"));
        {
            DeviceListModel model;
            DeviceManager manager(&model);
            QCOMPARE(model.rowCount(), 2);
            QCOMPARE(model.devices().at(1)->serial(), QStringLiteral("old2:5555"));
            QCOMPARE(model.devices().at(0)->deviceState(), int(QmlDevice::Offline));
        }
        // With history display off, construction adds no rows.
        QSettings().setValue(QStringLiteral("VarelConfig/showHistoryDevices"), false);
        DeviceListModel model;
        DeviceManager manager(&model);
        QCOMPARE(model.rowCount(), 0);
    }

    void identityInheritance()
    {
        // Stored pairs: malformed entries ("|x", "nobar") are skipped.
        QSettings().setValue(QStringLiteral("VarelConfig/wifiIdentityPairs"),
                             QStringList{"127.0.0.5:5555|USB1", "|bad", "nobar"});
        DeviceListModel model;
        DeviceManager manager(&model);
        // A pair is found from either side, and an empty serial has no pair.
        QCOMPARE(manager.pairedSerial(QStringLiteral("127.0.0.5:5555")), QStringLiteral("USB1"));
        QCOMPARE(manager.pairedSerial(QStringLiteral("USB1")), QStringLiteral("127.0.0.5:5555"));
        QCOMPARE(manager.pairedSerial(QStringLiteral("")), QString());
    }

    void serverCommands_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("expected");
        // Each word maps to adb server commands: stop is an alias of kill, restart runs both, and
        // any other word runs nothing.
        QTest::newRow("start") << "start" << QStringList{"start start-server"};
        QTest::newRow("kill") << "kill" << QStringList{"start kill-server"};
        QTest::newRow("stop") << "stop" << QStringList{"start kill-server"};
        QTest::newRow("restart") << "restart" << QStringList{"start kill-server", "start start-server"};
        QTest::newRow("other word") << "reboot" << QStringList();
    }
    void serverCommands()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, expected);
        DeviceListModel model;
        DeviceManager manager(&model);
        QSignalSpy finished(&manager, &DeviceManager::scanFinished);
        manager.execAdbCmd(word);
        // A word with no server commands starts no scan either.
        if (expected.isEmpty()) {
            // No scan follows either: nothing within a scan interval minus the timer's own tick.
            QTest::qWait(1200);
            QCOMPARE(calls(), QStringList());
            return;
        }
        // A device scan follows the server commands within 1400 ms.
        QTRY_COMPARE_WITH_TIMEOUT(calls().filter(QStringLiteral("start devices")).size(), 1, 1400);
        QStringList serverCalls = calls().filter(QRegularExpression(QStringLiteral("^start .*-server")));
        // Both lists are sorted, so the test checks which server commands ran, not their order.
        serverCalls.sort();
        QStringList sortedExpected = expected;
        sortedExpected.sort();
        QCOMPARE(serverCalls, sortedExpected);
    }

    void consoleWindows()
    {
        const QString termLog = m_dir.filePath(QStringLiteral("terminal.log"));
        qputenv("FAKE_TERMINAL_LOG", termLog.toUtf8());
        // TERMINAL points at a fake terminal that writes its working folder and then its
        // arguments, one per line, to the log.
        qputenv("TERMINAL", FAKE_TERMINAL);
        DeviceListModel model;
        DeviceManager manager(&model);
        QSignalSpy error(&manager, &DeviceManager::adbError);

        auto recorded = [&] {
            QFile f(termLog);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                               : QStringList();
        };
        manager.openShell();
        // The terminal starts without waiting, so the test waits until its log appears.
        QTRY_VERIFY(!recorded().isEmpty());
        QStringList shell = recorded();
        QCOMPARE(shell.at(0), QCoreApplication::applicationDirPath()); // opened in adb's folder
        // The shell window runs its command through sh -c.
        QCOMPARE(shell.mid(1, 3), (QStringList{"-e", "sh", "-c"}));

        // The log is cleared so that the next launch is read on its own.
        QFile::remove(termLog);
        manager.startLanServer(1234);
        QTRY_VERIFY(!recorded().isEmpty());
        const QString adb = QLatin1Char('\'') + manager.adbPath() + QLatin1Char('\'');
        // The fifth logged line is the sh -c script. The adb path and its arguments are
        // single-quoted, the server is killed and then run with -a nodaemon, and the window then
        // keeps an interactive shell.
        QCOMPARE(recorded().at(4), adb + QStringLiteral(" 'kill-server' && ") + adb
                                       + QStringLiteral(" '-a' 'nodaemon' 'server' 'start'; exec \"${SHELL:-sh}\""));
        QCOMPARE(error.size(), 0);

        // No terminal anywhere: the failure texts.
        qputenv("TERMINAL", "no-such-terminal-here");
        const QByteArray path = qgetenv("PATH");
        // With TERMINAL unknown and PATH set to a folder holding no terminal, no fallback terminal
        // can be found.
        qputenv("PATH", m_dir.path().toUtf8());
        manager.openShell();
        manager.startLanServer();
        // PATH is restored before the checks, so a failing check does not leave it changed.
        qputenv("PATH", path);
        // Each failed launch reports its own message through adbError, in call order.
        QCOMPARE(error.size(), 2);
        QCOMPARE(error.at(0).first().toString(), QStringLiteral("无法打开命令行窗口"));
        QCOMPARE(error.at(1).first().toString(), QStringLiteral("无法启动局域网服务"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceManager)
#include "tst_devicemanager.moc"

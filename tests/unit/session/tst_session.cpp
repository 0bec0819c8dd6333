// The session manager's refusals and key bookkeeping, and the file handler's
// results, against a fake adb (a real phone is not needed to show these).
#include "session/devicemanage.h"
#include "session/deviceparams.h"
#include "session/filehandler.h"
#include "session/idevice.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qsc;

// Tests DeviceManage and FileHandler against a fake adb, chosen through an environment variable
// that points at FAKE_ADB, which writes its calls to the log named by FAKE_ADB_LOG. calls() reads
// that log back as lines. init removes the log and resets FAKE_ADB_EXIT to 0 and FAKE_ADB_DELAY to
// unset. Tests that need a failing or slower fake set these themselves. params builds the
// DeviceParams every test starts from.
class TestSession : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_log;
    QStringList calls() const
    {
        QFile f(m_log);
        // A missing log means no calls. SkipEmptyParts drops the empty entry after the final
        // newline.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }
    static DeviceParams params(const QString &serial, const QString &key = QString())
    {
        DeviceParams p;
        p.serial = serial;
        p.sessionKey = key;
        p.serverLocalPath = QStringLiteral("/nonexistent/scrcpy-server");
        return p;
    }

private slots:
    void initTestCase()
    {
        m_log = m_dir.filePath(QStringLiteral("adb.log"));
        qputenv("VRSCRCPY_ADB_PATH", FAKE_ADB);
        qputenv("FAKE_ADB_LOG", m_log.toUtf8());
    }
    void init()
    {
        QFile::remove(m_log);
        qputenv("FAKE_ADB_EXIT", "0");
        qunsetenv("FAKE_ADB_DELAY");
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("newDisplay");
        QTest::addColumn<int>("displayId");
        QTest::addColumn<bool>("flex");
        QTest::addColumn<QString>("crop");
        QTest::addColumn<bool>("display");
        QTest::addColumn<QString>("message");
        // Every row is refused by connectDevice before any adb call. A blank serial is refused
        // without a message, and each other row expects its qCritical text.
        QTest::newRow("empty serial") << "  " << "" << 0 << false << "" << true << "";
        QTest::newRow("new display with display id")
            << "s1" << "1920x1080" << 2 << false << "" << true << "new_display and display_id are mutually exclusive";
        QTest::newRow("flex display with crop")
            << "s1" << "1920x1080" << 0 << true << "100:100:0:0" << true
            << "flex_display requires display video, control, new_display, and no crop";
        QTest::newRow("flex display without new display")
            << "s1" << "" << 0 << true << "" << true << "flex_display requires display video, control, new_display, and no crop";
        QTest::newRow("nothing to show or record") << "s1" << "" << 0 << false << "" << false << "not display must be recorded";
    }
    void refusals()
    {
        QFETCH(QString, serial);
        QFETCH(QString, newDisplay);
        QFETCH(int, displayId);
        QFETCH(bool, flex);
        QFETCH(QString, crop);
        QFETCH(bool, display);
        QFETCH(QString, message);
        DeviceManage manage;
        DeviceParams p = params(serial);
        p.newDisplay = newDisplay;
        p.displayId = displayId;
        p.flexDisplay = flex;
        p.crop = crop;
        p.display = display;
        // The expected message must also appear, or QTest fails the row.
        if (!message.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(message));
        QSignalSpy connected(&manage, &IDeviceManage::deviceConnected);
        QVERIFY(!manage.connectDevice(p));
        QCOMPARE(manage.sessionCount(), 0);
        // A short wait so that a queued deviceConnected, if any, would arrive before the count.
        QTest::qWait(50);
        QCOMPARE(connected.size(), 0);
        QCOMPARE(calls(), QStringList());
    }

    void newDisplayWithDisplayZeroIsAccepted()
    {
        // The delay keeps the start in progress until disconnectAllDevice ends it.
        qputenv("FAKE_ADB_DELAY", "2");
        DeviceManage manage;
        DeviceParams p = params(QStringLiteral("s1"));
        p.newDisplay = QStringLiteral("1920x1080");
        // A new display with display id 0 is not treated as a conflict, unlike id 2 in the
        // refusals.
        QVERIFY(manage.connectDevice(p));
        manage.disconnectAllDevice();
    }

    void keys()
    {
        // A delay of 3 keeps both sessions starting while the keys are checked.
        qputenv("FAKE_ADB_DELAY", "3"); // sessions stay in their start while we look
        DeviceManage manage;
        // With no session key, the serial is the key, so a second "s1" is refused while the first
        // exists.
        QVERIFY(manage.connectDevice(params(QStringLiteral("s1"))));
        QVERIFY(!manage.connectDevice(params(QStringLiteral("s1"))));
        // A different session key on the same serial is a separate session, which makes the count
        // two.
        QVERIFY(manage.connectDevice(params(QStringLiteral("s1"), QStringLiteral("s1|single"))));
        QVERIFY(!manage.connectDevice(params(QStringLiteral("s1"), QStringLiteral("s1|single"))));
        QCOMPARE(manage.sessionCount(), 2);
        QVERIFY(manage.getDevice(QStringLiteral("s1|single")));
        QVERIFY(!manage.getDevice(QStringLiteral("nope")));

        // Deleted before it connected: no deviceDisconnected, but the key is free again.
        QSignalSpy disconnected(&manage, &IDeviceManage::deviceDisconnected);
        // disconnectDevice succeeds once for a live key, then fails for the same key and for an
        // empty one.
        QVERIFY(manage.disconnectDevice(QStringLiteral("s1")));
        QVERIFY(!manage.disconnectDevice(QStringLiteral("s1")));
        QVERIFY(!manage.disconnectDevice(QString()));
        QCOMPARE(disconnected.size(), 0);
        // The freed key can be used again at once.
        QVERIFY(manage.connectDevice(params(QStringLiteral("s1"))));
        manage.disconnectAllDevice();
        QCOMPARE(manage.sessionCount(), 0);
    }

    void failedStartFreesTheKey()
    {
        qputenv("FAKE_ADB_EXIT", "1"); // the server file push fails
        DeviceManage manage;
        QSignalSpy connected(&manage, &IDeviceManage::deviceConnected);
        QVERIFY(manage.connectDevice(params(QStringLiteral("s2"))));
        // A failed start still emits deviceConnected, with false and the serial, and removes the
        // session.
        QVERIFY(connected.wait(10000));
        QCOMPARE(connected.first().at(0).toBool(), false);
        QCOMPARE(connected.first().at(1).toString(), QStringLiteral("s2"));
        QCOMPARE(manage.sessionCount(), 0);
        QVERIFY(calls().first().contains(QLatin1String("push")));
        // The freed key lets the same serial connect again.
        QVERIFY(manage.connectDevice(params(QStringLiteral("s2"))));
        QVERIFY(connected.wait(10000));
    }

    void fileHandler_data()
    {
        QTest::addColumn<bool>("install");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("call");
        // Result 1 for a success and 2 for a failure. Only a successful push requests a media scan
        // of the target folder, and an install never does.
        QTest::newRow("push into Download") << false << 0 << 1 << "/sdcard/Download/" << "-s S push /tmp/a.jpg /sdcard/Download/a.jpg";
        QTest::newRow("push fails") << false << 1 << 2 << "" << "-s S push /tmp/a.jpg /sdcard/Download/a.jpg";
        QTest::newRow("install") << true << 0 << 1 << "" << "-s S install -r /tmp/a.apk";
        QTest::newRow("install fails") << true << 1 << 2 << "" << "-s S install -r /tmp/a.apk";
    }
    void fileHandler()
    {
        QFETCH(bool, install);
        QFETCH(int, exitCode);
        QFETCH(int, result);
        QFETCH(QString, scan);
        QFETCH(QString, call);
        qputenv("FAKE_ADB_EXIT", QByteArray::number(exitCode));
        FileHandler handler;
        QSignalSpy results(&handler, &FileHandler::fileHandlerResult);
        QSignalSpy scans(&handler, &FileHandler::mediaScanRequested);
        if (install)
            handler.onInstallApkRequest(QStringLiteral("S"), QStringLiteral("/tmp/a.apk"));
        else
            handler.onPushFileRequest(QStringLiteral("S"), QStringLiteral("/tmp/a.jpg"), QStringLiteral("/sdcard/Download/a.jpg"));
        QVERIFY(results.wait(10000));
        // A short wait to catch a second result, since only one is allowed.
        QTest::qWait(100);
        QCOMPARE(results.size(), 1);
        // The enum result is compared as an int with the table column.
        QCOMPARE(int(results.first().at(0).value<FileHandler::FILE_HANDLER_RESULT>()), result);
        // The second argument says whether the request was an install.
        QCOMPARE(results.first().at(1).toBool(), install);
        QCOMPARE(scans.size(), scan.isEmpty() ? 0 : 1);
        if (!scan.isEmpty())
            QCOMPARE(scans.first().first().toString(), scan);
        QCOMPARE(calls(), QStringList{call});
    }

    // A session that ends mid-transfer reports it as failed at once, and
    // leaves the adb command to finish: a package is never cut off half
    // installed, and no progress waits for ever.
    void transferOutlivesItsSession_data()
    {
        QTest::addColumn<bool>("install");
        QTest::addColumn<QString>("call");
        QTest::newRow("push") << false << "-s S push /tmp/a.jpg /sdcard/Download/a.jpg";
        QTest::newRow("install") << true << "-s S install -r /tmp/a.apk";
    }
    void transferOutlivesItsSession()
    {
        QFETCH(bool, install);
        QFETCH(QString, call);
        // One done file per data row, so the push and install rows cannot see each other's
        // finished calls.
        const QString done = m_dir.filePath(QStringLiteral("done-%1.log").arg(QTest::currentDataTag()));
        qputenv("FAKE_ADB_DELAY", "2");
        // The file where the fake notes calls that finished, read back below after the handler is
        // gone.
        qputenv("FAKE_ADB_DONE", done.toUtf8());
        // Created on the heap so it can be deleted while its command is still running.
        auto *handler = new FileHandler;
        QSignalSpy results(handler, &FileHandler::fileHandlerResult);
        if (install)
            handler->onInstallApkRequest(QStringLiteral("S"), QStringLiteral("/tmp/a.apk"));
        else
            handler->onPushFileRequest(QStringLiteral("S"), QStringLiteral("/tmp/a.jpg"),
                                       QStringLiteral("/sdcard/Download/a.jpg"));
        QTRY_COMPARE(calls(), QStringList{call}); // the command runs
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QString(install ? "install" : "file transfer")
                                        + " still running when its session ended: reported as failed, left to finish"));
        // abandonRunning reports the failure synchronously, so the single result is already there
        // without waiting.
        handler->abandonRunning();
        QCOMPARE(results.size(), 1);
        QCOMPARE(int(results.first().at(0).value<FileHandler::FILE_HANDLER_RESULT>()), int(FileHandler::FAR_ERROR_EXEC));
        QCOMPARE(results.first().at(1).toBool(), install);
        // Deleting the handler must not stop the command, which the done file then shows
        // finishing.
        delete handler;
        auto doneCalls = [&] {
            QFile f(done);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                               : QStringList();
        };
        QTRY_COMPARE_WITH_TIMEOUT(doneCalls(), QStringList{call}, 10000);
        // Cleared so later tests run without the delay or the done file.
        qunsetenv("FAKE_ADB_DELAY");
        qunsetenv("FAKE_ADB_DONE");
    }

    void targetFolder()
    {
        // targetFolder keeps everything up to and including the last slash. A path ending in a
        // slash comes back whole, and one with no slash comes back unchanged.
        QCOMPARE(FileHandler::targetFolder(QStringLiteral("/sdcard/Download/x.png")), QStringLiteral("/sdcard/Download/"));
        QCOMPARE(FileHandler::targetFolder(QStringLiteral("/sdcard/")), QStringLiteral("/sdcard/"));
        QCOMPARE(FileHandler::targetFolder(QStringLiteral("plain")), QStringLiteral("plain"));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"

// Devices of several adb servers: how a device id carries its server, how each
// server's listing touches only that server's phones, and how the server list
// of the settings window refuses bad entries without losing the stored ones.
#include "adbprocesstarget.h"
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/adbserversbridge.h"
#include "discovery/devicemanager.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using qsc::adbtarget::Server;

namespace {
// Fills only host and port, the two fields these tests compare through key().
Server server(const char *host, quint16 port)
{
    Server s;
    s.host = QString::fromLatin1(host);
    s.port = port;
    return s;
}

// Text in the form of "adb devices -l": a header, one row per phone and a final newline; with no
// rows it is the header followed by an empty line.
QString listing(const QStringList &rows)
{
    return QStringLiteral("List of devices attached\n") + rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The setting that holds the remote servers, one "host:port" string each.
const QString kServersKey = QStringLiteral("VarelConfig/adbServers");
} // namespace

// Checks how device ids carry their server, how listings of several servers change the device
// list, and how the server list of the settings window accepts, edits and removes entries.
class TestServerListing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        appidentity::apply();
        // The fake adb beside the test answers nothing: no listing of its own interferes.
        qputenv("FAKE_ADB_MODE", "exit");
        // Every adb call fails, so any listing started by a scan reports an error;
        // failedListingMarksServerUnreachable relies on this.
        qputenv("FAKE_ADB_EXIT", "1");
    }
    // Cleared before each test function so that stored servers and showHistoryDevices do not carry
    // over from one to the next.
    void init() { QSettings().clear(); }

    void deviceIdsCarryTheirServer_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("serial");
        // The server's key is "host:port" and empty for the local server.
        QTest::addColumn<QString>("serverKey");
        QTest::newRow("usb phone of this PC") << "R58M123"
                                              << "R58M123"
                                              << "";
        QTest::newRow("network phone of this PC") << "192.168.1.20:5555"
                                                  << "192.168.1.20:5555"
                                                  << "";
        QTest::newRow("usb phone of another PC") << "R58M123@10.0.0.7:5037"
                                                 << "R58M123"
                                                 << "10.0.0.7:5037";
        QTest::newRow("network phone of another PC") << "127.0.0.1:40001@127.0.0.1:5137"
                                                     << "127.0.0.1:40001"
                                                     << "127.0.0.1:5137";
        QTest::newRow("host name") << "abc@farm-b.lan:5037"
                                   << "abc"
                                   << "farm-b.lan:5037";
        // What does not end in a valid server stays a plain serial.
        QTest::newRow("at sign without a port") << "a@b"
                                                << "a@b"
                                                << "";
        // A port must be from 1 to 65535, so 0 and 65536 leave the whole id as a serial.
        QTest::newRow("port zero") << "x@h:0"
                                   << "x@h:0"
                                   << "";
        QTest::newRow("port too big") << "x@h:65536"
                                      << "x@h:65536"
                                      << "";
        // A host beginning with a dash would be read by adb as an option, so the id stays a plain
        // serial.
        QTest::newRow("host that reads as an option") << "x@-H:5037"
                                                      << "x@-H:5037"
                                                      << "";
        QTest::newRow("host with a space") << "x@a b:5037"
                                           << "x@a b:5037"
                                           << "";
        QTest::newRow("nothing before the at sign") << "@h:5037"
                                                    << "@h:5037"
                                                    << "";
        // A phone of this PC whose serial would read as another's keeps it with a mark.
        QTest::newRow("this PC's phone named like another's") << "x@10.0.0.7:5037@local"
                                                              << "x@10.0.0.7:5037"
                                                              << "";
        // The final "@local" is the mark and is removed once; the serial keeps its own "@local".
        QTest::newRow("this PC's phone named with the mark") << "abc@local@local"
                                                             << "abc@local"
                                                             << "";
        // With a valid server after the last part, the serial still keeps its own "@local"
        // untouched.
        QTest::newRow("another PC's phone named with the mark") << "abc@local@10.0.0.7:5037"
                                                                << "abc@local"
                                                                << "10.0.0.7:5037";
    }
    void deviceIdsCarryTheirServer()
    {
        QFETCH(QString, id);
        QFETCH(QString, serial);
        QFETCH(QString, serverKey);
        const Server s = qsc::adbtarget::serverOf(id);
        QCOMPARE(qsc::adbtarget::serialOf(id), serial);
        QCOMPARE(s.key(), serverKey);
        // Made back from its parts, the id is the same.
        QCOMPARE(qsc::adbtarget::deviceId(serial, s), id);
    }

    // A phone of this PC's server whose serial reads like another server's
    // phone is this PC's: its commands name no other server.
    void localSerialThatReadsAsRemoteStaysLocal()
    {
        // With remembered phones off, the model holds only what this listing shows, so exactly one
        // row is expected.
        QSettings().setValue(QStringLiteral("VarelConfig/showHistoryDevices"), false);
        DeviceListModel model;
        DeviceManager manager(&model);
        // Without a server argument the text is taken as the local server's listing.
        manager.parseDevicesOutput(listing({QStringLiteral("evil@10.0.0.7:5037 device model:Odd")}));
        QCOMPARE(model.rowCount(), 1);
        const QmlDevice *phone = model.devices().constFirst();
        // adbSerial is the serial as adb printed it; serial() is the console's id, which by the
        // table above carries the "@local" mark.
        QCOMPARE(phone->adbSerial(), QStringLiteral("evil@10.0.0.7:5037"));
        QCOMPARE(phone->adbServer(), QString());
        // Only -s with the raw serial: no -H or -P, even though the serial contains a
        // valid-looking host and port.
        QCOMPARE(qsc::adbtarget::argsFor(phone->serial()),
                 (QStringList{QStringLiteral("-s"), QStringLiteral("evil@10.0.0.7:5037")}));
    }

    // The same serial on two servers is two phones, and one server's listing
    // never ends the phones of another.
    void eachListingTouchesOnlyItsServer()
    {
        // Without the remembered phones a phone no longer listed goes from the list.
        QSettings().setValue(QStringLiteral("VarelConfig/showHistoryDevices"), false);
        DeviceListModel model;
        DeviceManager manager(&model);
        // Two remote servers, so one serial can appear on the local server and on b.
        const Server b = server("127.0.0.1", 5137);
        const Server c = server("10.0.0.8", 5037);
        manager.parseDevicesOutput(listing({QStringLiteral("SAME device model:PixelA")}));
        manager.parseDevicesOutput(listing({QStringLiteral("SAME device model:PixelB"),
                                            QStringLiteral("127.0.0.1:40001 device model:SimPhone")}),
                                   b);
        manager.parseDevicesOutput(listing({QStringLiteral("OTHER unauthorized")}), c);
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.getBySerial(QStringLiteral("SAME")));
        QmlDevice *remote = model.getBySerial(QStringLiteral("SAME@127.0.0.1:5137"));
        QVERIFY(remote);
        QCOMPARE(remote->adbServer(), QStringLiteral("127.0.0.1:5137"));
        QCOMPARE(remote->adbSerial(), QStringLiteral("SAME"));
        QCOMPARE(remote->name(), QStringLiteral("PixelB"));
        // The plain serial counts as USB and the address:port serial below as WiFi, the same rule
        // as for local phones.
        QCOMPARE(remote->connectType(), int(QmlDevice::USB));
        QCOMPARE(model.getBySerial(QStringLiteral("127.0.0.1:40001@127.0.0.1:5137"))->connectType(),
                 int(QmlDevice::WiFi));
        // The "unauthorized" state from c's listing is kept for its phone.
        QCOMPARE(model.getBySerial(QStringLiteral("OTHER@10.0.0.8:5037"))->deviceState(), int(QmlDevice::Unauthorized));

        // An empty local listing drops only local phones.
        manager.parseDevicesOutput(listing({}));
        // Only the local SAME goes; the count falls from 4 to 3.
        QVERIFY(!model.getBySerial(QStringLiteral("SAME")));
        QCOMPARE(model.rowCount(), 3);
        // A server that lists fewer phones drops only its own missing ones.
        manager.parseDevicesOutput(listing({QStringLiteral("SAME device")}), b);
        QVERIFY(!model.getBySerial(QStringLiteral("127.0.0.1:40001@127.0.0.1:5137")));
        QVERIFY(model.getBySerial(QStringLiteral("SAME@127.0.0.1:5137")));
        QVERIFY(model.getBySerial(QStringLiteral("OTHER@10.0.0.8:5037")));
    }

    // A server gone: its phones stay listed, offline, and come back with its next listing.
    void serverGoneMarksOnlyItsPhonesOffline()
    {
        // Remembered phones keep their cleared-settings setting here; the rows must stay even for
        // a server that is gone.
        DeviceListModel model;
        DeviceManager manager(&model);
        const Server b = server("127.0.0.1", 5137);
        manager.parseDevicesOutput(listing({QStringLiteral("LOCAL1 device")}));
        manager.parseDevicesOutput(listing({QStringLiteral("B1 device"), QStringLiteral("B2 device")}), b);
        manager.markServerGone(b);
        // No row is removed: the gone server's phones stay, only their state changes.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.getBySerial(QStringLiteral("B1@127.0.0.1:5137"))->deviceState(), int(QmlDevice::Offline));
        QCOMPARE(model.getBySerial(QStringLiteral("B2@127.0.0.1:5137"))->deviceState(), int(QmlDevice::Offline));
        QCOMPARE(model.getBySerial(QStringLiteral("LOCAL1"))->deviceState(), int(QmlDevice::Connected));
        // The next listing from b brings its phones back to Connected.
        manager.parseDevicesOutput(listing({QStringLiteral("B1 device"), QStringLiteral("B2 device")}), b);
        QCOMPARE(model.getBySerial(QStringLiteral("B1@127.0.0.1:5137"))->deviceState(), int(QmlDevice::Connected));
    }

    // The real path: adb cannot reach the server (the fake exits 1), so the
    // server shows unreachable and its phones go offline; the local ones stay.
    void failedListingMarksServerUnreachable()
    {
        // Stored so that scanNow lists this server; with FAKE_ADB_EXIT set to 1 that listing
        // fails.
        QSettings().setValue(kServersKey, QStringList{QStringLiteral("127.0.0.1:5137")});
        DeviceListModel model;
        DeviceManager manager(&model);
        const Server b = server("127.0.0.1", 5137);
        manager.parseDevicesOutput(listing({QStringLiteral("LOCAL1 device")}));
        manager.parseDevicesOutput(listing({QStringLiteral("B1 device")}), b);
        QSignalSpy reach(&manager, &DeviceManager::reachabilityChanged);
        manager.scanNow();
        // Polls for up to 10 seconds, because the failure arrives from an adb process that runs
        // after scanNow returns.
        QTRY_COMPARE_WITH_TIMEOUT(int(manager.reachability(b.key())), int(DeviceManager::Unreachable), 10000);
        QCOMPARE(model.getBySerial(QStringLiteral("B1@127.0.0.1:5137"))->deviceState(), int(QmlDevice::Offline));
        QCOMPARE(model.getBySerial(QStringLiteral("LOCAL1"))->deviceState(), int(QmlDevice::Connected));
    }

    void storedListSkipsBadEntries()
    {
        // A duplicate, an entry without a port, an option-like host and an entry with surrounding
        // spaces; only two valid, distinct servers remain, in stored order, with the spaces
        // trimmed.
        QSettings().setValue(kServersKey, QStringList{QStringLiteral("10.0.0.7:5037"), QStringLiteral("junk"),
                                                      QStringLiteral("10.0.0.7:5037"), QStringLiteral("-x:1"),
                                                      QStringLiteral(" farm-b.lan:5137 ")});
        const QList<Server> servers = DeviceManager::storedServers();
        QCOMPARE(servers.size(), 2);
        QCOMPARE(servers.at(0).key(), QStringLiteral("10.0.0.7:5037"));
        QCOMPARE(servers.at(1).key(), QStringLiteral("farm-b.lan:5137"));
    }

    void settingsListRefusesBadEntries_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("address") << "10.0.0.9"
                                 << "5037" << true;
        QTest::newRow("host name, spaces around") << " farm-c.lan "
                                                  << " 5137 " << true;
        QTest::newRow("empty host") << ""
                                    << "5037" << false;
        QTest::newRow("option-like host") << "-a"
                                          << "5037" << false;
        QTest::newRow("host with a space") << "farm c"
                                           << "5037" << false;
        QTest::newRow("port zero") << "10.0.0.9"
                                   << "0" << false;
        QTest::newRow("port too big") << "10.0.0.9"
                                      << "70000" << false;
        QTest::newRow("port not a number") << "10.0.0.9"
                                           << "50x" << false;
        QTest::newRow("already listed") << "10.0.0.7"
                                        << "5037" << false;
        QTest::newRow("the local server") << "127.0.0.1"
                                          << "5037" << false;
        QTest::newRow("the local server by name") << "localhost"
                                                  << "5037" << false;
    }
    void settingsListRefusesBadEntries()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(bool, accepted);
        qunsetenv("ANDROID_ADB_SERVER_PORT");
        // One stored entry; an accepted add makes it two, appended after the first.
        QSettings().setValue(kServersKey, QStringList{QStringLiteral("10.0.0.7:5037")});
        DeviceListModel model;
        DeviceManager manager(&model);
        AdbServersBridge bridge(&manager, &model);
        // An empty return means accepted; any other text is the reason given for refusing.
        const QString error = bridge.addServer(host, port);
        QCOMPARE(error.isEmpty(), accepted);
        const QStringList stored = QSettings().value(kServersKey).toStringList();
        QCOMPARE(stored.size(), accepted ? 2 : 1);
        QCOMPARE(stored.first(), QStringLiteral("10.0.0.7:5037"));
        // The bridge lists the local server first, so its count is one more than the stored list.
        QCOMPARE(bridge.servers().size(), accepted ? 3 : 2);
        QVERIFY(bridge.servers().first().toMap().value(QStringLiteral("local")).toBool());
    }

    // adb would start a server of its own on a "localhost" port nobody serves.
    void localhostIsStoredAsTheAddress()
    {
        qunsetenv("ANDROID_ADB_SERVER_PORT");
        DeviceListModel model;
        DeviceManager manager(&model);
        AdbServersBridge bridge(&manager, &model);
        QCOMPARE(bridge.addServer(QStringLiteral("LocalHost"), QStringLiteral("6000")), QString());
        QCOMPARE(QSettings().value(kServersKey).toStringList(), QStringList{QStringLiteral("127.0.0.1:6000")});
        QVERIFY(!bridge.addServer(QStringLiteral("127.0.0.1"), QStringLiteral("6000")).isEmpty());
    }

    void editAndRemoveKeepTheLocalServer()
    {
        QSettings().setValue(kServersKey,
                             QStringList{QStringLiteral("10.0.0.7:5037"), QStringLiteral("10.0.0.8:5037")});
        DeviceListModel model;
        DeviceManager manager(&model);
        AdbServersBridge bridge(&manager, &model);
        manager.parseDevicesOutput(listing({QStringLiteral("A1 device")}), server("10.0.0.7", 5037));
        manager.parseDevicesOutput(listing({QStringLiteral("L1 device")}));
        // The local server at index 0 can be neither removed nor edited.
        QVERIFY(!bridge.removeServer(0).isEmpty());
        QVERIFY(!bridge.editServer(0, QStringLiteral("10.0.0.1"), QStringLiteral("5037")).isEmpty());
        // Editing to the other entry is refused; to itself is fine.
        QVERIFY(!bridge.editServer(1, QStringLiteral("10.0.0.8"), QStringLiteral("5037")).isEmpty());
        QVERIFY(bridge.editServer(2, QStringLiteral("10.0.0.8"), QStringLiteral("5037")).isEmpty());
        QCOMPARE(bridge.editServer(2, QStringLiteral("10.0.0.9"), QStringLiteral("6000")), QString());
        QCOMPARE(QSettings().value(kServersKey).toStringList(),
                 (QStringList{QStringLiteral("10.0.0.7:5037"), QStringLiteral("10.0.0.9:6000")}));
        // Removing a server drops its phones, not the others.
        QCOMPARE(bridge.removeServer(1), QString());
        QCOMPARE(QSettings().value(kServersKey).toStringList(), QStringList{QStringLiteral("10.0.0.9:6000")});
        // Polled, since A1 may leave the list after removeServer has returned.
        QTRY_VERIFY(!model.getBySerial(QStringLiteral("A1@10.0.0.7:5037")));
        QVERIFY(model.getBySerial(QStringLiteral("L1")));
        // The local server plus the one stored server left.
        QCOMPARE(bridge.servers().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestServerListing)
#include "tst_listing.moc"

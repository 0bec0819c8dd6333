// The Wi-Fi switch-over steps against a scripted adb beside this test: which
// commands run in which order, the outcome and message of each path, the
// stored pairs, identity inheritance, and closing.
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const char kNewFormat[] = "30: wlan0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500\n"
                          "    link/ether 02:00:00:00:00:01 brd ff:ff:ff:ff:ff:ff\n"
                          "    inet 127.0.0.8/24 brd 127.0.0.255 scope global wlan0\n";
// Older ifconfig-style output, with the address after "inet addr:".
const char kOldFormat[] = "wlan0     Link encap:Ethernet  HWaddr 02:00:00:00:00:01\n"
                          "          inet addr:127.0.0.9  Bcast:127.0.0.255  Mask:255.255.255.0\n";
// The interface is down and there is no inet line at all.
const char kNoInet[] = "30: wlan0: <BROADCAST,MULTICAST> mtu 1500 state DOWN";
} // namespace

class TestWifiAdbSteps : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The file in which the fake adb logs each command's arguments, one line per call. It is read
    // back by calls().
    QString m_log;
    // The file whose contents the fake adb prints for the wlan0 address query.
    QString m_ipFile;

    // The step commands run so far (the scanner's own listings left out).
    QStringList calls() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString &line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
            // Matching on the prefix drops every device listing, however many ran during a step.
            if (!line.startsWith(QLatin1String("devices")))
                out << line;
        }
        return out;
    }
    static QStringList storedPairs()
    {
        return QSettings().value(QStringLiteral("VarelConfig/wifiIdentityPairs")).toStringList();
    }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        // Both paths are set once, inside the temporary directory that lives as long as the test
        // object.
        m_log = m_dir.filePath(QStringLiteral("adb.log"));
        m_ipFile = m_dir.filePath(QStringLiteral("ip.txt"));
        qputenv("FAKE_ADB_LOG", m_log.toUtf8());
        qputenv("FAKE_IP_FILE", m_ipFile.toUtf8());
    }
    void init()
    {
        // Clears the settings, the log and the FAKE_* behaviour variables so each row starts from
        // defaults. The two path variables set in initTestCase stay.
        QSettings().clear();
        QFile::remove(m_log);
        for (const char *key :
             {"FAKE_TCP_PORT", "FAKE_TCPIP_EXIT", "FAKE_IP_EXIT", "FAKE_CONNECT_OUT", "FAKE_CONNECT_EXIT"})
            qunsetenv(key);
    }

    void switchOver_data()
    {
        QTest::addColumn<QString>("tcpPort");
        QTest::addColumn<int>("tcpipExit");
        QTest::addColumn<QByteArray>("ip");
        QTest::addColumn<int>("ipExit");
        QTest::addColumn<QString>("connectOut");
        QTest::addColumn<int>("connectExit");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("pairs");

        // Each step names the USB device with -s. Only connect names the Wi-Fi endpoint instead.
        const QString port = QStringLiteral("-s USB1 shell getprop service.adb.tcp.port");
        const QString tcpip = QStringLiteral("-s USB1 tcpip 5555");
        const QString ip = QStringLiteral("-s USB1 shell ip addr show wlan0");
        // When getprop already reports 5555, the tcpip step is skipped.
        QTest::newRow("already on 5555 skips tcpip")
            << "5555" << 0 << QByteArray(kNewFormat) << 0 << "" << 0 << true << "connected to 127.0.0.8:5555"
            << QStringList{port, ip, "connect 127.0.0.8:5555"} << QStringList{"127.0.0.8:5555|USB1"};
        // An empty port answer makes tcpip 5555 run before the address query.
        QTest::newRow("tcpip first, older address format")
            << "" << 0 << QByteArray(kOldFormat) << 0 << "" << 0 << true << "connected to 127.0.0.9:5555"
            << QStringList{port, tcpip, ip, "connect 127.0.0.9:5555"} << QStringList{"127.0.0.9:5555|USB1"};
        // "already connected" output with exit 0 counts as success, and its text becomes the
        // message.
        QTest::newRow("already connected counts")
            << "5555" << 0 << QByteArray(kNewFormat) << 0 << "already connected to 127.0.0.8:5555" << 0 << true
            << "already connected to 127.0.0.8:5555" << QStringList{port, ip, "connect 127.0.0.8:5555"}
            << QStringList{"127.0.0.8:5555|USB1"};
        // tcpip exiting 1 ends the sequence before the address query, so no pair is stored.
        QTest::newRow("tcpip refused") << "0" << 1 << QByteArray(kNewFormat) << 0 << "" << 0 << false
                                       << "Start tcpip failed" << QStringList{port, tcpip} << QStringList{};
        // Listening on 5555, but nothing can reach it: a failure, not a switch-over.
        QTest::newRow("no Wi-Fi address: listening, not connected")
            << "5555" << 0 << QByteArray(kNoInet) << 0 << "" << 0 << false << "no Wi-Fi address"
            << QStringList{port, ip} << QStringList{};
        // The phone's answer goes to `adb connect`: only a real IPv4 address does.
        QTest::newRow("address out of range: no Wi-Fi address")
            << "5555" << 0 << QByteArray("    inet 704.168.1.23/24 brd 192.168.1.255 scope global wlan0\n") << 0 << ""
            << 0 << false << "no Wi-Fi address" << QStringList{port, ip} << QStringList{};
        // The five-part address and the one with a leading-zero part "010" are both passed over.
        // The third inet line is used.
        QTest::newRow("a bad address before a good one")
            << "5555" << 0 << QByteArray("    inet 1.2.3.4.5/8\n    inet 010.0.0.1/8\n    inet 127.0.0.8/24\n") << 0
            << "" << 0 << true << "connected to 127.0.0.8:5555" << QStringList{port, ip, "connect 127.0.0.8:5555"}
            << QStringList{"127.0.0.8:5555|USB1"};
        // The address query runs four times in all: the first attempt and three repeats. The
        // result message is the fake adb's error text.
        QTest::newRow("address query keeps failing: three repeats")
            << "5555" << 0 << QByteArray() << 1 << "" << 0 << false << "error: device offline"
            << QStringList{port, ip, ip, ip, ip} << QStringList{};
        // A failed connect stores no pair. adb's output is passed through as the message.
        QTest::newRow("failed connect forgets the pair")
            << "5555" << 0 << QByteArray(kNewFormat) << 0 << "failed to connect to '127.0.0.8:5555': Connection refused"
            << 1 << false << "failed to connect to '127.0.0.8:5555': Connection refused"
            << QStringList{port, ip, "connect 127.0.0.8:5555"} << QStringList{};
    }
    void switchOver()
    {
        QFETCH(QString, tcpPort);
        QFETCH(int, tcpipExit);
        QFETCH(QByteArray, ip);
        QFETCH(int, ipExit);
        QFETCH(QString, connectOut);
        QFETCH(int, connectExit);
        QFETCH(bool, success);
        QFETCH(QString, msg);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, pairs);

        qputenv("FAKE_TCP_PORT", tcpPort.toUtf8());
        qputenv("FAKE_TCPIP_EXIT", QByteArray::number(tcpipExit));
        qputenv("FAKE_IP_EXIT", QByteArray::number(ipExit));
        qputenv("FAKE_CONNECT_EXIT", QByteArray::number(connectExit));
        // Left unset when empty, so the fake adb prints its default connect output.
        if (!connectOut.isEmpty())
            qputenv("FAKE_CONNECT_OUT", connectOut.toUtf8());
        QFile f(m_ipFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ip);
        f.close();

        DeviceListModel model;
        // The number set on the USB row comes back as the third result field.
        model.addDevice(QStringLiteral("USB1"))->setNumber(12);
        DeviceManager manager(&model);
        QSignalSpy result(&manager, &DeviceManager::wifiAdbResult);
        manager.openWifiAdb(QStringLiteral("USB1"));
        QVERIFY(result.wait(15000));
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.first().at(0).toBool(), success);
        QCOMPARE(result.first().at(1).toString(), QStringLiteral("USB1"));
        QCOMPARE(result.first().at(2).toInt(), 12);
        QCOMPARE(result.first().at(3).toString(), msg);
        QCOMPARE(calls(), steps);
        QCOMPARE(storedPairs(), pairs);
        // The endpoint is the part before '|'. pairedSerial("USB1") must return it, or an empty
        // string when nothing was stored.
        const QString endpoint = pairs.isEmpty() ? QString() : pairs.first().section('|', 0, 0);
        QCOMPARE(manager.pairedSerial(QStringLiteral("USB1")), endpoint);
    }

    void networkRowInheritsOnce()
    {
        qputenv("FAKE_TCP_PORT", "5555");
        QFile f(m_ipFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kNewFormat);
        f.close();
        DeviceListModel model;
        QmlDevice *usb = model.addDevice(QStringLiteral("USB1"));
        usb->setNumber(42);
        usb->setName(QStringLiteral("Rack A-42"));
        DeviceManager manager(&model);
        QSignalSpy result(&manager, &DeviceManager::wifiAdbResult);
        manager.openWifiAdb(QStringLiteral("USB1"));
        QVERIFY(result.wait(15000));
        QVERIFY(result.first().at(0).toBool());

        // A listing that shows the endpoint as a new row copies the number and the name from its
        // paired USB row.
        manager.parseDevicesOutput(QStringLiteral("List of devices attached\nUSB1 device model:Sim\n"
                                                  "127.0.0.8:5555 device model:Sim\n"));
        QmlDevice *wifi = model.getBySerial(QStringLiteral("127.0.0.8:5555"));
        QVERIFY(wifi);
        QCOMPARE(wifi->number(), 42);
        QCOMPARE(wifi->name(), QStringLiteral("Rack A-42"));
        // The pair is also looked up from the endpoint side.
        QCOMPARE(manager.pairedSerial(QStringLiteral("127.0.0.8:5555")), QStringLiteral("USB1"));
        // Attempted once: a later renumbering of the USB row does not follow by itself.
        usb->setNumber(43);
        manager.parseDevicesOutput(QStringLiteral("List of devices attached\nUSB1 device\n127.0.0.8:5555 device\n"));
        QCOMPARE(wifi->number(), 42);

        // Pairs outlive the scanner.
        DeviceManager again(&model);
        // A fresh DeviceManager reads the pairs back from the settings.
        QCOMPARE(again.pairedSerial(QStringLiteral("USB1")), QStringLiteral("127.0.0.8:5555"));
    }

    void refusedWhileBusyOrEmpty()
    {
        qputenv("FAKE_TCP_PORT", "5555");
        DeviceListModel model;
        model.addDevice(QStringLiteral("USB1"))->setNumber(3);
        model.addDevice(QStringLiteral("USB2"))->setNumber(4);
        DeviceManager manager(&model);
        QSignalSpy result(&manager, &DeviceManager::wifiAdbResult);
        manager.openWifiAdb(QString());
        manager.openWifiAdb(QStringLiteral("USB1"));
        manager.openWifiAdb(QStringLiteral("USB2"));
        // Both refusals arrive synchronously with number 0: the empty serial at once, and USB2
        // because USB1 is still running.
        QCOMPARE(result.count(), 2);
        QCOMPARE(result.at(0), (QVariantList{false, QString(), 0, QStringLiteral("no device selected")}));
        QCOMPARE(result.at(1), (QVariantList{false, QStringLiteral("USB2"), 0,
                                             QStringLiteral("another wifi adb operation is in progress")}));
        // The first one goes on undisturbed.
        QTRY_COMPARE_WITH_TIMEOUT(result.count(), 3, 15000);
        QCOMPARE(result.at(2).at(1).toString(), QStringLiteral("USB1"));
        QCOMPARE(result.at(2).at(2).toInt(), 3);
        // USB2 never reached adb.
        QVERIFY(!calls().join('\n').contains(QLatin1String("USB2")));
    }

    void closeDisconnects()
    {
        QSettings().setValue(QStringLiteral("VarelConfig/wifiIdentityPairs"),
                             QStringList{"127.0.0.8:5555|USB1", "|bad", "nobar"});
        DeviceListModel model;
        DeviceManager manager(&model);
        QCOMPARE(manager.pairedSerial(QStringLiteral("USB1")), QStringLiteral("127.0.0.8:5555"));
        manager.closeWifiAdb(QStringLiteral("USB9")); // unpaired: nothing to do
        manager.closeWifiAdb(QString());
        manager.closeWifiAdb(QStringLiteral("USB1"));
        manager.closeWifiAdb(QStringLiteral("127.0.0.50:5555")); // an endpoint needs no pair
        // The two disconnects run asynchronously and finish in no fixed order, so the log is
        // sorted before comparing.
        QTRY_COMPARE_WITH_TIMEOUT(calls().size(), 2, 5000);
        QStringList got = calls();
        got.sort();
        QCOMPARE(got, (QStringList{"disconnect 127.0.0.50:5555", "disconnect 127.0.0.8:5555"}));
        // Closing removes the pair from memory and from the settings store.
        QCOMPARE(manager.pairedSerial(QStringLiteral("USB1")), QString());
        QCOMPARE(storedPairs(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestWifiAdbSteps)
#include "tst_wifiadbsteps.moc"

// The Wi-Fi switch-over of a phone found on an emulator port, through the real
// adb: the port query, tcpip, the address query, connect, and the network row
// taking over the USB row's number and name; a refused connect; closing.
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/devicelistviewmodelbridge.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "phonesimfixture.h"

#include <QSettings>
#include <QtTest>

#include <memory>

using testsupport::PhoneSimFixture;

class TestWifiSwitchOver : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;

private slots:
    void initTestCase()
    {
        appidentity::apply();
        QSettings().clear();
        PhoneSimFixture::Options o;
        o.phones = 1;
        o.emulator = true;
        o.model = QStringLiteral("WifiSim");
        o.size = QSize(480, 800);
        // A Wi-Fi address of its own, so no other test's phone answers on it.
        o.extraArgs << QStringLiteral("--wlan-base") << QStringLiteral("127.86.54.1");
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        m_sim->useAdbEnvironmentHere();
    }
    void cleanupTestCase() { m_sim.reset(); }

    void switchOver()
    {
        const QString usbSerial = m_sim->serial(0);
        const QString endpoint = m_sim->wlanAddress(0) + QStringLiteral(":5555");
        QVERIFY(endpoint.startsWith(QLatin1String("127.")));

        DeviceListModel model;
        DeviceManager scanner(&model);
        DeviceListViewModelBridge vm(&model, nullptr, &scanner, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(
            model.getBySerial(usbSerial) && model.getBySerial(usbSerial)->deviceState() == QmlDevice::Connected, 10000);
        QCOMPARE(model.getBySerial(usbSerial)->connectType(), int(QmlDevice::USB));
        vm.setNumber(usbSerial, 7);
        vm.setName(usbSerial, QStringLiteral("Rack A-7"));
        QSignalSpy result(&vm, &DeviceListViewModelBridge::signalOpenWifiAdb);

        // The phone claims TCP already: no tcpip; nothing listens there, so the connect fails.
        QVERIFY(m_sim->adbShell(0, QStringLiteral("setprop service.adb.tcp.port 5555")).ok());
        vm.openWifiAdb(usbSerial);
        QVERIFY(result.wait(20000));
        QCOMPARE(result.first().at(0).toBool(), false);
        QCOMPARE(result.first().at(1).toInt(), 7);
        QVERIFY2(!result.first().at(2).toString().isEmpty(), "adb's own words on a failed connect");
        QCOMPARE(m_sim->eventCount(0, QStringLiteral("tcpip")), 0);
        QCOMPARE(scanner.pairedSerial(usbSerial), QString());
        result.clear();

        // Now the full way: tcpip, the restart wait, the address query, connect.
        QVERIFY(m_sim->adbShell(0, QStringLiteral("setprop service.adb.tcp.port 0")).ok());
        QSignalSpy raw(&scanner, &DeviceManager::wifiAdbResult);
        vm.openWifiAdb(usbSerial);
        vm.openWifiAdb(usbSerial);
        QCOMPARE(raw.count(), 1);
        QCOMPARE(raw.first().at(3).toString(), QStringLiteral("another wifi adb operation is in progress"));
        QTRY_COMPARE_WITH_TIMEOUT(raw.count(), 2, 30000);
        QVERIFY2(raw.at(1).at(0).toBool(), qPrintable(raw.at(1).at(3).toString()));
        QVERIFY(raw.at(1).at(3).toString().contains(QLatin1String("connected")));
        QCOMPARE(raw.at(1).at(2).toInt(), 7);
        QCOMPARE(m_sim->eventCount(0, QStringLiteral("tcpip")), 1);
        QCOMPARE(scanner.pairedSerial(usbSerial), endpoint);
        QCOMPARE(scanner.pairedSerial(endpoint), usbSerial);

        // The next listing brings the network row, which takes the USB row's identity.
        QTRY_VERIFY_WITH_TIMEOUT(model.getBySerial(endpoint), 10000);
        QmlDevice *wifi = model.getBySerial(endpoint);
        QCOMPARE(wifi->connectType(), int(QmlDevice::WiFi));
        QCOMPARE(wifi->number(), 7);
        QCOMPARE(wifi->name(), QStringLiteral("Rack A-7"));
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->deviceState(endpoint), QStringLiteral("device"), 10000);

        // One phone, one name: renaming either row renames both.
        vm.setName(usbSerial, QStringLiteral("Rack B-1"));
        QCOMPARE(wifi->name(), QStringLiteral("Rack B-1"));
        vm.setNumber(endpoint, 9);
        QCOMPARE(model.getBySerial(usbSerial)->number(), 9);

        vm.closeWifiAdb(usbSerial);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->deviceState(endpoint), QString(), 10000);
        QCOMPARE(scanner.pairedSerial(usbSerial), QString());
        QTRY_COMPARE_WITH_TIMEOUT(wifi->deviceState(), int(QmlDevice::Offline), 10000);
    }
};

QTEST_GUILESS_MAIN(TestWifiSwitchOver)
#include "tst_wifiswitchover.moc"

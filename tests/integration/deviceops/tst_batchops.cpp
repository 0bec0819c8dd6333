// Batch operations of the device list view model on simulated phones through
// the real adb (resolution, density, wallpaper push, disconnect), and the LAN
// scan finding the phones' loopback endpoints.
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/devicelistviewmodelbridge.h"
#include "devicelist/qmldevice.h"
#include "discovery/scanwifibridge.h"
#include "phonesimfixture.h"
#include "services/adbcommandbridge.h"

#include <QDir>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include <memory>

using testsupport::PhoneSimFixture;

// Runs the device list view model's batch commands against three simulated 720x1280 phones through
// the real adb, then reads back from the simulator's shell log what each phone received. Each test
// builds its own device list and command bridge, selects some phones and calls the batch slot.
// drain then runs a marker command through the bridge's queue, so all queued work has run before
// the checks. The simulator listens from a free base port, and the LAN scan test probes loopback
// addresses over that port range to find the same phones.
class TestBatchOps : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;
    // First of the simulator's listening ports, picked in initTestCase and reused by the LAN scan.
    int m_basePort = 0;

    // Runs a harmless marker command through the same queue and waits for it:
    // anything queued before it has run by then.
    bool drain(AdbCommandBridge &commands)
    {
        QSignalSpy batch(&commands, &AdbCommandBridge::commandBatchFinished);
        commands.runAsync(QStringLiteral("marker"), {m_sim->serial(0)}, {"shell", "echo", "marker"});
        return QTest::qWaitFor(
            [&] {
                // Other batches may finish first; only the one named marker ends the wait.
                for (const QList<QVariant> &args : batch) {
                    if (args.first().toString() == QLatin1String("marker"))
                        return true;
                }
                return false;
            },
            20000);
    }
private slots:
    void initTestCase()
    {
        appidentity::apply();
        PhoneSimFixture::Options o;
        o.phones = 3;
        o.size = QSize(720, 1280);
        m_basePort = PhoneSimFixture::freeTcpPort();
        // The simulator's phones listen from this port on.
        o.extraArgs << QStringLiteral("--base-port") << QString::number(m_basePort);
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        m_sim->useAdbEnvironmentHere();
    }
    void cleanupTestCase()
    {
        // The wallpaper test writes under the program's own folder, so that folder is removed
        // here.
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/wallpaper")).removeRecursively();
        m_sim.reset();
    }
    // Each row starts from empty settings.
    void init() { QSettings().clear(); }

    void resolutionAndDensity_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<bool>("original");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("size");    // wm size argument seen by the phones, empty: none
        QTest::addColumn<QString>("density"); // wm density argument, empty: none
        QTest::addColumn<bool>("toast");
        QTest::newRow("size and density") << 720 << 1280 << false << 320 << "720x1280"
                                          << "320" << true;
        QTest::newRow("size only") << 720 << 1280 << false << 0 << "720x1280"
                                   << "" << true;
        // Asking for the original size sends wm size reset, and the 480 dpi is not applied.
        QTest::newRow("reset keeps density") << 0 << 0 << true << 480 << "reset"
                                             << "" << true;
        // Zero width or negative height sends nothing and shows no toast.
        QTest::newRow("zero width: nothing") << 0 << 1280 << false << 320 << ""
                                             << "" << false;
        QTest::newRow("negative height: nothing") << 720 << -1 << false << 0 << ""
                                                  << "" << false;
    }
    void resolutionAndDensity()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(bool, original);
        QFETCH(int, dpi);
        QFETCH(QString, size);
        QFETCH(QString, density);
        QFETCH(bool, toast);

        DeviceListModel model;
        for (const QString &s : m_sim->serials())
            model.addDevice(s);
        // Only phones 0 and 2 are selected, so phone 1 must receive nothing.
        model.getBySerial(m_sim->serial(0))->setSelect(true);
        model.getBySerial(m_sim->serial(2))->setSelect(true);
        AdbCommandBridge commands;
        DeviceListViewModelBridge vm(&model, nullptr, nullptr, &commands);
        QSignalSpy info(&vm, &DeviceListViewModelBridge::signalShowToastInfo);
        // Shell events of all phones (-1) are logged cumulatively; this index skips those of
        // earlier rows.
        const int sizesBefore = m_sim->events(-1, QStringLiteral("shell")).size();

        vm.setResolutionSelectDevice(w, h, original, dpi);
        // The toast is shown before the commands run, and drain then waits for them.
        QCOMPARE(info.count(), toast ? 1 : 0);
        if (toast)
            QCOMPARE(info.first().first().toString(), QStringLiteral("分辨率设置已下发"));
        QVERIFY(drain(commands));

        QStringList seen;
        const QList<QJsonObject> shells = m_sim->events(-1, QStringLiteral("shell"));
        for (int i = sizesBefore; i < shells.size(); ++i) {
            const QString command = shells.at(i).value("command").toString();
            if (command.startsWith(QLatin1String("wm ")))
                seen << QStringLiteral("%1 %2").arg(shells.at(i).value("phone").toInt()).arg(command);
        }
        // Sorting makes the comparison independent of the order in which the two phones' commands
        // were logged.
        seen.sort();
        QStringList expected;
        for (int phone : {0, 2}) {
            if (!size.isEmpty())
                expected << QStringLiteral("%1 wm size %2").arg(phone).arg(size);
            if (!density.isEmpty())
                expected << QStringLiteral("%1 wm density %2").arg(phone).arg(density);
        }
        expected.sort();
        QCOMPARE(seen, expected);
        // The phone's own wm size output confirms the override, for example Override size:
        // 720x1280 beside the physical size.
        if (!original && !size.isEmpty())
            QCOMPARE(m_sim->adbShell(2, QStringLiteral("wm size")).outText(),
                     QStringLiteral("Physical size: 720x1280\nOverride size: %1").arg(size));
        // Both selected phones are reset, so the next row starts from their physical size and
        // density.
        m_sim->adbShell(0, QStringLiteral("wm size reset; wm density reset"));
        m_sim->adbShell(2, QStringLiteral("wm size reset; wm density reset"));
    }

    void wallpaperZeroPushesFileOne()
    {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/wallpaper");
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/1.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0 wallpaper one", 19);
        file.write(jpeg);
        file.close();

        DeviceListModel model;
        for (const QString &s : m_sim->serials())
            model.addDevice(s)->setSelect(true);
        model.getBySerial(m_sim->serial(1))->setSelect(false);
        AdbCommandBridge commands;
        DeviceListViewModelBridge vm(&model, nullptr, nullptr, &commands);
        QSignalSpy info(&vm, &DeviceListViewModelBridge::signalShowToastInfo);
        QSignalSpy pushed(&commands, &AdbCommandBridge::pushFinished);
        // Wallpaper 0 sends the file 1.jpg from the wallpaper folder to /sdcard/Pictures on the
        // selected phones.
        vm.setWallpaperNumberSelectDevice(0);
        QCOMPARE(info.count(), 1);
        QCOMPARE(info.first().first().toString(), QStringLiteral("壁纸已推送，请在设备上设置"));
        QVERIFY(pushed.wait(20000));
        for (int phone : {0, 2}) {
            const auto r = m_sim->adbShell(phone, QStringLiteral("cat /sdcard/Pictures/1.jpg"));
            QCOMPARE(r.out, jpeg);
        }
        // Phone 1 was deselected, so the file must be absent there.
        QVERIFY(!m_sim->adbShell(1, QStringLiteral("ls /sdcard/Pictures/1.jpg")).ok());
    }

    void disconnectsOnlyNetworkPhones()
    {
        DeviceListModel model;
        QmlDevice *net = model.addDevice(m_sim->serial(1));
        net->setConnectType(QmlDevice::WiFi);
        // A serial the simulator does not know, selected but not marked as WiFi.
        QmlDevice *usbLike = model.addDevice(QStringLiteral("USBSERIAL1"));
        usbLike->setSelect(true);
        AdbCommandBridge commands;
        DeviceListViewModelBridge vm(&model, nullptr, nullptr, &commands);
        QSignalSpy results(&commands, &AdbCommandBridge::commandResult);
        vm.removeRemoteDeviceSelectDevice(); // a USB phone only: nothing runs
        QVERIFY(drain(commands));
        QCOMPARE(results.count(), 1); // the marker

        net->setSelect(true);
        vm.removeRemoteDeviceSelectDevice();
        // An empty state means adb no longer lists the phone.
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->deviceState(m_sim->serial(1)), QString(), 10000);
        QVERIFY(net == model.getBySerial(m_sim->serial(1))); // the row stays
        // Reconnected so that later tests see all three phones listed again.
        QVERIFY(m_sim->adb({"connect", m_sim->serial(1)}).ok());
        QVERIFY(m_sim->waitForDeviceState(m_sim->serial(1), QStringLiteral("device")));
    }

    void lanScanFindsThePhones()
    {
        ScanWifiBridge scan;
        scan.addIpRange(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.40"), QString::number(m_basePort),
                        QString::number(m_basePort + 3));
        QVERIFY(scan.selectIpRangeIsValid());
        QStringList found;
        int maxInFlight = 0;
        QList<int> progress;
        connect(&scan, &ScanWifiBridge::wifiDeviceFound, this,
                [&](const QString &ip, int port) { found << QStringLiteral("%1:%2").arg(ip).arg(port); });
        connect(&scan, &ScanWifiBridge::signalScanWifiProgress, this, [&](int done, int) {
            progress << done;
            maxInFlight = std::max(maxInFlight, scan.probesInFlight());
        });
        QSignalSpy finished(&scan, &ScanWifiBridge::signalScanWifiFinished);
        scan.startScanWifi();
        // Right after the start the probe window is full, and the progress handler checks that it
        // never exceeds the cap.
        QCOMPARE(scan.probesInFlight(), ScanWifiBridge::kMaxProbes);
        QVERIFY(finished.wait(30000));
        QCOMPARE(progress.last(), 160);
        QVERIFY(maxInFlight <= ScanWifiBridge::kMaxProbes);
        for (const QString &serial : m_sim->serials())
            QCOMPARE(found.count(serial), 1);
        // The finished signal carries the number of endpoints found.
        QCOMPARE(finished.first().first().toInt(), found.size());
        // What was found is adb: the scan window connects to it.
        AdbCommandBridge commands;
        // runSync returns adb's output, which must report the found endpoint as connected.
        QVERIFY(commands.runSync(QString(), {"connect", m_sim->serial(2)}).contains(QLatin1String("connected")));
    }
};

QTEST_GUILESS_MAIN(TestBatchOps)
#include "tst_batchops.moc"

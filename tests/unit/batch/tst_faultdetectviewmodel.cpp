// The fault detection table: which device states count as what, and that the
// table is a snapshot that changes only on update.
#include "appidentity.h"
#include "batch/faultdetectviewmodel.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class TestFaultDetectViewModel : public QObject
{
    Q_OBJECT

private slots:
    // Applies the app identity first so that the QSettings().clear() that follows empties this
    // app's settings store, and no saved state from an earlier run reaches the model.
    void initTestCase()
    {
        appidentity::apply();
        QSettings().clear();
    }

    void rowState_data()
    {
        QTest::addColumn<int>("deviceState");
        QTest::addColumn<QString>("rowState");
        QTest::newRow("unknown") << int(QmlDevice::Unknown) << "unknown";
        QTest::newRow("offline") << int(QmlDevice::Offline) << "offline";
        QTest::newRow("connected") << int(QmlDevice::Connected) << "device";
        QTest::newRow("unauthorized") << int(QmlDevice::Unauthorized) << "unauthorized";
        QTest::newRow("starting") << int(QmlDevice::Starting) << "device";
        QTest::newRow("mirroring") << int(QmlDevice::Mirroring) << "device";
        // 9 lies past every listed state and must still map to "unknown", not to a device row.
        QTest::newRow("out of range") << 9 << "unknown";
    }
    void rowState()
    {
        QFETCH(int, deviceState);
        QFETCH(QString, rowState);
        QCOMPARE(FaultDetectViewModel::rowState(deviceState), rowState);
    }

    // Counts over every state; a device that leaves keeps its row until the next update.
    void snapshotUntilUpdate()
    {
        DeviceListModel model;
        // One device per state, added in this order so that row i is phone-i: Mirroring, Starting
        // and Connected are the three "device" rows, and Unauthorized, Offline and Unknown get one
        // row each.
        const QList<int> states = {QmlDevice::Mirroring, QmlDevice::Starting, QmlDevice::Unauthorized,
                                   QmlDevice::Offline,   QmlDevice::Unknown,  QmlDevice::Connected};
        for (int i = 0; i < states.size(); ++i) {
            QmlDevice *d = model.addDevice(QStringLiteral("phone-%1").arg(i));
            d->setDeviceState(states[i]);
            d->setName(QStringLiteral("Rack %1").arg(i));
        }
        FaultDetectViewModel vm(&model);
        // Building the view model copies nothing: rows appear only once updateDeviceList runs.
        QCOMPARE(vm.rowCount(), 0);
        QSignalSpy changed(&vm, &FaultDetectViewModel::signalDeviceCountChanged);
        vm.updateDeviceList();
        // The counts are 6 in total, 3 device rows, then 1 and 1. The last value is the offline
        // count, because it is the only one that falls to 0 once phone-3 leaves Offline below.
        QCOMPARE(changed.takeFirst(), QVariantList({6, 3, 1, 1}));
        QCOMPARE(vm.rowCount(), 6);
        QCOMPARE(vm.data(vm.index(4), FaultDetectViewModel::DeviceStateRole).toString(), QStringLiteral("unknown"));
        QCOMPARE(vm.data(vm.index(2), FaultDetectViewModel::DeviceNameRole).toString(), QStringLiteral("Rack 2"));

        // Both changes are made in the source model only. The view model must keep its old six
        // rows and its old offline count until the next update.
        model.removeDevice(QStringLiteral("phone-0"));
        model.getBySerial(QStringLiteral("phone-3"))->setDeviceState(QmlDevice::Connected);
        QCOMPARE(vm.rowCount(), 6);
        QCOMPARE(vm.data(vm.index(0), FaultDetectViewModel::DeviceSerialRole).toString(), QStringLiteral("phone-0"));
        QCOMPARE(vm.offlineCount(), 1);
        vm.updateDeviceList();
        // After the update there are 5 rows because phone-0 is gone. There are still 3 device
        // rows, since phone-3 became Connected as phone-0's Mirroring row left. Offline drops from
        // 1 to 0.
        QCOMPARE(changed.takeFirst(), QVariantList({5, 3, 1, 0}));
        // Row 0 is now phone-1, so after a refresh the rows follow the source model's order.
        QCOMPARE(vm.data(vm.index(0), FaultDetectViewModel::DeviceSerialRole).toString(), QStringLiteral("phone-1"));
    }
};

QTEST_GUILESS_MAIN(TestFaultDetectViewModel)
#include "tst_faultdetectviewmodel.moc"

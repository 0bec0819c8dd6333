// The fault detection snapshot over four simulated phones found by the real
// scanner, one of them unauthorized and one offline: counts and rows, and a
// state change that shows only after the next update.
#include "appidentity.h"
#include "batch/faultdetectviewmodel.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "phonesimfixture.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using testsupport::PhoneSimFixture;

// Builds a device list from the real scanner over four simulated phones, the second unauthorized
// and the third offline, then checks what the fault detection view model counts and lists.
// updateDeviceList takes a snapshot: it emits the four counts once and fixes the rows. Later state
// changes in the device list stay invisible until the next call. The rows and counts helpers read
// the view model the way a view does, through its roles and count getters, so each check compares
// plain strings and integer lists.
class TestFaultDetect : public QObject
{
    Q_OBJECT

    // Each row as "serial number state".
    static QStringList rows(const FaultDetectViewModel &vm)
    {
        QStringList out;
        for (int i = 0; i < vm.rowCount(); ++i) {
            const QModelIndex idx = vm.index(i);
            out << QStringLiteral("%1 %2 %3")
                       .arg(vm.data(idx, FaultDetectViewModel::DeviceSerialRole).toString())
                       .arg(vm.data(idx, FaultDetectViewModel::DeviceNumberRole).toInt())
                       .arg(vm.data(idx, FaultDetectViewModel::DeviceStateRole).toString());
        }
        return out;
    }
    static QList<int> counts(const FaultDetectViewModel &vm)
    {
        // The order is total, connected, unauthorized, offline, the same order the count signal
        // carries and the comparisons below expect.
        return {vm.totalCount(), vm.connectedCount(), vm.unauthorizedCount(), vm.offlineCount()};
    }

private slots:
    void initTestCase()
    {
        // A QSettings built without arguments is located by the application's identity, so the
        // identity is applied before the stored settings are cleared.
        appidentity::apply();
        QSettings().clear();
    }

    void countsAndRowsFollowUpdates()
    {
        PhoneSimFixture::Options o;
        o.phones = 4;
        o.size = QSize(720, 1280);
        o.perPhone[1].faults << QStringLiteral("unauthorized");
        o.perPhone[2].faults << QStringLiteral("offline");
        PhoneSimFixture sim(o);
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QVERIFY(sim.waitForDeviceState(sim.serial(1), QStringLiteral("unauthorized"), 15000));
        QVERIFY(sim.waitForDeviceState(sim.serial(2), QStringLiteral("offline"), 15000));
        sim.useAdbEnvironmentHere();

        DeviceListModel model;
        DeviceManager scanner(&model);
        auto stateOf = [&](int phone) {
            QmlDevice *d = model.getBySerial(sim.serial(phone));
            // A missing row yields -1, so the wait below keeps polling until the scanner has added
            // the phone instead of dereferencing null.
            return d ? d->deviceState() : -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(model.rowCount() == 4 && stateOf(0) == QmlDevice::Connected &&
                                     stateOf(1) == QmlDevice::Unauthorized && stateOf(2) == QmlDevice::Offline &&
                                     stateOf(3) == QmlDevice::Connected,
                                 20000);
        // A mirroring phone counts as connected too.
        model.getBySerial(sim.serial(3))->setDeviceState(QmlDevice::Mirroring);
        // Device numbers follow the simulator's phone index, so phone i shows number i + 1 in its
        // row.
        for (int i = 0; i < 4; ++i)
            model.getBySerial(sim.serial(i))->setNumber(i + 1);

        FaultDetectViewModel vm(&model);
        QSignalSpy changed(&vm, &FaultDetectViewModel::signalDeviceCountChanged);
        vm.updateDeviceList();
        // One emission per update, carrying the counts: four phones, two connected (the first plus
        // the mirroring fourth), one unauthorized, one offline.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first(), QVariantList({4, 2, 1, 1}));
        QCOMPARE(counts(vm), QList<int>({4, 2, 1, 1}));
        // Rows in the device list's order, which is adb's.
        const QStringList words = {"device", "unauthorized", "offline", "device"};
        QStringList expected;
        // The state word is looked up by the simulator's phone index, so the mirroring fourth
        // phone still reads device.
        for (QmlDevice *d : model.devices()) {
            const int phone = sim.phoneIndex(d->serial());
            expected << QStringLiteral("%1 %2 %3").arg(d->serial()).arg(phone + 1).arg(words[phone]);
        }
        QCOMPARE(rows(vm), expected);

        // The user accepts the prompt on phone 2: the scan sees it, the table not yet.
        QVERIFY(sim.setFault(1, QStringLiteral("unauthorized"), false));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(1), int(QmlDevice::Connected), 20000);
        // The scanner already reports the second phone as connected, but the view model still
        // holds the earlier snapshot.
        QCOMPARE(rows(vm), expected);
        QCOMPARE(counts(vm), QList<int>({4, 2, 1, 1}));
        vm.updateDeviceList();
        expected.replaceInStrings(sim.serial(1) + " 2 unauthorized", sim.serial(1) + " 2 device");
        QCOMPARE(rows(vm), expected);
        // After the refresh the accepted phone moves from unauthorized to connected, giving 4, 3,
        // 0, 1.
        QCOMPARE(counts(vm), QList<int>({4, 3, 0, 1}));
    }
};

QTEST_GUILESS_MAIN(TestFaultDetect)
#include "tst_faultdetect.moc"

// The outcome of a start of many phones: each ends mirroring or failed, a
// phone that leaves counts as failed, and silence ends in the timeout.
#include "devicelist/devicelistmodel.h"
#include "devicelist/mirrorstartwatch.h"
#include "devicelist/qmldevice.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

class TestMirrorStartWatch : public QObject
{
    Q_OBJECT

    static QList<QmlDevice *> starting(DeviceListModel &model, int count)
    {
        QList<QmlDevice *> out;
        for (int i = 0; i < count; ++i) {
            QmlDevice *d = model.addDevice(QStringLiteral("p%1").arg(i));
            d->setDeviceState(QmlDevice::Starting);
            out << d;
        }
        return out;
    }

private slots:
    void countsEachPhonesEnd()
    {
        DeviceListModel model;
        const QList<QmlDevice *> devices = starting(model, 4);
        devices[3]->setDeviceState(QmlDevice::Mirroring); // already mirroring before the watch
        QPointer<MirrorStartWatch> watch = new MirrorStartWatch(devices, 10000);
        QSignalSpy finished(watch.data(), &MirrorStartWatch::finished);
        devices[0]->setDeviceState(QmlDevice::Mirroring);
        devices[1]->setDeviceState(QmlDevice::Connected); // the start failed
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
        model.removeDevice(QStringLiteral("p2")); // gone midway
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first(), QVariantList({2, 2}));
        QTRY_VERIFY(watch.isNull());
    }

    void refusedStartsAreFailuresAtOnce()
    {
        DeviceListModel model;
        QmlDevice *offline = model.addDevice(QStringLiteral("off"));
        offline->setDeviceState(QmlDevice::Offline);
        auto *watch = new MirrorStartWatch({offline}, 10000);
        QSignalSpy finished(watch, &MirrorStartWatch::finished);
        QVERIFY(finished.wait(1000));
        QCOMPARE(finished.first(), QVariantList({0, 1}));
    }

    // A listing shows a phone whose start waits or runs as connected: it is
    // still starting. One whose start then fails without a change of state
    // is found failed when looked at again.
    void pendingPhonesListedAsConnectedKeepWaiting()
    {
        DeviceListModel model;
        const QList<QmlDevice *> devices = starting(model, 2);
        QSet<QString> pending{QStringLiteral("p0"), QStringLiteral("p1")};
        auto *watch = new MirrorStartWatch(devices, 10000, nullptr,
                                           [&pending](const QString &serial) { return pending.contains(serial); });
        QSignalSpy finished(watch, &MirrorStartWatch::finished);
        for (QmlDevice *d : devices)
            d->setDeviceState(QmlDevice::Connected);
        QTest::qWait(3 * MirrorStartWatch::kRecheckMs);
        QCOMPARE(finished.count(), 0);
        devices[0]->setDeviceState(QmlDevice::Mirroring);
        pending.remove(QStringLiteral("p1"));
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.first(), QVariantList({1, 1}));
    }

    void silentPhonesFailAtTheTimeout()
    {
        DeviceListModel model;
        const QList<QmlDevice *> devices = starting(model, 2);
        auto *watch = new MirrorStartWatch(devices, 200);
        QSignalSpy finished(watch, &MirrorStartWatch::finished);
        devices[0]->setDeviceState(QmlDevice::Mirroring);
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.first(), QVariantList({1, 1}));
        // A late answer changes nothing.
        devices[1]->setDeviceState(QmlDevice::Mirroring);
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMirrorStartWatch)
#include "tst_mirrorstartwatch.moc"

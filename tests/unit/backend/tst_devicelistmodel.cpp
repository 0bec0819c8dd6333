// The device list and its per-device metadata: roles, numbering across
// restarts, stored names and numbers, metadata keys, history.
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"

#include <QSettings>
#include <QtTest>

class TestDeviceListModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { appidentity::apply(); }
    // The default QSettings store is cleared before each test, so names, numbers and history from
    // one test never reach the next.
    void init() { QSettings().clear(); }

    void roles()
    {
        DeviceListModel model;
        QmlDevice *d = model.addDevice(QStringLiteral("s1"));
        const auto names = model.roleNames();
        // The model exposes twelve roles, and none is named "device". The device object is
        // reachable under role 257 as deviceViewModel and also under role 267.
        QCOMPARE(names.size(), 12);
        QVERIFY(!names.values().contains("device"));
        QCOMPARE(names.value(257), QByteArray("deviceViewModel"));
        QCOMPARE(names.value(269), QByteArray("ipAddress"));
        const QModelIndex idx = model.index(0);
        QCOMPARE(model.data(idx, 267).value<QObject *>(), d);
        QCOMPARE(model.data(idx, 257).value<QObject *>(), d);
        QCOMPARE(model.data(idx, 258).toString(), QStringLiteral("s1"));
        // Role 270 holds no value for a fresh device. A row beyond the count returns an invalid
        // value rather than failing.
        QVERIFY(!model.data(idx, 270).isValid());
        QVERIFY(!model.data(model.index(5), 258).isValid());
        // A list model has no children, so any valid parent gives zero rows.
        QCOMPARE(model.rowCount(idx), 0);
        // Two renderers of its own: one for the grid tile, one for the stand-alone window.
        QVERIFY(d->deviceRendererViewModel());
        QVERIFY(d->singleWindowRendererViewModel());
        QVERIFY(d->deviceRendererViewModel() != d->singleWindowRendererViewModel());
        // The renderers are children of the device through QObject parenting, so they go away with
        // it.
        QCOMPARE(d->deviceRendererViewModel()->parent(), d);
    }

    void metadataKeys()
    {
        // Metadata keys take the form devices/<encoded serial>/<field>, and the serial's dots and
        // colon do not appear raw. This exact key is pinned so that names stored earlier are still
        // found.
        QCOMPARE(QmlDevice::deviceMetaKey(QStringLiteral("192.168.1.5:5555"), QStringLiteral("name")),
                 QStringLiteral("devices/MTkyLjE2OC4xLjU6NTU1NQ==/name"));
        {
            // The model lives only in this block, so every value checked below must already be in
            // QSettings once the model is gone.
            DeviceListModel model;
            QmlDevice *d = model.addDevice(QStringLiteral("192.168.1.5:5555"));
            d->setName(QStringLiteral("Lab 5"));
            d->setGroupId(3);
            d->setCaptureOrientationLock(2);
            d->setCaptureOrientation(90);
        }
        QSettings s;
        QCOMPARE(s.value(QStringLiteral("devices/MTkyLjE2OC4xLjU6NTU1NQ==/name")).toString(), QStringLiteral("Lab 5"));
        // The number 1 was never set; the first device is given it automatically, and it is stored
        // too.
        QCOMPARE(s.value(QStringLiteral("devices/MTkyLjE2OC4xLjU6NTU1NQ==/number")).toInt(), 1);
        QCOMPARE(s.value(QStringLiteral("devices/MTkyLjE2OC4xLjU6NTU1NQ==/groupId")).toInt(), 3);
        QCOMPARE(s.value(QStringLiteral("devices/MTkyLjE2OC4xLjU6NTU1NQ==/captureOrientationLock")).toInt(), 2);
        QCOMPARE(s.value(QStringLiteral("devices/MTkyLjE2OC4xLjU6NTU1NQ==/captureOrientation")).toInt(), 90);
        // And back: a restart reads them.
        DeviceListModel again;
        // A new model stands for a restart. Adding the same serial reads the stored metadata back,
        // and the stored name counts as custom.
        QmlDevice *d = again.addDevice(QStringLiteral("192.168.1.5:5555"));
        QCOMPARE(d->name(), QStringLiteral("Lab 5"));
        QVERIFY(d->hasCustomName());
        QCOMPARE(d->groupId(), 3);
        QCOMPARE(d->captureOrientation(), 90);
    }

    void numbering()
    {
        {
            // In an empty store, numbers follow the rows: a, b and c get 1 to 3, and d gets 4, all
            // stored.
            DeviceListModel model;
            for (const char *s : {"a", "b", "c"})
                model.addDevice(QString::fromLatin1(s));
            QCOMPARE(model.addDevice(QStringLiteral("d"))->number(), 4);
        }
        // Restart with rows in another order: stored numbers win.
        QSettings().setValue(QmlDevice::deviceMetaKey(QStringLiteral("x"), QStringLiteral("number")), 2);
        // Serial x now has stored number 2, the same as b.
        DeviceListModel model;
        // In the new model d comes first, yet it keeps its stored 4 rather than taking 1.
        QCOMPARE(model.addDevice(QStringLiteral("d"))->number(), 4);
        QCOMPARE(model.addDevice(QStringLiteral("b"))->number(), 2);
        QCOMPARE(model.addDevice(QStringLiteral("x"))->number(), 2); // collides, kept
        // With two devices on number 2, the lookup returns b, the one added earlier.
        QCOMPARE(model.getByNumber(2)->serial(), QStringLiteral("b"));
        // A serial with nothing stored gets row count plus one. There are three rows so far, so it
        // gets 4, equal to d's number.
        QCOMPARE(model.addDevice(QStringLiteral("new"))->number(), 4); // row count + 1, may repeat
    }

    void addingTwiceAndRemoving()
    {
        DeviceListModel model;
        QmlDevice *a = model.addDevice(QStringLiteral("a"));
        model.addDevice(QStringLiteral("b"));
        model.addDevice(QStringLiteral("c"));
        QSignalSpy count(&model, &DeviceListModel::countChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Adding a serial already present returns the existing object, inserts no row and sends no
        // count change.
        QCOMPARE(model.addDevice(QStringLiteral("a")), a);
        QCOMPARE(count.size(), 0);
        QCOMPARE(inserted.size(), 0);

        QPointer<QmlDevice> b = model.getBySerial(QStringLiteral("b"));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.removeDevice(QStringLiteral("b"));
        QCOMPARE(removed.size(), 1);
        // rowsRemoved carries parent, first and last, so argument 1 is the first removed row,
        // which was b's.
        QCOMPARE(removed.first().at(1).toInt(), 1);
        QCOMPARE(model.data(model.index(1), DeviceListModel::SerialRole).toString(), QStringLiteral("c"));
        // c moves up to row 1 but keeps number 3; removal does not renumber.
        QCOMPARE(model.getBySerial(QStringLiteral("c"))->number(), 3);
        QVERIFY(b); // deletion waits for the event loop
        // QTRY_VERIFY runs the event loop until the deferred deletion clears the QPointer.
        QTRY_VERIFY(!b);
        // Removing an unknown serial changes nothing.
        model.removeDevice(QStringLiteral("missing"));
        QCOMPARE(model.rowCount(), 2);
    }

    void rowNotifications()
    {
        DeviceListModel model;
        model.addDevice(QStringLiteral("a"));
        QmlDevice *b = model.addDevice(QStringLiteral("b"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy state(&model, &DeviceListModel::deviceStateChanged);
        model.removeDevice(QStringLiteral("a"));
        // Removing a moved b to row 0, so the dataChanged row comes out as 0 only if it is looked
        // up when b changes.
        b->setNumber(9);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0); // row looked up now, not at insertion
        // Only the changed role is reported: NumberRole here and GroupIdRole below.
        QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{DeviceListModel::NumberRole});
        b->setGroupId(2);
        QCOMPARE(changed.last().at(2).value<QVector<int>>(), QVector<int>{DeviceListModel::GroupIdRole});
        b->setSelect(true);
        b->setHostControl(true);
        b->setDeviceState(QmlDevice::Connected);
        b->setDeviceState(QmlDevice::Connected);
        // Four calls give four signals (selection, host control and both state sets), the repeated
        // state included.
        QCOMPARE(state.size(), 4);
    }

    void names_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("autoName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing stored") << QString() << QStringLiteral("Pixel") << QStringLiteral("Pixel");
        // A stored name equal to the serial is not treated as custom, so the automatic name shows.
        // With no automatic name either, the serial itself is shown.
        QTest::newRow("stored equals serial") << QStringLiteral("s9") << QStringLiteral("Pixel") << QStringLiteral("Pixel");
        QTest::newRow("custom name kept") << QStringLiteral("Desk 3") << QStringLiteral("Pixel") << QStringLiteral("Desk 3");
        QTest::newRow("empty auto name") << QString() << QString() << QStringLiteral("s9");
    }
    void names()
    {
        QFETCH(QString, stored);
        QFETCH(QString, autoName);
        QFETCH(QString, shown);
        if (!stored.isNull())
            QSettings().setValue(QmlDevice::deviceMetaKey(QStringLiteral("s9"), QStringLiteral("name")), stored);
        DeviceListModel model;
        QmlDevice *d = model.addDevice(QStringLiteral("s9"));
        d->setAutoName(autoName);
        QCOMPARE(d->name(), shown);
    }

    void setNameSameValueStillCustom()
    {
        DeviceListModel model;
        QmlDevice *d = model.addDevice(QStringLiteral("s1"));
        QSignalSpy nameChanged(d, &QmlDevice::nameChanged);
        // Setting the name to the value already shown sends no nameChanged. It still marks the
        // name custom and stores it, so a later automatic name cannot replace it.
        d->setName(QStringLiteral("s1"));
        QCOMPARE(nameChanged.size(), 0);
        QVERIFY(d->hasCustomName());
        QCOMPARE(QSettings().value(QmlDevice::deviceMetaKey(QStringLiteral("s1"), QStringLiteral("name"))).toString(),
                 QStringLiteral("s1"));
        d->setAutoName(QStringLiteral("Phone"));
        QCOMPARE(d->name(), QStringLiteral("s1"));
    }

    void history()
    {
        // With the store cleared, history devices are shown by default.
        QVERIFY(DeviceListModel::showHistoryDevices());
        DeviceListModel model;
        model.addDevice(QStringLiteral("a"));
        model.addDevice(QStringLiteral("b:5555"));
        // Adding devices records each serial once, in first-seen order, and an empty serial is
        // ignored.
        model.addDevice(QStringLiteral("a"));
        DeviceListModel::addHistorySerial(QString());
        DeviceListModel::addHistorySerial(QStringLiteral("c"));
        QCOMPARE(DeviceListModel::historySerials(), (QStringList{"a", "b:5555", "c"}));
        // Serials not in the history, such as zz, are ignored, and an empty list removes nothing.
        DeviceListModel::removeHistorySerials({QStringLiteral("a"), QStringLiteral("zz")});
        QCOMPARE(DeviceListModel::historySerials(), (QStringList{"b:5555", "c"}));
        DeviceListModel::removeHistorySerials({});
        QCOMPARE(DeviceListModel::historySerials().size(), 2);
        // The static getter reflects the changed setting straight away.
        QSettings().setValue(QStringLiteral("VarelConfig/showHistoryDevices"), false);
        QVERIFY(!DeviceListModel::showHistoryDevices());
    }
};

QTEST_GUILESS_MAIN(TestDeviceListModel)
#include "tst_devicelistmodel.moc"

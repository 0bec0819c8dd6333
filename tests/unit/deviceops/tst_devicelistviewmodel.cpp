// The device list view model over a plain model: counters, look-ups, selection
// through any view (ranges, select-all over a filtered view of 500 phones),
// numbering and naming with the Wi-Fi twin, groups, windows, history.
#include "appidentity.h"
#include "devicelist/devicelistgroupfiltermodelbridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/devicelistviewmodelbridge.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "services/adbcommandbridge.h"

#include <QRegularExpression>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Lists the serials of selected devices in model row order, so a comparison also catches any extra
// device that got selected.
QStringList selectedIn(const DeviceListModel &model)
{
    QStringList out;
    for (const QmlDevice *d : model.devices()) {
        if (d->select())
            out << d->serial();
    }
    return out;
}

} // namespace

// Most tests build a DeviceListModel and a DeviceListViewModelBridge directly. The proxy, scanner
// and command arguments stay null unless the test needs them.
class TestDeviceListViewModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, ahead of every default-constructed QSettings used below.
    void initTestCase() { appidentity::apply(); }
    // Numbers, names, history and Wi-Fi pairs live in settings, so clearing them before each test
    // keeps one test's writes out of the next.
    void init() { QSettings().clear(); }

    void countersAndLookups()
    {
        DeviceListModel model;
        DeviceListGroupFilterModelBridge proxy(&model);
        DeviceListViewModelBridge vm(&model, &proxy, nullptr, nullptr);
        // countsChanged fires once per added device and once per state or selection change. The
        // four adds give 4, and the four setter calls below bring it to 8.
        QSignalSpy counts(&vm, &DeviceListViewModelBridge::countsChanged);
        for (int i = 0; i < 4; ++i)
            model.addDevice(QStringLiteral("S%1").arg(i));
        QCOMPARE(counts.count(), 4);
        model.getBySerial("S0")->setDeviceState(QmlDevice::Connected);
        model.getBySerial("S1")->setDeviceState(QmlDevice::Mirroring);
        model.getBySerial("S2")->setDeviceState(QmlDevice::Starting);
        model.getBySerial("S3")->setSelect(true);
        QCOMPARE(counts.count(), 8);
        QCOMPARE(vm.property("devicesCount").toInt(), 4);
        // Connected and Mirroring both count as connected while Starting does not, so three
        // non-idle states give 2.
        QCOMPARE(vm.property("connectedDevicesCount").toInt(), 2);
        QCOMPARE(vm.property("mirroredDevicesCount").toInt(), 1);
        QCOMPARE(vm.property("selectedDevicesCount").toInt(), 1);
        QCOMPARE(vm.property("firstWidthHeightRatio").toDouble(), 0.5625);
        QCOMPARE(vm.property("proxyModel").value<QObject *>(), &proxy);
        QCOMPARE(vm.numberSortProxy(), &proxy);
        QCOMPARE(vm.property("model").value<QObject *>(), &model);
        QCOMPARE(vm.rowCount(), 4);
        QCOMPARE(vm.data(vm.index(2, 0), DeviceListModel::SerialRole).toString(), QStringLiteral("S2"));

        model.getBySerial("S2")->setNumber(1); // S0 has 1 too and comes first
        // When two devices share a number, the look-up returns the one met first, S0, not the one
        // given that number last.
        QCOMPARE(vm.getDeviceViewModelByNumber(1), model.getBySerial("S0"));
        QCOMPARE(vm.getDeviceViewModelBySerial("S3"), model.getBySerial("S3"));
        // An unknown serial gives nullptr rather than a new device.
        QCOMPARE(vm.getDeviceViewModelBySerial("nope"), nullptr);

        QSignalSpy group(&vm, &DeviceListViewModelBridge::currentGroupChanged);
        // Asking for group -1 twice, once by method and once through the currentGroup property,
        // must emit currentGroupChanged once in all and reach the proxy's groupFilter.
        vm.setFilterGroup(-1);
        vm.setProperty("currentGroup", -1);
        QCOMPARE(group.count(), 1);
        QCOMPARE(proxy.groupFilter(), -1);
        // The filter setters forward to the proxy, and its own getters confirm the values arrived
        // unchanged.
        vm.setFilterConnectType(QStringLiteral("usb"));
        vm.setSearchKey(QStringLiteral("S"));
        QCOMPARE(proxy.connectTypeFilter(), QStringLiteral("usb"));
        QCOMPARE(proxy.searchKey(), QStringLiteral("S"));
    }

    void selectDeviceRange_data()
    {
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("selected");
        // S0 is selected beforehand, so each row also checks that a range adds to the selection
        // and never clears a row outside it. Reversed bounds are swapped, so 5..2 selects rows 2
        // to 5.
        QTest::newRow("5..2 reversed") << 5 << 2 << QStringList{"S0", "S2", "S3", "S4", "S5"};
        // The end is clipped to the last row, 9, and a start below 0 to 0. A range wholly past the
        // end selects nothing.
        QTest::newRow("3..99 clipped") << 3 << 99 << QStringList{"S0", "S3", "S4", "S5", "S6", "S7", "S8", "S9"};
        QTest::newRow("negative start") << -4 << 1 << QStringList{"S0", "S1"};
        QTest::newRow("outside the view") << 20 << 30 << QStringList{"S0"};
    }
    void selectDeviceRange()
    {
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(QStringList, selected);
        DeviceListModel model;
        for (int i = 0; i < 10; ++i)
            model.addDevice(QStringLiteral("S%1").arg(i));
        model.getBySerial("S0")->setSelect(true); // others keep their state
        // The range is read in rows of the model passed to selectDeviceRange, not of any proxy
        // held by the bridge, which here has none.
        DeviceListViewModelBridge vm(&model, nullptr, nullptr, nullptr);
        vm.selectDeviceRange(&model, begin, end);
        QCOMPARE(selectedIn(model), selected);
        // A null view must be ignored without crashing.
        vm.selectDeviceRange(nullptr, 0, 9);
    }

    // Plain device objects in a plain model: the row functions take any view,
    // and 500 rows through the persisted list would mostly measure the disk.
    void selectionFollowsTheGivenView()
    {
        QStandardItemModel plain;
        QVector<QmlDevice *> devices;
        for (int i = 0; i < 500; ++i) {
            // Serials are zero-padded to three digits, so text sort matches number order. The
            // pattern [05]$ then keeps P000, P005 and so on, exactly 100 of the 500.
            auto *d = new QmlDevice(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), &plain);
            auto *item = new QStandardItem(d->serial());
            // The row functions find each device through DeviceViewModelRole, so a plain item
            // carrying that role is enough. The devices are children of plain and are freed with
            // it.
            item->setData(QVariant::fromValue<QObject *>(d), DeviceListViewModelBridge::DeviceViewModelRole);
            plain.appendRow(item);
            devices << d;
        }
        // The view: every fifth phone, in reverse order.
        QSortFilterProxyModel view;
        view.setSourceModel(&plain);
        view.setFilterRegularExpression(QRegularExpression(QStringLiteral("[05]$")));
        // Sorted descending, view row 0 is P495 and row 1 is P490.
        view.sort(0, Qt::DescendingOrder);
        QCOMPARE(view.rowCount(), 100);
        // Walks the devices in source order, so the first selected serial is P000 whatever the
        // view order.
        auto selected = [&] {
            QStringList out;
            for (const QmlDevice *d : devices) {
                if (d->select())
                    out << d->serial();
            }
            return out;
        };

        DeviceListModel model;
        DeviceListViewModelBridge vm(&model, nullptr, nullptr, nullptr);
        // Select-all touches only the rows the view shows, so P001 stays unselected.
        vm.setAllSelected(&view, true);
        QCOMPARE(selected().size(), 100);
        QCOMPARE(selected().first(), QStringLiteral("P000"));
        QVERIFY(!selected().contains(QStringLiteral("P001")));

        // Rows of the view, not of the source: view rows 0..1 are the last source rows.
        vm.setAllSelected(&plain, false);
        QCOMPARE(selected().size(), 0);
        // Bounds 1..0 are swapped and read as view rows, giving P495 and P490. As source rows they
        // would have been P000 and P001.
        vm.selectDeviceRange(&view, 1, 0);
        QCOMPARE(selected(), (QStringList{"P490", "P495"}));
        // Selecting one device first clears every other device in the view.
        vm.selectOnlyDevice(&view, QStringLiteral("P250"));
        QCOMPARE(selected(), QStringList{"P250"});
        // A null view is ignored, so the single selection stays.
        vm.setAllSelected(nullptr, true);
        QCOMPARE(selected().size(), 1);
    }

    void numberAndNameReachTheTwin()
    {
        QSettings().setValue(QStringLiteral("VarelConfig/wifiIdentityPairs"),
                             QStringList{"127.0.0.8:5555|USB1", "127.0.0.9:5555|USB2"});
        DeviceListModel model;
        DeviceManager scanner(&model);
        QmlDevice *usb = model.addDevice(QStringLiteral("USB1"));
        QmlDevice *wifi = model.addDevice(QStringLiteral("127.0.0.8:5555"));
        QmlDevice *lone = model.addDevice(QStringLiteral("USB2")); // its twin is not in the list
        QmlDevice *other = model.addDevice(QStringLiteral("USB3"));
        DeviceListViewModelBridge vm(&model, nullptr, &scanner, nullptr);

        // A name set on the USB serial reaches its Wi-Fi twin, and a number set on the Wi-Fi
        // serial reaches the USB one, so the link works both ways.
        vm.setName(QStringLiteral("USB1"), QStringLiteral("Shelf 4"));
        QCOMPARE(usb->name(), QStringLiteral("Shelf 4"));
        QCOMPARE(wifi->name(), QStringLiteral("Shelf 4"));
        vm.setNumber(QStringLiteral("127.0.0.8:5555"), 31);
        QCOMPARE(usb->number(), 31);
        QCOMPARE(wifi->number(), 31);
        // With the twin absent only the named device changes, and a device in no pair is
        // untouched.
        vm.setName(QStringLiteral("USB2"), QStringLiteral("Alone"));
        QCOMPARE(lone->name(), QStringLiteral("Alone"));
        QCOMPARE(other->name(), QStringLiteral("USB3"));
        // Stored: the numbers survive a restart.
        QCOMPARE(QSettings()
                     .value(QmlDevice::deviceMetaKey(QStringLiteral("127.0.0.8:5555"), QStringLiteral("number")))
                     .toInt(),
                 31);
    }

    void groupsOfTheSelection()
    {
        DeviceListModel model;
        for (const char *s : {"A", "B", "C"})
            model.addDevice(QString::fromLatin1(s));
        DeviceListViewModelBridge vm(&model, nullptr, nullptr, nullptr);
        // Unknown serials in the list are skipped. Group 0 lists every device, and -1 lists those
        // in no group.
        vm.addGroup({"A", "missing", "C"}, 4);
        QCOMPARE(vm.allDeviceUuidInGroup(4), (QStringList{"A", "C"}));
        QCOMPARE(vm.allDeviceUuidInGroup(0), (QStringList{"A", "B", "C"}));
        QCOMPARE(vm.allDeviceUuidInGroup(-1), QStringList{"B"});
        model.getBySerial("B")->setGroupId(6);
        model.getBySerial("B")->setSelect(true);
        model.getBySerial("C")->setSelect(true);
        vm.setFilterGroup(4);
        // All selected devices go to -1. That includes B, which sits in group 6 and not in the
        // filtered group 4.
        vm.removeCurrentGroupSelectDevice(); // B leaves group 6 as well
        QCOMPARE(vm.allDeviceUuidInGroup(-1), (QStringList{"B", "C"}));
        // The selection, B and C, moves into group 7 together.
        vm.addGroupSelectDevice(7);
        QCOMPARE(vm.allDeviceUuidInGroup(7), (QStringList{"B", "C"}));
    }

    void windowsTasksAndToasts()
    {
        DeviceListModel model;
        for (const char *s : {"A", "B"})
            model.addDevice(QString::fromLatin1(s));
        DeviceListViewModelBridge vm(&model, nullptr, nullptr, nullptr);
        QSignalSpy one(&vm, &DeviceListViewModelBridge::signalShowSingleWindow);
        QSignalSpy many(&vm, &DeviceListViewModelBridge::signalShowSelectSingleWindows);
        QSignalSpy closed(&vm, &DeviceListViewModelBridge::signalCloseSelectSingleWindows);
        QSignalSpy tasks(&vm, &DeviceListViewModelBridge::signalRemoveTasksForDevices);
        QSignalSpy info(&vm, &DeviceListViewModelBridge::signalShowToastInfo);
        QSignalSpy error(&vm, &DeviceListViewModelBridge::signalShowToastError);

        // With nothing selected, neither call emits a window or error signal, not even a
        // missing-wallpaper toast.
        vm.openSingleWindowSelectDevice(); // nothing selected
        vm.setWallpaperNumberSelectDevice(3);
        QCOMPARE(one.count() + many.count() + error.count(), 0);

        model.getBySerial("B")->setSelect(true);
        vm.openSingleWindowSelectDevice();
        // One selected device gets signalShowSingleWindow with its serial and its singleWindow
        // flag set. Two or more get one signal carrying the list in model order.
        QCOMPARE(one.takeFirst().first().toString(), QStringLiteral("B"));
        QVERIFY(model.getBySerial("B")->singleWindow());
        model.getBySerial("A")->setSelect(true);
        vm.openSingleWindowSelectDevice();
        QCOMPARE(many.takeFirst().first().toStringList(), (QStringList{"A", "B"}));
        // Closing clears singleWindow on every selected device and sends their serials in one
        // signal.
        vm.closeSingleWindowSelectDevice();
        QCOMPARE(closed.takeFirst().first().toStringList(), (QStringList{"A", "B"}));
        QVERIFY(!model.getBySerial("A")->singleWindow() && !model.getBySerial("B")->singleWindow());

        vm.removeAllTasksSelectDevice();
        QCOMPARE(tasks.takeFirst().first().toStringList(), (QStringList{"A", "B"}));
        QCOMPARE(info.takeFirst().first().toString(), QStringLiteral("已清除选中设备的定时任务"));

        // No wallpaper folder beside this test.
        vm.setWallpaperNumberSelectDevice(987);
        // The toast texts are compared literally, so changing a message breaks these checks.
        QCOMPARE(error.takeFirst().first().toString(), QStringLiteral("未找到对应编号的壁纸文件"));
        // Numbers below 1 are read as 1, so 0, 1 and -3 all give the same path ending in
        // /wallpaper/1.jpg.
        QCOMPARE(DeviceListViewModelBridge::wallpaperPath(0), DeviceListViewModelBridge::wallpaperPath(1));
        QVERIFY(DeviceListViewModelBridge::wallpaperPath(-3).endsWith(QLatin1String("/wallpaper/1.jpg")));

        // Lock 1 keeps the given angle. With lock 0 the angle is stored as 0 whatever was passed,
        // and an info toast follows.
        vm.setCaptureOrientationSelectDevice(1, 90);
        QCOMPARE(model.getBySerial("A")->captureOrientationLock(), 1);
        QCOMPARE(model.getBySerial("A")->captureOrientation(), 90);
        vm.setCaptureOrientationSelectDevice(0, 270); // unlocked: the angle is dropped
        QCOMPARE(model.getBySerial("B")->captureOrientation(), 0);
        QCOMPARE(info.takeLast().first().toString(), QStringLiteral("投屏方向已设置"));

        // A size of 0 is no request at all.
        info.clear();
        // A width of 0 returns false and shows no toast; the other arguments do not matter then.
        QVERIFY(!vm.setResolutionSelectDevice(0, 1280, false, 320));
        QCOMPARE(info.count(), 0);
    }

    void wifiResultIsRelayed()
    {
        DeviceListModel model;
        DeviceManager scanner(&model);
        DeviceListViewModelBridge vm(&model, nullptr, &scanner, nullptr);
        QSignalSpy relayed(&vm, &DeviceListViewModelBridge::signalOpenWifiAdb);
        // With an empty serial the bridge must emit signalOpenWifiAdb exactly once, carrying
        // false, 0 and the text no device selected.
        vm.openWifiAdb(QString());
        QCOMPARE(relayed.count(), 1);
        QCOMPARE(relayed.first(), (QVariantList{false, 0, QStringLiteral("no device selected")}));
    }

    void historyCleanUp()
    {
        DeviceListModel model;
        for (const char *s : {"A", "B", "C"})
            model.addDevice(QString::fromLatin1(s));
        model.getBySerial("A")->setDeviceState(QmlDevice::Offline);
        model.getBySerial("B")->setDeviceState(QmlDevice::Connected);
        model.getBySerial("C")->setDeviceState(QmlDevice::Offline);
        DeviceListViewModelBridge vm(&model, nullptr, nullptr, nullptr);
        QSignalSpy info(&vm, &DeviceListViewModelBridge::signalShowToastInfo);

        model.getBySerial("A")->setSelect(true);
        model.getBySerial("B")->setSelect(true);
        // Only selected devices are handled. Offline A loses its row and its history entry, online
        // B keeps its row but leaves history, and unselected offline C stays in history. The toast
        // counts removed rows only, here 1.
        vm.removeHistoryDeviceSelectDevice();
        QCOMPARE(info.takeFirst().first().toString(), QStringLiteral("已清除 1 台历史设备"));
        QVERIFY(!model.getBySerial("A"));
        QVERIFY(model.getBySerial("B")); // online: keeps its row, loses its history entry
        QCOMPARE(DeviceListModel::historySerials(), QStringList{"C"});

        // History display on brings back stored serials without a row.
        DeviceListModel::addHistorySerial(QStringLiteral("Z"));
        // With the history setting at its default, refreshing adds an Offline row for each stored
        // serial that has none.
        vm.refreshHistoryDevices();
        QCOMPARE(model.getBySerial("Z")->deviceState(), int(QmlDevice::Offline));
        QSettings().setValue(QStringLiteral("VarelConfig/showHistoryDevices"), false);
        // With the setting off, refreshing drops the history rows, so only connected B remains
        // under group 0.
        vm.refreshHistoryDevices();
        QCOMPARE(vm.allDeviceUuidInGroup(0), QStringList{"B"});
    }

    // With nothing selected the batch operations send nothing, not even a
    // command without a serial, which adb would hand to its only phone.
    void nothingSelectedSendsNothing()
    {
        // FAKE_ADB_LOG names a file that the test later reads back as the record of every adb call
        // made while the variable is set.
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("adb.log"));
        qputenv("FAKE_ADB_LOG", log.toUtf8());
        DeviceListModel model;
        model.addDevice(QStringLiteral("A"))->setDeviceState(QmlDevice::Connected);
        AdbCommandBridge commands;
        DeviceListViewModelBridge vm(&model, nullptr, nullptr, &commands);
        // Six batch operations run while A is connected but not selected; each must send nothing
        // at all.
        vm.setResolutionSelectDevice(720, 1280, false, 320);
        vm.setResolutionSelectDevice(0, 0, true, 0);
        vm.removeRemoteDeviceSelectDevice();
        vm.setWallpaperNumberSelectDevice(1);
        vm.enableAdbKeyboardSelectDevice(true);
        vm.stopAllScriptSelectDevice();
        // A marker through the same lane: whatever was queued before it has run.
        QSignalSpy batches(&commands, &AdbCommandBridge::commandBatchFinished);
        // The marker uses serial M and the same lane as the batch operations. Once its
        // commandBatchFinished arrives tagged marker, anything queued before it has finished.
        commands.runAsync(QStringLiteral("marker"), {QStringLiteral("M")}, {QStringLiteral("shell"), "echo"});
        // Lets the event loop run for up to 10000 ms until any finished batch carries the tag
        // marker.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(batches.cbegin(), batches.cend(),
                                             [](const QList<QVariant> &b) { return b.first() == "marker"; }),
                                 10000);
        // Unset before reading, so later tests do not append to this temporary file.
        qunsetenv("FAKE_ADB_LOG");
        QFile calls(log);
        QVERIFY(calls.open(QIODevice::ReadOnly));
        // The file must hold exactly the marker's one call. Any other line would be a command sent
        // with nothing selected.
        QCOMPARE(QString::fromUtf8(calls.readAll()), QStringLiteral("-s M shell echo\n"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceListViewModel)
#include "tst_devicelistviewmodel.moc"

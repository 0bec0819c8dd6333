// USB hubs dropping: bursts of leaves by hub as a table on a fake clock, and
// the monitor over the real scanner with a scripted adb that lists port
// paths: a hub whose phones all leave at once is named once, with its phones.
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "fleet/fleetmonitor.h"
#include "fleet/hubwatch.h"
#include "operations/operations.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fleet;

// Each private slot is a test, and bursts runs once for each row of bursts_data.
class TestHubWatch : public QObject
{
    Q_OBJECT

private slots:
    void bursts_data();
    void bursts();
    void scannerListingNamesTheHubOnce();
};

void TestHubWatch::bursts_data()
{
    // ';' between events: "SECONDS left SERIAL PATH", "SECONDS back SERIAL", "SECONDS check"
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("drops"); // each check's answer "hub:serials" (',' between serials), ';' between checks

    // Ports 1-1.4.1 to .3 name hub 1-1.4, the path without its last segment. At 3 s, 2 s after the
    // last leave, nothing is told. At 6 s it is told, and at 7 s it is not told again.
    QTest::newRow("three of one hub at once")
        << "0 left a 1-1.4.1;0 left b 1-1.4.2;1 left c 1-1.4.3;3 check;6 check;7 check"
        << ";hub 1-1.4:a,b,c;";
    // Two phones leaving together are not a hub drop; these rows need at least three.
    QTest::newRow("two are no hub drop") << "0 left a 1-1.4.1;1 left b 1-1.4.2;10 check"
                                         << "";
    // Leaves 4 s apart join one burst. At 16 s, 4 s after the last leave, it is still open; at 17
    // s it is told with all four.
    QTest::newRow("leaves a few seconds apart chain into one burst")
        << "0 left a 1-1.4.1;4 left b 1-1.4.2;8 left c 1-1.4.3;12 left d 1-1.4.4;16 check;17 check"
        << ";hub 1-1.4:a,b,c,d";
    // At 6 s apart each leave stands alone, so no three ever gather.
    QTest::newRow("too far apart: separate phones") << "0 left a 1-1.4.1;6 left b 1-1.4.2;12 left c 1-1.4.3;20 check"
                                                    << "";
    // d at 10 s is too late to join a, b and c. Their burst is told at 11 s, even though d left
    // only 1 s earlier, and d alone is never told.
    QTest::newRow("a burst ended by a later leave is still told")
        << "0 left a 1-1.4.1;0 left b 1-1.4.2;0 left c 1-1.4.3;10 left d 1-1.4.4;11 check;16 check"
        << "hub 1-1.4:a,b,c;";
    // 1-1.4, 1-1.5 and the hub of 1-2 are three different hubs, one phone each.
    QTest::newRow("different hubs are not one") << "0 left a 1-1.4.1;0 left b 1-1.5.1;0 left c 1-2;9 check"
                                                << "";
    // Two bursts finished by the same check come back as two drops, joined here by '|'.
    QTest::newRow("two hubs at once, told apart")
        << "0 left a 1-1.4.1;0 left b 1-1.4.2;0 left c 1-1.4.3;1 left x 2-1.1;1 left y 2-1.2;1 left z 2-1.3;9 check"
        << "hub 1-1.4:a,b,c|hub 2-1:x,y,z";
    // c returning removes it from the burst, leaving two phones, which is no drop.
    QTest::newRow("a phone back within the burst did not leave with it")
        << "0 left a 1-1.4.1;0 left b 1-1.4.2;1 left c 1-1.4.3;2 back c;9 check"
        << "";
    // The trailing blank splits into an empty fourth word, so these phones leave with an empty
    // path and belong to no hub.
    QTest::newRow("network phones have no hub") << "0 left a ;0 left b ;0 left c ;9 check"
                                                << "";
    // a leaving twice counts once, so a and b are only two phones.
    QTest::newRow("the same phone twice counts once") << "0 left a 1-1.4.1;1 left a 1-1.4.1;2 left b 1-1.4.2;9 check"
                                                      << "";
    // A drop told at 9 s does not block a new burst. The same phones leaving at 20 s are told
    // again at 30 s, but not at 21 s.
    QTest::newRow("told once, then a new burst again")
        << "0 left a 3-1.1;0 left b 3-1.2;0 left c 3-1.3;9 check;20 left a 3-1.1;20 left b 3-1.2;20 left c 3-1.3;"
           "21 check;30 check"
        << "hub 3-1:a,b,c;;hub 3-1:a,b,c";
}

void TestHubWatch::bursts()
{
    QFETCH(QString, script);
    HubWatch watch;
    QStringList answers;
    for (const QString &line : script.split(';')) {
        const QStringList w = line.split(' ');
        // Script seconds become milliseconds. Any verb other than left or back is a check.
        const qint64 at = w.value(0).toLongLong() * 1000;
        if (w.value(1) == "left") {
            watch.left(w.value(2), w.value(3), at);
        } else if (w.value(1) == "back") {
            watch.returned(w.value(2));
        } else {
            QStringList got;
            for (const HubWatch::Drop &d : watch.finished(at))
                got << "hub " + d.hub + ':' + d.serials.join(',');
            answers << got.join('|');
        }
    }
    QTEST(answers.join(';'), "drops");
}

void TestHubWatch::scannerListingNamesTheHubOnce()
{
    // The scripted adb beside this binary prints the listing file's lines.
    QTemporaryDir dir;
    const QString listing = dir.filePath(QStringLiteral("listing"));
    // The scripted adb reads the listing from the file this variable names.
    qputenv("FAKE_ADB_LISTING", listing.toLocal8Bit());
    auto write = [&](const QStringList &lines) {
        QFile f(listing);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncating on each write means every scan sees only the latest listing, under adb's
        // "List of devices attached" header.
        f.write(("List of devices attached\n" + lines.join('\n') + '\n').toUtf8());
    };
    // All four phones sit on ports of hub 1-1.4, including R3, which is unauthorized.
    const QStringList hubPhones{"R1 device usb:1-1.4.1 product:a model:A device:a transport_id:1",
                                "R2 device usb:1-1.4.2 product:a model:A device:a transport_id:2",
                                "R3 unauthorized usb:1-1.4.3 transport_id:3",
                                "R4 device usb:1-1.4.4 product:a model:A device:a transport_id:4"};
    // S1 is alone on hub 1-2, and the network phone has no usb: field.
    const QStringList others{"S1 device usb:1-2 product:b model:B device:b transport_id:5",
                             "127.0.0.1:5555 device product:c model:C device:c transport_id:6"};
    write(hubPhones + others);

    DeviceListModel model;
    DeviceManager scanner(&model);
    operations::Operations ops(&model);
    FleetMonitor monitor(&model, &ops);
    qint64 clock = 1000000;
    // The monitor reads time through this function, so moving clock forward is what ends a burst.
    monitor.setClock([&clock] { return clock; });
    QSignalSpy drops(&monitor, &FleetMonitor::hubDropped);
    QSignalSpy scanned(&scanner, &DeviceManager::scanFinished);

    scanner.scanNow();
    QVERIFY(scanned.wait(10000));
    // All six listed phones appear, the port path comes from the usb: field, and the network phone
    // has none.
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.getBySerial("R2")->usbPath(), QStringLiteral("1-1.4.2"));
    QVERIFY(model.getBySerial("127.0.0.1:5555")->usbPath().isEmpty());
    monitor.tick();

    // The hub's power goes: its phones, and one phone elsewhere, leave the listing.
    write(QStringList{others.at(1)});
    scanner.scanNow();
    QVERIFY(scanned.wait(10000));
    clock += 1000;
    monitor.tick();
    QCOMPARE(drops.count(), 0); // the burst may not be over yet
    // One burst gap and then a further minute pass, so the burst has surely ended. S1 alone still
    // gives no drop.
    clock += HubWatch::kBurstGapMs;
    monitor.tick();
    clock += 60000;
    monitor.tick();
    QCOMPARE(drops.count(), 1);
    // The signal carries the hub path first and its serials second. The serials are sorted before
    // comparing because their order is not fixed.
    QCOMPARE(drops.first().at(0).toString(), QStringLiteral("1-1.4"));
    QStringList serials = drops.first().at(1).toStringList();
    serials.sort();
    QCOMPARE(serials, (QStringList{"R1", "R2", "R3", "R4"}));
    QCOMPARE(monitor.hubDrops().size(), 1);
    // The monitor keeps one record for the drop, with a count of four phones.
    QCOMPARE(monitor.hubDrops().first().toMap().value("count").toInt(), 4);
}

QTEST_GUILESS_MAIN(TestHubWatch)
#include "tst_hubwatch.moc"

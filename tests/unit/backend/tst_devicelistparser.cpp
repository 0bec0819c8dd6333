// Listings of `adb devices -l` applied to the device list: states, connection
// types, automatic names, absent phones, and a listing from Debian's adb.
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

class TestDeviceListParser : public QObject
{
    Q_OBJECT

    // "serial|state|connectType|name" for every row, in row order.
    static QStringList describe(const DeviceListModel &model)
    {
        QStringList rows;
        // Rows are listed in model order, so each expected list also checks that the listing's
        // order is kept.
        for (QmlDevice *d : model.devices())
            rows << QStringLiteral("%1|%2|%3|%4").arg(d->serial()).arg(d->deviceState()).arg(d->connectType()).arg(d->name());
        return rows;
    }

private slots:
    void initTestCase() { appidentity::apply(); }
    void init() { QSettings().clear(); }

    void listing_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("before"); // "serial=state" rows present before the listing
        QTest::addColumn<bool>("history");
        QTest::addColumn<QStringList>("expected");

        // Every listing starts with adb's header line, which is skipped only in this exact form.
        const QString header = QStringLiteral("List of devices attached\n");
        // A line with the word device ends in state 2. A plain serial gives connect type 0, an
        // ip:port serial gives type 1, and the model: value becomes the name.
        QTest::newRow("usb device with model")
            << header + QStringLiteral("R58M123ABC             device usb:1-1 product:a51 model:SM_A515F device:a51 transport_id:3\n\n")
            << QStringList() << true << QStringList{"R58M123ABC|2|0|SM_A515F"};
        QTest::newRow("network endpoint")
            << header + QStringLiteral("192.168.1.5:5555 device product:x model:Pixel_7 device:panther transport_id:9\n")
            << QStringList() << true << QStringList{"192.168.1.5:5555|2|1|Pixel_7"};
        // unauthorized maps to state 3. With no model: token, the name falls back to the serial.
        QTest::newRow("unauthorized, no model token")
            << header + QStringLiteral("0123456789ABCDEF       unauthorized usb:1-2 transport_id:4\n")
            << QStringList() << true << QStringList{"0123456789ABCDEF|3|0|0123456789ABCDEF"};
        // offline maps to state 1, while words the parser does not know, such as recovery or
        // sideload, give state 0. An empty model: value also falls back to the serial.
        QTest::newRow("offline and unknown words")
            << header + QStringLiteral("emulator-5554 offline\nabc recovery\nxyz sideload model:\n")
            << QStringList() << true << QStringList{"emulator-5554|1|0|emulator-5554", "abc|0|0|abc", "xyz|0|0|xyz"};
        // Only the first model: token on a line is used.
        QTest::newRow("first model token wins")
            << header + QStringLiteral("s1 device model:First model:Second\n") << QStringList() << true
            << QStringList{"s1|2|0|First"};
        // Matching is case-sensitive. Device and Model: are not recognised, and the header in
        // lower case is read as a device called list.
        QTest::newRow("case-sensitive words")
            << header + QStringLiteral("s1 Device Model:X\nlist of devices attached\n") << QStringList() << true
            << QStringList{"s1|0|0|s1", "list|0|0|list"};
        // Lines with one word or none are skipped, tabs separate words, and a trailing carriage
        // return is dropped.
        QTest::newRow("single word and blank lines ignored")
            << header + QStringLiteral("lonely\n   \n\r\ns2\tdevice\r\n") << QStringList() << true << QStringList{"s2|2|0|s2"};
        // A row at state 5 that is listed as device keeps 5, while a row at state 4 is overwritten
        // with 2. A state-5 row listed as offline still becomes 1.
        QTest::newRow("mirroring stays, starting does not")
            << header + QStringLiteral("m1 device\nst1 device\nm2 offline\n")
            << QStringList{"m1=5", "st1=4", "m2=5"} << true << QStringList{"m1|5|0|m1", "st1|2|0|st1", "m2|1|0|m2"};
        // With history on, rows missing from the listing stay as offline (state 1); with history
        // off they are removed.
        QTest::newRow("header only, history on")
            << header << QStringList{"a=2", "b=5"} << true << QStringList{"a|1|0|a", "b|1|0|b"};
        QTest::newRow("header only, history off") << header << QStringList{"a=2", "b=5"} << false << QStringList();
        QTest::newRow("absent phone removed, others stay, history off")
            << header + QStringLiteral("b device\n") << QStringList{"a=2", "b=2", "c=1"} << false << QStringList{"b|2|0|b"};
    }
    void listing()
    {
        QFETCH(QString, listing);
        QFETCH(QStringList, before);
        QFETCH(bool, history);
        QFETCH(QStringList, expected);

        QSettings().setValue(QStringLiteral("VarelConfig/showHistoryDevices"), history);
        DeviceListModel model;
        DeviceManager manager(&model);
        // Each "serial=state" entry is split at '=' into a row with that state before the listing
        // is applied.
        for (const QString &b : before)
            model.addDevice(b.section(QLatin1Char('='), 0, 0))->setDeviceState(b.section(QLatin1Char('='), 1).toInt());
        QSignalSpy finished(&manager, &DeviceManager::scanFinished);
        // Parsing runs synchronously, and scanFinished is sent once, carrying the number of rows
        // that remain.
        manager.parseDevicesOutput(listing);
        QCOMPARE(describe(model), expected);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), expected.size());
    }

    // Captured from Debian's adb 1.0.41 with three simulated phones attached
    // (adb turns the '-' of a model into '_').
    void debianAdbListing()
    {
        QFile file(QStringLiteral(TEST_DATA_DIR "/adb-devices-l.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        DeviceListModel model;
        DeviceManager manager(&model);
        manager.parseDevicesOutput(QString::fromUtf8(file.readAll()));
        // The third phone is unauthorized and reports no model, so its name is its serial.
        QCOMPARE(describe(model), (QStringList{"127.0.0.1:36509|2|1|Pixel_7", "127.0.0.1:39925|2|1|SM_A515F",
                                               "127.0.0.1:45597|3|1|127.0.0.1:45597"}));
    }
};

QTEST_GUILESS_MAIN(TestDeviceListParser)
#include "tst_devicelistparser.moc"

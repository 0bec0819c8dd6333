// The vitals answers as different Android versions and makers print them:
// dumpsys battery, df, uptime, adb's port paths, and the combined answer.
#include "fleet/vitalsparser.h"

#include <QtTest>

using namespace fleet;

// QtTest runs each private slot as a test, and a slot named X_data supplies the table rows for
// slot X, which reads them with QFETCH and QTEST.
class TestVitalsParser : public QObject
{
    Q_OBJECT

private slots:
    void battery_data();
    void battery();
    void df_data();
    void df();
    void uptime_data();
    void uptime();
    void usbPath_data();
    void usbPath();
    void combinedAnswer();
    void combinedAnswerOfAPhoneWithoutDf();
};

void TestVitalsParser::battery_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("temperature"); // -100: none
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<bool>("charging");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("health");

    // Traced: temperature 300 is in tenths, so 30.0 degrees; level 87 of scale 100 gives 87; USB
    // powered true gives source "usb" and plugged; status 2 gives charging; health 2 gives "good".
    QTest::newRow("android 12 on usb") << "Current Battery Service state:\n  AC powered: false\n  USB powered: true\n"
                                          "  Wireless powered: false\n  Max charging current: 500000\n  status: 2\n"
                                          "  health: 2\n  present: true\n  level: 87\n  scale: 100\n  voltage: 4123\n"
                                          "  temperature: 300\n  technology: Li-ion\n"
                                       << true << 87 << 30.0 << true << true << "usb"
                                       << "good";
    // Newer fields such as Charging state, Charging policy and Capacity level must be passed over;
    // Dock powered true gives source "dock", and status 5 with a plug is still expected to count
    // as charging.
    QTest::newRow("android 14 dock, extra fields")
        << "Current Battery Service state:\n  AC powered: false\n  USB powered: false\n  Wireless powered: false\n"
           "  Dock powered: true\n  Max charging current: 0\n  Charging state: 1\n  Charging policy: 1\n"
           "  Capacity level: 3\n  status: 5\n  health: 2\n  present: true\n  level: 100\n  scale: 100\n"
           "  temperature: 251\n  technology: Li-poly\n"
        << true << 100 << 25.1 << true << true << "dock"
        << "good";
    // Nothing powered and status 3, so neither plugged nor charging and the source stays empty;
    // health 3 gives "overheat" and 512 tenths gives 51.2.
    QTest::newRow("discharging and hot")
        << "Current Battery Service state:\n  AC powered: false\n  USB powered: false\n"
           "  status: 3\n  health: 3\n  level: 12\n  scale: 100\n  temperature: 512\n"
        << true << 12 << 51.2 << false << false << QString() << "overheat";
    // AC powered with status 4 is plugged but not charging; with no health line the health stays
    // empty rather than defaulting to a word.
    QTest::newRow("plugged but not charging (status 4)")
        << "  AC powered: true\n  USB powered: false\n  status: 4\n  level: 40\n  temperature: 440\n"
        << true << 40 << 44.0 << true << false << "ac" << QString();
    // Carriage returns before each newline and the "(UPDATES STOPPED" line must not spoil the keys
    // that follow; 330 tenths gives 33.0.
    QTest::newRow("updates stopped line, CRLF")
        << "Current Battery Service state:\r\n(UPDATES STOPPED -- use 'reset' to restart)\r\n"
           "  AC powered: true\r\n  status: 2\r\n  level: 55\r\n  scale: 100\r\n"
           "  temperature: 330\r\n"
        << true << 55 << 33.0 << true << true << "ac" << QString();
    // Level is scaled to a percentage: 450 of scale 1000 gives 45.
    QTest::newRow("scale of 1000") << "  level: 450\n  scale: 1000\n  status: 3\n  temperature: 280\n"
                                   << true << 45 << 28.0 << false << false << QString() << QString();
    // A temperature with a decimal point is read as whole degrees, not tenths, so 38.5 stays 38.5;
    // the word "Good" is lower-cased to "good".
    QTest::newRow("maker prints degrees with a point, words for health")
        << "  USB powered: true\n  status: 2\n  health: Good\n  level: 60\n  temperature: 38.5\n"
        << true << 60 << 38.5 << true << true << "usb"
        << "good";
    // Only the first level counts: the "level: 3" under Battery history must not replace 70.
    QTest::newRow("later block repeats level with another meaning")
        << "Current Battery Service state:\n  AC powered: false\n  level: 70\n  temperature: 300\n"
           "Battery history:\n  level: 3\n"
        << true << 70 << 30.0 << false << false << QString() << QString();
    // With no status line, charging follows plugged; Wireless powered gives source "wireless", and
    // the missing temperature is the -100 sentinel.
    QTest::newRow("no status: plugged decides") << "  Wireless powered: true\n  level: 20\n"
                                                << true << 20 << -100.0 << true << true << "wireless" << QString();
    // 99999 tenths would be about 10000 degrees and is expected to be dropped, while the reading
    // itself stays ok.
    QTest::newRow("temperature out of range dropped")
        << "  level: 50\n  temperature: 99999\n"
        << true << 50 << -100.0 << false << false << QString() << QString();
    // Negative tenths keep their sign: -55 gives -5.5; health 7 gives "cold".
    QTest::newRow("negative temperature in the cold") << "  level: 50\n  temperature: -55\n  health: 7\n"
                                                      << true << 50 << -5.5 << false << false << QString() << "cold";
    // From here every row fails, so battery() returns after checking ok and the remaining columns
    // are placeholders that are never compared.
    QTest::newRow("no such service") << "Can't find service: battery\n"
                                     << false << -1 << -100.0 << false << false << QString() << QString();
    // A level above its scale (250 of 100) fails the whole reading instead of being clamped.
    QTest::newRow("level above its scale") << "  level: 250\n  scale: 100\n"
                                           << false << -1 << -100.0 << false << false << QString() << QString();
    QTest::newRow("level not a number") << "  level: full\n  temperature: 300\n"
                                        << false << -1 << -100.0 << false << false << QString() << QString();
    QTest::newRow("empty") << QString() << false << -1 << -100.0 << false << false << QString() << QString();
    // Stray control bytes, a NUL, a 0xFF byte and runs of colons must not yield a reading.
    QTest::newRow("binary garbage") << QString::fromLatin1("\x01\x02level\xff:\x00::: \n::\n") << false << -1 << -100.0
                                    << false << false << QString() << QString();
}

void TestVitalsParser::battery()
{
    QFETCH(QString, text);
    // Each row is parsed from scratch, so no state carries over between rows.
    const BatteryReading r = parseDumpsysBattery(text);
    QTEST(r.ok, "ok");
    if (!r.ok)
        return;
    QTEST(r.level, "level");
    QFETCH(double, temperature);
    // The -100 sentinel in the table stands for "no temperature", so hasTemperature must be true
    // exactly when the expected value is above it.
    QCOMPARE(r.hasTemperature, temperature > -100);
    if (r.hasTemperature)
        QVERIFY2(qAbs(r.temperatureC - temperature) < 1e-9, qPrintable(QString::number(r.temperatureC)));
    QTEST(r.plugged, "plugged");
    QTEST(r.charging, "charging");
    QTEST(r.source, "source");
    QTEST(r.health, "health");
}

void TestVitalsParser::df_data()
{
    // The data and sdcard columns hold free bytes, and -1 means that mount was not found or could
    // not be read.
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("data");
    QTest::addColumn<qint64>("sdcard");

    // K, M and G are qint64, so products such as 114108334 * K are computed in 64 bits instead of
    // overflowing int.
    const qint64 K = 1024, M = K * K, G = M * K;
    // With a 1K-blocks header, the Available column is multiplied by 1024, and the fuse row
    // mounted at /storage/emulated supplies the sdcard figure.
    QTest::newRow("toybox 1K blocks, fuse sdcard")
        << "Filesystem      1K-blocks    Used Available Use% Mounted on\n"
           "/dev/block/dm-5  116454012 2345678 114108334   3% /data\n"
           "/dev/fuse        116454012 2345678 114108334   3% /storage/emulated\n"
        << 114108334 * K << 114108334 * K;
    // With the -h form, the suffixes are binary: "100G" gives 100 * 1024^3 bytes.
    QTest::newRow("toybox -h sizes") << "Filesystem       Size  Used Avail Use% Mounted on\n"
                                        "/dev/block/dm-40 110G  9.5G  100G   9% /data\n"
                                        "/dev/fuse        110G  9.5G  100G   9% /storage/emulated\n"
                                     << 100 * G << 100 * G;
    // A long device name pushes its numbers onto the next line, and that continuation must still
    // be read as the /data row; with no sdcard row that figure stays -1.
    QTest::newRow("long filesystem name wrapped")
        << "Filesystem                                   1K-blocks    Used Available Use% Mounted on\n"
           "/dev/block/bootdevice/by-name/userdata_very_long\n"
           "                                              5000000 4800000    204800  96% /data\n"
        << 204800 * K << qint64(-1);
    // In the old toolbox layout the mount point comes first and free space is under "Free"; 9.3G
    // gives 9.3 * G rounded to the nearest byte, hence the +0.5 before truncation.
    QTest::newRow("android 5 toolbox: mount first, free column")
        << "Filesystem               Size     Used     Free   Blksize\n"
           "/data                    12.5G    3.2G     9.3G   4096\n"
           "/sdcard                  12.5G    3.2G     9.3G   4096\n"
        << qint64(9.3 * G + 0.5) << qint64(9.3 * G + 0.5);
    // In the sentence form, the figure before "available" is taken with its K or M suffix:
    // 1322112K gives 1322112 * 1024, and /mnt/sdcard counts as the sdcard.
    QTest::newRow("android 4 toolbox sentence form")
        << "/data: 1548544K total, 226432K used, 1322112K available (block size 4096)\n"
           "/mnt/sdcard: 2048M total, 1024M used, 1024M available (block size 32768)\n"
        << 1322112 * K << 1024 * M;
    // A 512-blocks header scales by 512: 400 blocks gives 204800 bytes.
    QTest::newRow("512-byte blocks") << "Filesystem 512-blocks Used Available Capacity Mounted on\n"
                                        "/dev/sda1 1000 500 400 50% /data\n"
                                     << 400 * 512LL << qint64(-1);
    // An error line for one path leaves the rows already read intact.
    QTest::newRow("one path missing") << "Filesystem      1K-blocks    Used Available Use% Mounted on\n"
                                         "/dev/block/dm-5  1000 900 100  90% /data\n"
                                         "df: /sdcard: No such file or directory\n"
                                      << 100 * K << qint64(-1);
    // /mnt/shell/emulated is also accepted as the sdcard mount, while /data stays -1 because no
    // row names it.
    QTest::newRow("legacy emulated sdcard") << "Filesystem 1K-blocks Used Available Use% Mounted on\n"
                                               "/dev/fuse 1000 10 990 1% /mnt/shell/emulated\n"
                                            << qint64(-1) << 990 * K;
    QTest::newRow("permission denied only") << "df: /data: Permission denied\n" << qint64(-1) << qint64(-1);
    // Without a header the column meanings are unknown, so even a well-formed row yields nothing.
    QTest::newRow("no header: columns unknown") << "/dev/block/dm-5 1000 900 100 90% /data\n"
                                                << qint64(-1) << qint64(-1);
    // A word in the free column gives -1 for /data rather than a partial number.
    QTest::newRow("garbage in the free column") << "Filesystem 1K-blocks Used Available Use% Mounted on\n"
                                                   "/dev/x 1000 900 lots 90% /data\n"
                                                << qint64(-1) << qint64(-1);
}

void TestVitalsParser::df()
{
    QFETCH(QString, text);
    // The same parsed rows feed both helpers, each of which picks its own mount out of them.
    const QVector<DfRow> rows = parseDf(text);
    QTEST(dataFree(rows), "data");
    QTEST(sdcardFree(rows), "sdcard");
}

void TestVitalsParser::uptime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds");
    // Traced: "5 days,  3:12" gives 5*86400 + 3*3600 + 12*60 = 443520 seconds, and the
    // load-average numbers after it must be ignored.
    QTest::newRow("toybox days and hours") << " 12:00:00 up 5 days,  3:12,  0 users,  load average: 0.52, 0.48, 0.40"
                                           << qint64(5 * 86400 + 3 * 3600 + 12 * 60);
    QTest::newRow("one day, minutes") << " 08:01:02 up 1 day, 40 min,  load average: 1.0" << qint64(86400 + 40 * 60);
    QTest::newRow("minutes only") << "up 7 min,  0 users" << qint64(7 * 60);
    // A lone "H:MM" is hours and minutes: "2:05" gives 7500 seconds.
    QTest::newRow("hours only") << " 10:00:00 up  2:05,  1 user" << qint64(2 * 3600 + 5 * 60);
    // The toolbox form adds seconds, "3 days, 04:05:06", giving 273906; the idle and sleep times
    // that follow must not be added.
    QTest::newRow("android toolbox") << "up time: 3 days, 04:05:06, idle time: 1 days, 00:00:00, sleep time: 00:10:00"
                                     << qint64(3 * 86400 + 4 * 3600 + 5 * 60 + 6);
    QTest::newRow("toolbox under a day") << "up time: 00:59:30, idle time: 00:10:00" << qint64(59 * 60 + 30);
    // The /proc/uptime form takes the first field and drops the fraction: 12345.67 gives 12345.
    QTest::newRow("/proc/uptime") << "12345.67 54321.00\n" << qint64(12345);
    // When no known form matches, the result is -1.
    QTest::newRow("not found") << "/system/bin/sh: uptime: inaccessible or not found" << qint64(-1);
    QTest::newRow("empty") << QString() << qint64(-1);
}

void TestVitalsParser::uptime()
{
    QFETCH(QString, text);
    QTEST(parseUptime(text), "seconds");
}

void TestVitalsParser::usbPath_data()
{
    // The path is the value of the "usb:" token, and the hub is that path with its last port
    // removed.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("hub");
    // Traced: "1-1.4.2" loses ".2" to give hub "1-1.4"; the next row loses ".4" in the same way to
    // give "1-1".
    QTest::newRow("hub of a hub") << "R58M123 device usb:1-1.4.2 product:a52 model:SM_A525F device:a52 transport_id:3"
                                  << "1-1.4.2"
                                  << "1-1.4";
    QTest::newRow("one hub") << "ABC device usb:1-1.4 product:x model:y"
                             << "1-1.4"
                             << "1-1";
    // A root port has no dot, so its hub is the bus number before the dash: "2-3" gives "2".
    QTest::newRow("root port") << "ABC device usb:2-3 product:x"
                               << "2-3"
                               << "2";
    QTest::newRow("unauthorized has it too") << "ABC unauthorized usb:3-2.1 transport_id:9"
                                             << "3-2.1"
                                             << "3-2";
    // A phone on the network has no usb token, so both the path and the hub are empty.
    QTest::newRow("network phone") << "127.0.0.1:5555 device product:x model:y device:z transport_id:1" << QString()
                                   << QString();
    // An older adb prints a numeric id instead of a port path; it is returned as the path, but no
    // hub is derived from it.
    QTest::newRow("old adb: numeric id, no path") << "ABC device usb:336592896X product:x"
                                                  << "336592896X" << QString();
    // "usb:" counts only at the start of a whitespace-separated token, so "product:usb:1-1" yields
    // nothing.
    QTest::newRow("word inside another token") << "ABC device product:usb:1-1 model:y" << QString() << QString();
}

void TestVitalsParser::usbPath()
{
    QFETCH(QString, line);
    // hubOf is given whatever usbPathOf returned, so an empty path must give an empty hub.
    const QString path = usbPathOf(line);
    QTEST(path, "path");
    QTEST(hubOf(path), "hub");
}

void TestVitalsParser::combinedAnswer()
{
    // The sections are split at the @@vitals- markers: battery text first, then df, then uptime,
    // then props as two lines, the Android version and then the API level.
    const QString answer = "Current Battery Service state:\n  AC powered: false\n  USB powered: true\n  status: 2\n"
                           "  level: 87\n  scale: 100\n  temperature: 452\n"
                           "@@vitals-df\n"
                           "Filesystem      1K-blocks    Used Available Use% Mounted on\n"
                           "/dev/block/dm-5  116454012 2345678 409600   3% /data\n"
                           "/dev/fuse        116454012 2345678 512000   3% /storage/emulated\n"
                           "@@vitals-uptime\n 12:00:00 up 2 days,  1:00,  0 users\n"
                           "@@vitals-props\n13\n33\n";
    // The second argument is only stamped into readAtMs.
    const Vitals v = parseVitalsAnswer(answer, 1000);
    QCOMPARE(v.readAtMs, 1000);
    QCOMPARE(v.level, 87);
    QVERIFY(v.hasTemperature);
    // Traced: 452 tenths gives 45.2; QCOMPARE on doubles is a fuzzy comparison, so the tenths
    // division passes.
    QCOMPARE(v.temperatureC, 45.2);
    QVERIFY(v.charging);
    QCOMPARE(v.dataFreeBytes, 409600LL * 1024);
    QCOMPARE(v.sdcardFreeBytes, 512000LL * 1024);
    // With both mounts present, freeBytes() gives the /data figure (409600 K), not the sdcard one
    // (512000 K).
    QCOMPARE(v.freeBytes(), 409600LL * 1024);
    // "2 days,  1:00" gives 2*86400 + 3600 = 176400 seconds.
    QCOMPARE(v.uptimeS, 2 * 86400 + 3600);
    QCOMPARE(v.androidVersion, QStringLiteral("13"));
    QCOMPARE(v.apiLevel, 33);
    // The markers are what the command prints between its parts.
    for (const char *mark : {"@@vitals-df", "@@vitals-uptime", "@@vitals-props"})
        QVERIFY(vitalsCommand().contains(QLatin1String(mark)));
}

void TestVitalsParser::combinedAnswerOfAPhoneWithoutDf()
{
    // An old phone whose df and uptime are missing still gives its battery and version.
    const QString answer = "  level: 30\n  temperature: 290\n@@vitals-df\n/system/bin/sh: df: not found\n"
                           "@@vitals-uptime\n/system/bin/sh: uptime: not found\n@@vitals-props\n4.4.2\n19\n";
    const Vitals v = parseVitalsAnswer(answer, 5);
    QCOMPARE(v.level, 30);
    // With no /data row and no sdcard row, freeBytes() falls back to -1.
    QCOMPARE(v.freeBytes(), -1);
    QCOMPARE(v.uptimeS, -1);
    QCOMPARE(v.androidVersion, QStringLiteral("4.4.2"));
    QCOMPARE(v.apiLevel, 19);

    // Only a props section, holding an error line and a blank line: no battery text gives level
    // -1, and "error: closed" is not taken as a version.
    const Vitals garbage = parseVitalsAnswer(QStringLiteral("@@vitals-props\nerror: closed\n\n"), 5);
    QCOMPARE(garbage.level, -1);
    QVERIFY(garbage.androidVersion.isEmpty());
    QCOMPARE(garbage.apiLevel, -1);
}

// QTEST_GUILESS_MAIN builds a main on QCoreApplication; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestVitalsParser)
#include "tst_vitalsparser.moc"

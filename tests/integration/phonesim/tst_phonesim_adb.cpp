// phonesim seen through the real adb: listing, shell exit codes and output, the
// shell commands the console relies on, sync, installs, tcpip and reboot.

#include "phonesimfixture.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using testsupport::AdbResult;
using testsupport::PhoneSimFixture;

// Qt Test runs these private slots in declaration order, and several depend on it.
// companionBroadcastTypesText needs the app that installUninstall leaves on phone 0.
// screencapIsPng expects the size that wmSizeAndDensity reset. unauthorizedUntilAccepted comes
// last, so no other test meets phone 0 while it refuses adb.
class TestPhonesimAdb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsDevicesWithModels();
    void shellExitCodes_data();
    void shellExitCodes();
    void consoleShellCommands_data();
    void consoleShellCommands();
    void wmSizeAndDensity();
    void pushPullRoundTrip();
    void installUninstall();
    void screencapIsPng();
    void companionBroadcastTypesText();
    void tcpipThenConnectOverWifi();
    void rebootComesBack();
    void unauthorizedUntilAccepted();

private:
    // One fixture, built in initTestCase and destroyed in cleanupTestCase, serves every test, so
    // phones keep installed packages, settings and overrides from one test to the next.
    std::unique_ptr<PhoneSimFixture> m_sim;
};

void TestPhonesimAdb::initTestCase()
{
    PhoneSimFixture::Options o;
    o.phones = 3;
    o.size = QSize(720, 1280);
    // Only phones 0 and 1 get a model. Phone 2 gets only a name and keeps the default model, which
    // listsDevicesWithModels expects to be SimPhone.
    o.perPhone[0].model = "PixelSim";
    o.perPhone[1].model = "GalaxySim";
    o.perPhone[2].name = "Third";
    m_sim = std::make_unique<PhoneSimFixture>(o);
    // A failure here makes Qt Test skip every test function, so none of them run against phones
    // that did not start.
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
}

void TestPhonesimAdb::cleanupTestCase()
{
    // This is checked before reset() so the adb server log can still be read; only its last 3000
    // characters go into the failure message. An adb server that died during any test fails here,
    // even if that test passed.
    QVERIFY2(m_sim->adbServerRunning(), qPrintable(m_sim->adbServerLog().right(3000)));
    m_sim.reset();
}

void TestPhonesimAdb::listsDevicesWithModels()
{
    const AdbResult r = m_sim->adb({"devices", "-l"});
    QVERIFY(r.ok());
    const QString out = r.outText();
    // Index i lines up with the phone index. The third entry is the default model, because phone 2
    // was given only a name.
    const QStringList models{"PixelSim", "GalaxySim", "SimPhone"};
    for (int i = 0; i < 3; ++i) {
        // MultilineOption lets ^ match at the start of each line of the devices -l listing.
        // Escaping the serial makes any dots in it match literally.
        const QRegularExpression line("^" + QRegularExpression::escape(m_sim->serial(i)) +
                                      "\\s+device product:\\S+ model:" + models[i] + " device:\\S+",
                                      QRegularExpression::MultilineOption);
        QVERIFY2(line.match(out).hasMatch(), qPrintable(out));
    }
    // The same model string has to come back from getprop, not only from the adb listing.
    QCOMPARE(m_sim->adbShell(0, "getprop ro.product.model").outText(), QString("PixelSim"));
}

void TestPhonesimAdb::shellExitCodes_data()
{
    // Each row runs on phone 1 through adbShell. An empty stderrPattern requires stderr to be
    // empty.
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutText");
    QTest::addColumn<QString>("stderrPattern");
    QTest::newRow("true") << "true" << 0 << "" << "";
    QTest::newRow("false") << "false" << 1 << "" << "";
    QTest::newRow("exit 42") << "exit 42" << 42 << "" << "";
    // An unknown command gives 127, and the syntax error row below gives 2; stderr only has to
    // contain the given text.
    QTest::newRow("unknown command") << "frobnicate --now" << 127 << "" << "frobnicate: inaccessible or not found";
    QTest::newRow("stdout") << "echo hello world" << 0 << "hello world" << "";
    QTest::newRow("stderr apart") << "ls /nope" << 1 << "" << "No such file";
    // false skips echo no, so || runs echo yes and the list ends with its status 0.
    QTest::newRow("and-or list") << "false && echo no || echo yes" << 0 << "yes" << "";
    QTest::newRow("pipe") << "echo abc | grep -o b" << 0 << "b" << "";
    // Single quotes keep both spaces. The expected c/ means $HOME expands to / on the phone.
    QTest::newRow("quoted") << "echo 'a  b' \"c$HOME\"" << 0 << "a  b c/" << "";
    // $(echo 1 2) splits into two words, so the loop body runs twice and prints n1 and n2 on
    // separate lines.
    QTest::newRow("subst and for") << "for x in $(echo 1 2); do echo n$x; done" << 0 << "n1\nn2" << "";
    QTest::newRow("syntax error") << "echo 'open" << 2 << "" << "syntax error";
}

void TestPhonesimAdb::shellExitCodes()
{
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutText);
    QFETCH(QString, stderrPattern);
    const AdbResult r = m_sim->adbShell(1, command);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.outText(), stdoutText);
    // With no pattern, any stderr output at all fails the row, which catches commands that succeed
    // but still complain.
    if (stderrPattern.isEmpty())
        QCOMPARE(r.errText(), QString());
    else
        QVERIFY2(r.errText().contains(stderrPattern), qPrintable(r.errText()));
}

void TestPhonesimAdb::consoleShellCommands_data()
{
    QTest::addColumn<QStringList>("args");  // after "shell"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("pattern");   // regular expression on stdout
    // Rows run in order on phone 0, and later rows rely on earlier ones. settings get reads the
    // value that settings put stored. The TCP port must still be unset here because tcpip is
    // switched on later, and only on phone 1.
    QTest::newRow("tcp port unset") << QStringList{"getprop", "service.adb.tcp.port"} << 0 << "^$";
    // Some rows pass the whole command as one argument. adb hands it to the phone's shell, so the
    // &&, ; and > inside are parsed on the phone.
    QTest::newRow("wlan0 address") << QStringList{"ip addr show wlan0"} << 0
                                   << "inet\\s+(127\\.\\d+\\.\\d+\\.\\d+)/24";
    QTest::newRow("pm path installed") << QStringList{"pm", "path", "com.example.notes"} << 0
                                       << "^package:/data/app/.*base\\.apk$";
    // pm path on a missing package prints nothing (the ^$ pattern) and exits 1.
    QTest::newRow("pm path missing") << QStringList{"pm", "path", "no.such.app"} << 1 << "^$";
    // The leading \n requires the component to sit on a line after other output, and $ makes it
    // the last line.
    QTest::newRow("resolve-activity") << QStringList{"cmd", "package", "resolve-activity", "--brief", "com.example.notes"}
                                      << 0 << "\\ncom\\.example\\.notes/\\.MainActivity$";
    QTest::newRow("resolve-activity none") << QStringList{"cmd", "package", "resolve-activity", "--brief", "no.app"}
                                           << 0 << "No activity found";
    QTest::newRow("monkey") << QStringList{"monkey", "-p", "com.example.notes", "-c", "android.intent.category.LAUNCHER", "1"}
                            << 0 << "Events injected: 1";
    // monkey on an unknown package must exit 252 while still printing its message to stdout, since
    // the pattern is matched only on stdout.
    QTest::newRow("monkey unknown") << QStringList{"monkey", "-p", "no.app", "-c", "android.intent.category.LAUNCHER", "1"}
                                    << 252 << "No activities found";
    QTest::newRow("am start") << QStringList{"am", "start", "-a", "android.settings.WIFI_SETTINGS"} << 0
                              << "Starting: Intent \\{ act=android\\.settings\\.WIFI_SETTINGS";
    QTest::newRow("force-stop") << QStringList{"am", "force-stop", "com.example.notes"} << 0 << "^$";
    QTest::newRow("pm clear") << QStringList{"pm", "clear", "com.example.notes"} << 0 << "^Success$";
    QTest::newRow("pm clear missing") << QStringList{"pm", "clear", "no.app"} << 1 << "^Failed$";
    QTest::newRow("settings put") << QStringList{"settings put secure accessibility_enabled 1"} << 0 << "^$";
    QTest::newRow("settings get") << QStringList{"settings", "get", "secure", "accessibility_enabled"} << 0 << "^1$";
    QTest::newRow("battery") << QStringList{"dumpsys", "battery"} << 0 << "level: \\d+";
    QTest::newRow("clipboard") << QStringList{"dumpsys", "clipboard"} << 0 << "mClipData: null";
    QTest::newRow("input tap") << QStringList{"input", "tap", "10", "20"} << 0 << "^$";
    // Non-numeric coordinates give 255 with nothing on stdout.
    QTest::newRow("input bad") << QStringList{"input", "tap", "x", "y"} << 255 << "^$";
    QTest::newRow("ime unknown") << QStringList{"ime", "set", "daz.oruvurovor.uvodazedidu/.VarelIME"} << 255 << "^$";
    // The && chain stops at the first failure, so seeing only f shows that mkdir, touch and chmod
    // all succeeded in the new directory.
    QTest::newRow("chmod") << QStringList{"mkdir -p /data/local/tmp/d && touch /data/local/tmp/d/f && chmod 644 /data/local/tmp/d/f && ls /data/local/tmp/d"}
                           << 0 << "^f$";
    QTest::newRow("rm missing") << QStringList{"rm", "/data/local/tmp/none"} << 1 << "^$";
    // The redirect and cat run in one shell command line separated by ;, so the file written is
    // the one read back.
    QTest::newRow("cat") << QStringList{"echo x > /sdcard/t.txt; cat /sdcard/t.txt"} << 0 << "^x$";
}

void TestPhonesimAdb::consoleShellCommands()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, pattern);
    // This is built by hand rather than with adbShell, so each list element goes to adb as its own
    // argument.
    const AdbResult r = m_sim->adb(QStringList{"-s", m_sim->serial(0), "shell"} + args);
    QCOMPARE(r.exitCode, exitCode);
    // Raw stdout is trimmed so a trailing newline cannot defeat the ^ and $ anchors. As a result,
    // ^$ also accepts output made only of whitespace.
    const QString out = QString::fromUtf8(r.out).trimmed();
    QVERIFY2(QRegularExpression(pattern).match(out).hasMatch(), qPrintable(out + " / " + r.errText()));
    // Only this row also compares the captured address with the one the fixture assigned to phone
    // 0.
    if (QString(QTest::currentDataTag()) == "wlan0 address")
        QCOMPARE(QRegularExpression(pattern).match(out).captured(1), m_sim->wlanAddress(0));
}

void TestPhonesimAdb::wmSizeAndDensity()
{
    // Phone 2 uses the 720x1280 size from initTestCase. An override adds a second line rather than
    // replacing the physical one, and reset removes it again.
    QCOMPARE(m_sim->adbShell(2, "wm size").outText(), QString("Physical size: 720x1280"));
    QCOMPARE(m_sim->adb({"-s", m_sim->serial(2), "shell", "wm", "size", "600x1000"}).exitCode, 0);
    QCOMPARE(m_sim->adbShell(2, "wm size").outText(), QString("Physical size: 720x1280\nOverride size: 600x1000"));
    QCOMPARE(m_sim->adb({"-s", m_sim->serial(2), "shell", "wm", "size", "reset"}).exitCode, 0);
    QCOMPARE(m_sim->adbShell(2, "wm size").outText(), QString("Physical size: 720x1280"));
    // The density override stays at 320 after this test; no later test in this file reads the
    // density.
    QCOMPARE(m_sim->adb({"-s", m_sim->serial(2), "shell", "wm", "density", "320"}).exitCode, 0);
    QCOMPARE(m_sim->adbShell(2, "wm density").outText(), QString("Physical density: 440\nOverride density: 320"));
    // An unparseable size must give a non-zero status.
    QVERIFY(m_sim->adbShell(2, "wm size bogus").exitCode != 0);
    // The density change must also appear as a wm_density event within 1000 ms.
    QVERIFY(m_sim->waitForEvent(2, "wm_density", [](const QJsonObject &e) { return e["density"].toInt() == 320; },
                                1000));
}

void TestPhonesimAdb::pushPullRoundTrip()
{
    QTemporaryDir dir;
    // 5 MiB is 5242880 bytes, a multiple of 4, so the loop's 4-byte copies fill the buffer exactly
    // and never run past its end.
    QByteArray data(5 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < data.size(); i += 4) {
        const quint32 v = QRandomGenerator::global()->generate();
        memcpy(data.data() + i, &v, 4);
    }
    const QString local = dir.filePath("random.bin");
    QFile f(local);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    // The trailing slash makes the remote path a folder, so the file keeps the name random.bin
    // there. 60000 ms leaves room for the 5 MiB transfer.
    const AdbResult push = m_sim->adb({"-s", m_sim->serial(1), "push", local, "/sdcard/Download/"}, 60000);
    QVERIFY2(push.ok(), qPrintable(push.errText()));
    const AdbResult ls = m_sim->adbShell(1, "ls -l /sdcard/Download/random.bin");
    // ls -l must show the exact byte count, 5242880.
    QVERIFY2(ls.outText().contains(QString::number(data.size())), qPrintable(ls.outText()));
    const QString back = dir.filePath("back.bin");
    const AdbResult pull = m_sim->adb({"-s", m_sim->serial(1), "pull", "/sdcard/Download/random.bin", back}, 60000);
    QVERIFY2(pull.ok(), qPrintable(pull.errText()));
    QFile b(back);
    QVERIFY(b.open(QIODevice::ReadOnly));
    // The pulled copy is compared byte for byte with the original random data.
    QVERIFY(b.readAll() == data);
    // toInt() holds 5242880 without loss, so the logged size compares directly with data.size().
    QVERIFY(m_sim->waitForEvent(1, "push", [&](const QJsonObject &e) {
        return e["path"].toString() == "/sdcard/Download/random.bin" && e["size"].toInt() == data.size();
    }, 1000));
    // A missing remote file fails the pull; a forbidden folder fails the push.
    QCOMPARE(m_sim->adb({"-s", m_sim->serial(1), "pull", "/sdcard/none.bin", back}).exitCode, 1);
    QCOMPARE(m_sim->adb({"-s", m_sim->serial(1), "push", local, "/system/bin/x"}).exitCode, 1);
}

void TestPhonesimAdb::installUninstall()
{
    QTemporaryDir dir;
    const QString apk = dir.filePath("Demo.apk");
    QFile f(apk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file starts with the zip signature, followed by key=value lines. The check after the
    // install expects package:com.example.demo in the third-party package list.
    f.write("PK\x03\x04 phonesim test apk\npackage=com.example.demo\nlabel=Demo App\nversion=3.1\n");
    f.close();
    // Streamed install (the phone lists the cmd feature)
    const AdbResult r = m_sim->adb({"-s", m_sim->serial(0), "install", "-r", apk}, 30000);
    // Both a zero exit status and a Success line in the output are required.
    QVERIFY2(r.ok() && r.outText().contains("Success"), qPrintable(r.outText() + r.errText()));
    QVERIFY(m_sim->adbShell(0, "pm list packages -3").outText().contains("package:com.example.demo"));
    // Push + pm install, as the console does for the companion app
    const QString companion = dir.filePath("VarelMirror.apk");
    QFile c(companion);
    QVERIFY(c.open(QIODevice::WriteOnly));
    c.write("companion stand-in");
    c.close();
    // The trailing slash keeps the file name, and the pm install path below relies on that name.
    QVERIFY(m_sim->adb({"-s", m_sim->serial(0), "push", companion, "/data/local/tmp/"}).ok());
    const AdbResult pm = m_sim->adbShell(0, "pm install -r /data/local/tmp/VarelMirror.apk");
    QCOMPARE(pm.exitCode, 0);
    QCOMPARE(m_sim->adbShell(0, "pm path daz.oruvurovor.uvodazedidu").exitCode, 0);
    // Installing a file that was never pushed exits 1.
    QCOMPARE(m_sim->adbShell(0, "pm install /data/local/tmp/nothing.apk").exitCode, 1);
    // The permission loop of the engine set-up runs through the shell's pipes and loops.
    const AdbResult grant = m_sim->adbShell(0,
        "for p in $(dumpsys package daz.oruvurovor.uvodazedidu | grep -oE 'android.permission\\.[A-Z_]+' | sort -u); "
        "do pm grant daz.oruvurovor.uvodazedidu $p; done");
    // The loop's status is that of its last pm grant. grep -oE puts each permission name on its
    // own line and sort -u drops repeats, so each name is granted once; at least three permission
    // events must follow.
    QCOMPARE(grant.exitCode, 0);
    QVERIFY(m_sim->eventCount(0, "permission") >= 3);
    // adb uninstall succeeds once. Afterwards, pm path and a second pm uninstall both exit 1.
    QCOMPARE(m_sim->adb({"-s", m_sim->serial(0), "uninstall", "com.example.demo"}).exitCode, 0);
    QCOMPARE(m_sim->adbShell(0, "pm path com.example.demo").exitCode, 1);
    QCOMPARE(m_sim->adbShell(0, "pm uninstall com.example.demo").exitCode, 1);
}

void TestPhonesimAdb::screencapIsPng()
{
    // exec-out passes the raw bytes without a terminal in between. The 720x1280 checked below is
    // phone 2's physical size, which holds only because wmSizeAndDensity reset its size override
    // earlier.
    const AdbResult r = m_sim->adb({"-s", m_sim->serial(2), "exec-out", "screencap", "-p"});
    QVERIFY(r.ok());
    // This is the 8-byte PNG signature.
    QVERIFY(r.out.startsWith("\x89PNG\r\n\x1a\n"));
    // IHDR: width and height, big-endian, at offsets 16 and 20
    QCOMPARE(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(r.out.constData() + 16)), 720u);
    QCOMPARE(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(r.out.constData() + 20)), 1280u);
}

void TestPhonesimAdb::companionBroadcastTypesText()
{
    // installUninstall left the companion app on phone 0.
    const QString ime = "daz.oruvurovor.uvodazedidu/.VarelIME";
    // The IME is enabled and then selected. The ime unknown row of consoleShellCommands shows set
    // failing with 255 on phone 0 before installUninstall put the app there.
    QCOMPARE(m_sim->adb({"-s", m_sim->serial(0), "shell", "ime", "enable", ime}).exitCode, 0);
    QCOMPARE(m_sim->adb({"-s", m_sim->serial(0), "shell", "ime", "set", ime}).exitCode, 0);
    // Mixed CJK and ASCII text is sent as base64 of its UTF-8 bytes, so the shell never sees
    // non-ASCII characters. fromLatin1 is enough because base64 output is plain ASCII.
    const QString text = QString::fromUtf8("你好 phone");
    const AdbResult r = m_sim->adb({"-s", m_sim->serial(0), "shell", "am", "broadcast", "-a", "ZARODURU_INPUT_B64",
                                    "--es", "msg", QString::fromLatin1(text.toUtf8().toBase64())});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.outText().contains("Broadcast completed"));
    // Within 2000 ms, the event must carry text equal to the original and report it as delivered.
    QVERIFY(m_sim->waitForEvent(0, "ime_text", [&](const QJsonObject &e) {
        return e["text"].toString() == text && e["delivered"].toBool();
    }, 2000));
    const AdbResult svc = m_sim->adbShell(0,
        "am startservice -n daz.oruvurovor.uvodazedidu/.VarelMirrorService --es action stop_all_script");
    // The start-service call with the stop action must be logged as script_stop_all; any event of
    // that name is accepted.
    QCOMPARE(svc.exitCode, 0);
    QVERIFY(m_sim->waitForEvent(0, "script_stop_all", nullptr, 2000));
}

void TestPhonesimAdb::tcpipThenConnectOverWifi()
{
    // Only phone 1 is switched. consoleShellCommands, which ran earlier, saw phone 0's port unset.
    const AdbResult t = m_sim->adb({"-s", m_sim->serial(1), "tcpip", "5555"});
    QCOMPARE(t.exitCode, 0);
    QCOMPARE(t.outText(), QString("restarting in TCP mode port: 5555"));
    // adb connect is tried only after the phone logs that it is listening, so the connect does not
    // race the restart.
    QVERIFY(m_sim->waitForEvent(1, "tcpip_listening", nullptr, 5000));
    const QString wifi = m_sim->wlanAddress(1) + ":5555";
    const AdbResult c = m_sim->adb({"connect", wifi}, 15000);
    // Success is judged from the connect message within 15000 ms, not from the exit status.
    QVERIFY2(c.outText().contains("connected to " + wifi), qPrintable(c.outText()));
    QVERIFY(m_sim->waitForDeviceState(wifi, "device", 10000));
    // Over the new transport, getprop now reports the port that was passed to tcpip.
    QCOMPARE(m_sim->adb({"-s", wifi, "shell", "getprop", "service.adb.tcp.port"}).outText(), QString("5555"));
    // The USB-like transport comes back too.
    QVERIFY(m_sim->waitForDeviceState(m_sim->serial(1), "device", 15000));
    // Disconnecting the Wi-Fi serial keeps it out of the device list for later tests.
    QCOMPARE(m_sim->adb({"disconnect", wifi}).exitCode, 0);
}

void TestPhonesimAdb::rebootComesBack()
{
    // Phone 2 must drop off adb within 3 s, report boot completion within another 5 s, and be
    // listed as device again within 20 s before a shell command runs.
    QCOMPARE(m_sim->adb({"-s", m_sim->serial(2), "reboot"}).exitCode, 0);
    QVERIFY(m_sim->waitForEvent(2, "adb_disconnect", nullptr, 3000));
    QVERIFY(m_sim->waitForEvent(2, "boot_completed", nullptr, 5000));
    QVERIFY(m_sim->waitForDeviceState(m_sim->serial(2), "device", 20000));
    QCOMPARE(m_sim->adbShell(2, "echo up").outText(), QString("up"));
}

void TestPhonesimAdb::unauthorizedUntilAccepted()
{
    // This test runs last among the slots, so no other test meets phone 0 in this state. The fault
    // is cleared at the end so cleanupTestCase finds a normal device.
    QVERIFY(m_sim->setFault(0, "unauthorized", true));
    QVERIFY(m_sim->waitForDeviceState(m_sim->serial(0), "unauthorized", 15000));
    // The attempt is capped at 5000 ms. adb must fail with exit 1 and name the unauthorized state
    // on stderr.
    const AdbResult r = m_sim->adbShell(0, "echo hi", 5000);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.errText().contains("unauthorized"), qPrintable(r.errText()));
    QVERIFY(m_sim->setFault(0, "unauthorized", false));
    QVERIFY(m_sim->waitForDeviceState(m_sim->serial(0), "device", 15000));
}

QTEST_GUILESS_MAIN(TestPhonesimAdb)
#include "tst_phonesim_adb.moc"

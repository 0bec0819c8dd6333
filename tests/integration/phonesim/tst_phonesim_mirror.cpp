// The mirroring server of phonesim seen by a test-only client: launch through
// adb, both tunnel modes, handshake, decodable video of the asked size, audio,
// control messages applied and logged, device messages, refusals.

#include "phonesimfixture.h"
#include "mirrortestclient.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using testsupport::MirrorTestClient;
using testsupport::PhoneSimFixture;

// Each test opens its own MirrorTestClient on the shared fixture, except the replay and hold
// tests, which build their own PhoneSimFixture.
class TestPhonesimMirror : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void streamsDecodableVideo_data();
    void streamsDecodableVideo();
    void controlMessagesAreDecoded_data();
    void controlMessagesAreDecoded();
    void touchIsDrawnOnScreen();
    void displaySizeChangeAnnouncesNewSize();
    void appListAndIcons();
    void clipboardChangeIsSent();
    void rawAudio();
    void refusesBadStart_data();
    void refusesBadStart();
    void reverseRuleIsNeededToDial();
    void replayModeSharesPackets();
    void replayFromRecordedFile();
    void heldVideoResumesOnItsPhase();

private:
    std::unique_ptr<PhoneSimFixture> m_sim;
};

void TestPhonesimMirror::initTestCase()
{
    PhoneSimFixture::Options o;
    o.phones = 2;
    o.size = QSize(1080, 2340);
    o.fps = 20;
    // Phone 1 overrides the shared size and gets a non-ASCII name, so the device name is checked
    // in UTF-8. Phone 0 keeps 1080x2340 and the default name SimPhone-1.
    o.perPhone[1].size = QSize(720, 1280);
    o.perPhone[1].name = QString::fromUtf8("测试机 Two");
    m_sim = std::make_unique<PhoneSimFixture>(o);
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
}

void TestPhonesimMirror::cleanupTestCase()
{
    QVERIFY2(m_sim->adbServerRunning(), qPrintable(m_sim->adbServerLog().right(3000)));
    // Any disallowed connect logged by the adb server during the whole run fails the case, and
    // this includes the launch in reverseRuleIsNeededToDial.
    QVERIFY(!m_sim->adbServerLog().contains("disallowed connect"));
    m_sim.reset();
}

void TestPhonesimMirror::streamsDecodableVideo_data()
{
    QTest::addColumn<int>("phone");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QString>("name");
    // The long side is scaled to maxSize with the aspect ratio kept. 1080x2340 at max 720 gives
    // 720 high and 1080*720/2340 ≈ 332 wide; the expected 328 is 332 rounded down to a multiple of
    // 8. 720x1280 at max 640 gives exactly 360x640. Max 0 keeps the full size.
    QTest::newRow("reverse, max 720") << 0 << false << 720 << QSize(328, 720) << "SimPhone-1";
    QTest::newRow("forward, max 720") << 0 << true << 720 << QSize(328, 720) << "SimPhone-1";
    QTest::newRow("reverse, full size") << 1 << false << 0 << QSize(720, 1280) << QString::fromUtf8("测试机 Two");
    QTest::newRow("forward, max 640") << 1 << true << 640 << QSize(360, 640) << QString::fromUtf8("测试机 Two");
}

void TestPhonesimMirror::streamsDecodableVideo()
{
    QFETCH(int, phone);
    QFETCH(bool, forward);
    QFETCH(int, maxSize);
    QFETCH(QSize, expected);
    QFETCH(QString, name);
    MirrorTestClient::Params p;
    p.phone = phone;
    p.forward = forward;
    p.maxSize = maxSize;
    p.maxFps = 15;
    // scid 0x1a appears as the eight-digit hex 0000001a, both in the socket name and in the logged
    // options.
    p.scid = 0x1a;
    MirrorTestClient c(*m_sim, p);
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    QCOMPARE(c.socketName(), QString("scrcpy_0000001a"));
    QCOMPARE(c.deviceName(), name);
    QCOMPARE(c.videoSize(), expected);
    // The first packet carries the codec configuration, then a key frame.
    MirrorTestClient::Packet first;
    QVERIFY(c.readPacket(&first));
    QVERIFY(first.config);
    // The configuration packet starts with the four-byte Annex B start code.
    QVERIFY(first.data.startsWith(QByteArray("\x00\x00\x00\x01", 4)));
    MirrorTestClient::Packet key;
    QVERIFY(c.readPacket(&key));
    QVERIFY(key.key && !key.config);
    QVERIFY(c.decodeFrames(3, 10000));
    QCOMPARE(c.lastFrameSize(), expected);
    // last() picks this row's launch, because every row logs a server_start for its phone.
    const QJsonObject start = m_sim->events(phone, "server_start").last();
    QCOMPARE(start["forward"].toBool(), forward);
    QCOMPARE(start["options"].toObject()["scid"].toString(), QString("0000001a"));
    // Closing the client ends the server, which ends the adb shell.
    c.videoSocket()->abort();
    int code = -1;
    QVERIFY(c.waitForServerExit(5000, &code));
    // Code 0 here means a client that goes away ends the server normally, unlike exit code 1 in
    // the refusal tests.
    QCOMPARE(code, 0);
}

void TestPhonesimMirror::controlMessagesAreDecoded_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // 328x720 is the frame size phone 0 streams at max 720, and the touch and scroll rows declare
    // it. The wrong-size row declares 10x10 so the phone marks the touch invalid.
    const QSize pic(328, 720);
    QTest::newRow("key down") << MirrorTestClient::keycode(0, 4) << "inject_keycode" << "keycode" << QVariant(4);
    QTest::newRow("text") << MirrorTestClient::text(QString::fromUtf8("héllo 你好")) << "inject_text" << "text"
                          << QVariant(QString::fromUtf8("héllo 你好"));
    // Pressure 0.5 is sent as 0.5 × 65536 = 0x8000.
    QTest::newRow("touch") << MirrorTestClient::touch(0, 5, 100, 200, pic, 0.5) << "inject_touch" << "pressureRaw"
                           << QVariant(0x8000);
    QTest::newRow("touch wrong size") << MirrorTestClient::touch(0, 5, 100, 200, QSize(10, 10)) << "inject_touch"
                                      << "valid" << QVariant(false);
    QTest::newRow("scroll") << MirrorTestClient::scroll(10, 20, pic, 0, qint16(-16384)) << "inject_scroll"
                            << "vscrollRaw" << QVariant(-16384);
    QTest::newRow("clipboard") << MirrorTestClient::setClipboard("copied", true) << "set_clipboard" << "text"
                               << QVariant("copied");
    QTest::newRow("empty clipboard") << MirrorTestClient::setClipboard(QString(), false) << "set_clipboard"
                                     << "bytes" << QVariant(0);
    QTest::newRow("display off") << MirrorTestClient::displayPower(false) << "set_display_power" << "on"
                                 << QVariant(false);
    QTest::newRow("display on") << MirrorTestClient::displayPower(true) << "set_display_power" << "on"
                                << QVariant(true);
    QTest::newRow("start app") << MirrorTestClient::startApp("com.example.notes") << "start_app" << "app"
                               << QVariant("com.example.notes");
    QTest::newRow("notification panel") << QByteArray(1, '\x05') << "expand_notification_panel" << "type"
                                        << QVariant(5);
    // Built by hand: type byte 0x16, a four-byte big-endian length of 4, then the four path bytes.
    QTest::newRow("scan file") << (QByteArray(1, '\x16') + QByteArray("\x00\x00\x00\x04", 4) + "/a/b")
                               << "scan_file" << "path" << QVariant("/a/b");
}

void TestPhonesimMirror::controlMessagesAreDecoded()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, name);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    MirrorTestClient::Params p;
    p.maxSize = 720;
    MirrorTestClient c(*m_sim, p);
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    // Control events from earlier rows are counted so they are not taken for this row's message.
    const int before = m_sim->eventCount(0, "control");
    // Split in two writes: the phone must reassemble across reads.
    c.sendControl(message.left(message.size() / 2));
    QTest::qWait(30);
    // For the one-byte panel message, the first write is empty and the second carries the whole
    // byte.
    c.sendControl(message.mid(message.size() / 2));
    QJsonObject e;
    int seen = 0;
    // The predicate counts each control event it is shown and accepts the first one after the
    // earlier count has been passed. The matching event is copied into e.
    QVERIFY(m_sim->waitForEvent(0, "control", [&](const QJsonObject &) { return ++seen > before; }, 5000, &e));
    QCOMPARE(e["msg"].toString(), name);
    QCOMPARE(e[field].toVariant(), value);
}

void TestPhonesimMirror::touchIsDrawnOnScreen()
{
    MirrorTestClient::Params p;
    p.phone = 1;
    MirrorTestClient c(*m_sim, p);
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    QVERIFY(c.decodeFrames(1));
    // This sends a down and then an up at the centre of the 720x1280 frame. The video size is
    // given as the frame size, so the phone accepts the touch as valid.
    c.sendControl(MirrorTestClient::touch(0, 1, 360, 640, c.videoSize()));
    c.sendControl(MirrorTestClient::touch(1, 1, 360, 640, c.videoSize()));
    QVERIFY(m_sim->waitForEvent(1, "control", [](const QJsonObject &e) {
        return e["msg"] == "inject_touch" && e["x"].toInt() == 360 && e["y"].toInt() == 640 && e["valid"].toBool();
    }, 5000));
    // screencap shows the dot: a red pixel where the touch landed
    const auto shot = m_sim->adb({"-s", m_sim->serial(1), "exec-out", "screencap", "-p"});
    const QImage img = QImage::fromData(shot.out, "PNG");
    QCOMPARE(img.size(), QSize(720, 1280));
    // Pixel (360, 640) is where the touch landed. Any strong red with little green passes; no
    // exact colour is required.
    const QColor dot = img.pixelColor(360, 640);
    QVERIFY2(dot.red() > 200 && dot.green() < 80, qPrintable(dot.name()));
    // Streaming must continue after the touch.
    QVERIFY(c.decodeFrames(2));
    // Display power off blanks the picture; on brings it back.
    c.sendControl(MirrorTestClient::displayPower(false));
    QVERIFY(m_sim->waitForEvent(1, "display_power", [](const QJsonObject &e) { return !e["on"].toBool(); }, 3000));
    const QImage off = QImage::fromData(
        m_sim->adb({"-s", m_sim->serial(1), "exec-out", "screencap", "-p"}).out, "PNG");
    // With the display off, the same pixel must read pure black.
    QCOMPARE(off.pixelColor(360, 640), QColor(Qt::black));
    // The test waits for the display to come back on, so later tests do not see a blank phone.
    c.sendControl(MirrorTestClient::displayPower(true));
    QVERIFY(m_sim->waitForEvent(1, "display_power", [](const QJsonObject &e) { return e["on"].toBool(); }, 3000));
}

void TestPhonesimMirror::displaySizeChangeAnnouncesNewSize()
{
    MirrorTestClient::Params p;
    p.maxSize = 720;
    MirrorTestClient c(*m_sim, p);
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    QVERIFY(c.decodeFrames(1));
    // 540x960 at max 720 scales to 720 high and 540*720/960 = 405 wide; the expected 400 is 405
    // rounded down to a multiple of 8.
    QCOMPARE(m_sim->adb({"-s", m_sim->serial(0), "shell", "wm", "size", "540x960"}).exitCode, 0);
    MirrorTestClient::Packet pk;
    bool announced = false;
    // Up to 100 packets are read until one is a session packet announcing the new size.
    for (int i = 0; i < 100 && !announced; ++i) {
        QVERIFY(c.readPacket(&pk));
        announced = pk.session;
    }
    QVERIFY(announced);
    QCOMPARE(pk.sessionSize, QSize(400, 720));
    QVERIFY(c.decodeFrames(2));
    QCOMPARE(c.lastFrameSize(), QSize(400, 720));
    // Resetting restores 1080x2340 for the tests that follow.
    QCOMPARE(m_sim->adb({"-s", m_sim->serial(0), "shell", "wm", "size", "reset"}).exitCode, 0);
}

void TestPhonesimMirror::appListAndIcons()
{
    MirrorTestClient c(*m_sim, MirrorTestClient::Params());
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    // Request id 77 must come back at offset 1 of every reply, as checked inside the loop.
    c.sendControl(MirrorTestClient::requestAppList(77));
    QStringList packages;
    for (;;) {
        QByteArray m;
        QVERIFY(c.readDeviceMessage(&m, 5000));
        const int type = quint8(m[0]);
        QCOMPARE(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(m.constData() + 1)), 77u);
        // Type 4 ends the list. It is a 13-byte message whose value at offset 5 equals the number
        // of entries received and whose value at offset 9 is zero.
        if (type == 4) {
            QCOMPARE(m.size(), 13);
            QCOMPARE(int(qFromBigEndian<qint32>(reinterpret_cast<const uchar *>(m.constData() + 5))),
                     packages.size());
            QCOMPARE(qFromBigEndian<qint32>(reinterpret_cast<const uchar *>(m.constData() + 9)), 0);
            break;
        }
        QCOMPARE(type, 3);
        // Every other reply must be type 3, with fields separated by '|' from offset 9. Field 0 is
        // the base64 package name, and field 1 must decode to something non-empty.
        const QList<QByteArray> fields = m.mid(9).split('|');
        QVERIFY(fields.size() >= 9);
        packages << QString::fromUtf8(QByteArray::fromBase64(fields[0]));
        QVERIFY(!QByteArray::fromBase64(fields[1]).isEmpty());
    }
    QVERIFY(packages.contains("com.example.notes"));
    QVERIFY(packages.contains("com.android.settings"));
    c.sendControl(MirrorTestClient::requestAppIcon(78, "com.example.notes"));
    QByteArray icon;
    QVERIFY(c.readDeviceMessage(&icon));
    QCOMPARE(int(quint8(icon[0])), 5);
    // The icon reply is read as: type 5, the id at 1, the name length at 5, the name from 9, four
    // more bytes, then PNG data from 13 + nameLen.
    const int nameLen = int(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(icon.constData() + 5)));
    QCOMPARE(icon.mid(9, nameLen), QByteArray("com.example.notes"));
    QVERIFY(icon.mid(13 + nameLen).startsWith("\x89PNG"));
    c.sendControl(MirrorTestClient::requestAppIcon(79, "no.such.app"));
    QVERIFY(c.readDeviceMessage(&icon));
    // no.such.app is 11 bytes, so a 13 + 11 byte reply has nothing after the name and the
    // following four bytes, meaning no image data.
    QCOMPARE(icon.size(), 13 + 11);  // empty image
}

void TestPhonesimMirror::clipboardChangeIsSent()
{
    MirrorTestClient c(*m_sim, MirrorTestClient::Params());
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    QVERIFY(c.decodeFrames(1));
    // Setting the phone's clipboard must send a type 0 message with the text from offset 5, and
    // dumpsys clipboard must show the same text.
    QVERIFY(m_sim->setClipboard(0, QString::fromUtf8("from phone ✓")));
    QByteArray m;
    QVERIFY(c.readDeviceMessage(&m));
    QCOMPARE(int(m[0]), 0);
    QCOMPARE(QString::fromUtf8(m.mid(5)), QString::fromUtf8("from phone ✓"));
    QVERIFY(m_sim->adbShell(0, "dumpsys clipboard").outText().contains(QString::fromUtf8("mClipData: from phone ✓")));
    // A clipboard set by the host with a sequence is acknowledged.
    c.sendControl(MirrorTestClient::setClipboard("host", false, 9));
    QVERIFY(c.readDeviceMessage(&m));
    // The acknowledgement is type 1 followed by the sequence 9 as an 8-byte big-endian number.
    QCOMPARE(m, QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00\x09", 9));
}

void TestPhonesimMirror::rawAudio()
{
    MirrorTestClient::Params p;
    p.audio = true;
    // Audio uses the forward tunnel. The codec id is read first, before any audio packet.
    p.forward = true;
    MirrorTestClient c(*m_sim, p);
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    quint32 codec = 0;
    QVERIFY(c.readAudioCodec(&codec));
    QCOMPARE(codec, 0x00726177u);
    quint64 pts1 = 0, pts2 = 0;
    QByteArray pcm;
    QVERIFY(c.readAudioPacket(&pts1, &pcm));
    // 48000 × 0.02 = 960 frames of 2 channels × 2 bytes each, which gives 3840 bytes.
    QCOMPARE(pcm.size(), 960 * 4);  // 20 ms, 48 kHz, stereo, 16-bit
    QVERIFY(c.readAudioPacket(&pts2, &pcm));
    // Timestamps must rise from one packet to the next, and video must still decode alongside
    // audio.
    QVERIFY(pts2 > pts1);
    QVERIFY(c.decodeFrames(1));
}

void TestPhonesimMirror::refusesBadStart_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("push");
    QTest::addColumn<QString>("remotePath");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("stderrText");
    // Each row starts phone 1 with one defect; the other rows pass version 4.1 together with a
    // pushed jar.
    QTest::newRow("wrong version") << "9.9" << true << "/data/local/tmp/scrcpy-server.jar" << QStringList()
                                   << "does not match the client (9.9)";
    // With push false, nothing exists at the remote path, so the launch cannot find the server
    // class.
    QTest::newRow("missing jar") << "4.1" << false << "/data/local/tmp/none.jar" << QStringList()
                                 << "ClassNotFoundException";
    QTest::newRow("unknown option") << "4.1" << true << "/data/local/tmp/scrcpy-server.jar"
                                    << QStringList{"frobnicate=1"} << "Unknown server option: frobnicate";
    QTest::newRow("bad boolean") << "4.1" << true << "/data/local/tmp/scrcpy-server.jar"
                                 << QStringList{"stay_awake=maybe"} << "Invalid boolean";
    QTest::newRow("no such display") << "4.1" << true << "/data/local/tmp/scrcpy-server.jar"
                                     << QStringList{"display_id=3"} << "Display 3 not found";
}

void TestPhonesimMirror::refusesBadStart()
{
    QFETCH(QString, version);
    QFETCH(bool, push);
    QFETCH(QString, remotePath);
    QFETCH(QStringList, extra);
    QFETCH(QString, stderrText);
    MirrorTestClient::Params p;
    p.phone = 1;
    p.version = version;
    p.push = push;
    p.remotePath = remotePath;
    p.extraArgs = extra;
    MirrorTestClient c(*m_sim, p);
    QVERIFY(!c.start(5000));
    int code = 0;
    QVERIFY(c.waitForServerExit(5000, &code));
    QCOMPARE(code, 1);
    // The reason may reach the client's error or only the server's stderr, so either place is
    // accepted.
    QVERIFY2(c.errorString().contains(stderrText) || c.serverStderr().contains(stderrText.toUtf8()),
             qPrintable(c.errorString()));
}

void TestPhonesimMirror::reverseRuleIsNeededToDial()
{
    // Start the server in reverse mode without registering the tunnel: the phone
    // must refuse to dial (an unregistered dial would abort Debian's adb server).
    const auto push = m_sim->adb({"-s", m_sim->serial(0), "shell", "echo x > /data/local/tmp/scrcpy-server.jar"});
    QCOMPARE(push.exitCode, 0);
    const auto r = m_sim->adb({"-s", m_sim->serial(0), "shell", "CLASSPATH=/data/local/tmp/scrcpy-server.jar",
                               "app_process", "/", "com.genymobile.scrcpy.Server", "4.1", "scid=00000777",
                               "audio=false"}, 10000);
    // The launch must end with exit 1 and a refused connection, and the adb server must still be
    // running afterwards.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.errText().contains("Connection refused"), qPrintable(r.errText()));
    QVERIFY2(m_sim->adbServerRunning(), qPrintable(m_sim->adbServerLog().right(3000)));
}

void TestPhonesimMirror::replayModeSharesPackets()
{
    PhoneSimFixture::Options o;
    o.phones = 2;
    o.size = QSize(720, 1280);
    // In replay auto mode both phones play the same encoded stream, so their first key frames must
    // be byte-identical.
    o.replay = "auto";
    o.fps = 15;
    PhoneSimFixture sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QList<QByteArray> keyFrames;
    for (int phone = 0; phone < 2; ++phone) {
        MirrorTestClient::Params p;
        p.phone = phone;
        MirrorTestClient c(sim, p);
        QVERIFY2(c.start(), qPrintable(c.errorString()));
        QCOMPARE(c.videoSize(), QSize(720, 1280));
        QVERIFY(c.decodeFrames(5));
        // The key frame is collected per phone; each client is destroyed at the end of its loop
        // iteration.
        keyFrames << c.firstKeyFrame();
        QCOMPARE(c.lastFrameSize(), QSize(720, 1280));
    }
    QCOMPARE(keyFrames[0], keyFrames[1]);
    // Each packet's write is logged with the timestamp it carries.
    QJsonObject e;
    QVERIFY(sim.waitForEvent(1, "video_packet", nullptr, 1000, &e));
    QVERIFY(e["pts"].toDouble() > 0);
    // pts must be positive and within 5000 of the event's t value.
    QVERIFY(qAbs(e["pts"].toDouble() - e["t"].toDouble()) < 5000);
}

void TestPhonesimMirror::replayFromRecordedFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("loop.psr");
    QProcess rec;
    // phonesim records one second at 10 fps and 320x640 into the file, and must exit 0 within 30
    // s.
    rec.start(PhoneSimFixture::phonesimProgram(),
              {"--record", file, "--size", "320x640", "--fps", "10", "--record-seconds", "1"});
    QVERIFY(rec.waitForFinished(30000));
    QCOMPARE(rec.exitCode(), 0);
    PhoneSimFixture::Options o;
    o.replay = file;
    o.size = QSize(1080, 2340);  // the file's size wins
    PhoneSimFixture sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    MirrorTestClient::Params p;
    // maxSize 1920 is above the file's long side of 640, so no scaling applies.
    p.maxSize = 1920;
    MirrorTestClient c(sim, p);
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    QCOMPARE(c.videoSize(), QSize(320, 640));
    // At 10 fps for 1 s the file holds about 10 frames, so decoding 15 requires the replay to wrap
    // around.
    QVERIFY(c.decodeFrames(15));  // more than one loop
    QCOMPARE(c.lastFrameSize(), QSize(320, 640));
}

// The benchmark pauses every phone at once; on "go" each stream must go on at
// its own frame phase, not restart in step with the others.
void TestPhonesimMirror::heldVideoResumesOnItsPhase()
{
    PhoneSimFixture::Options o;
    o.size = QSize(720, 1280);
    o.replay = "auto";
    o.fps = 15;
    PhoneSimFixture sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    MirrorTestClient::Params p;
    MirrorTestClient c(sim, p);
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    QVERIFY(c.decodeFrames(3));

    // Holding stops new video_packet events: the count must not change over 500 ms.
    QVERIFY(sim.sendCommand("video 0 hold"));
    const QList<QJsonObject> before = sim.events(0, "video_packet");
    QVERIFY(!before.isEmpty());
    QTest::qWait(500);
    QCOMPARE(sim.events(0, "video_packet").size(), before.size());

    // pause is not a recognised verb and must be refused.
    QVERIFY(!sim.sendCommand("video 0 pause"));
    QVERIFY(sim.sendCommand("video 0 go"));
    QJsonObject next;
    // pts is in microseconds here, which is why the /1000.0 below turns the difference into
    // milliseconds.
    const double lastPts = before.last()["pts"].toDouble();
    QVERIFY(sim.waitForEvent(0, "video_packet", [&](const QJsonObject &e) { return e["pts"].toDouble() > lastPts; },
                             2000, &next));
    // The frame clock ticks every 66 ms; a restarted clock would land anywhere.
    const double gapMs = (next["pts"].toDouble() - lastPts) / 1000.0;
    // The gap must span the hold, so it has to exceed 500 ms.
    QVERIFY2(gapMs > 500, qPrintable(QString::number(gapMs)));
    const double off = std::fmod(gapMs, 66.0);
    // The gap must lie within 12 ms of a multiple of 66. A 600 ms gap gives 600 mod 66 = 6 and
    // passes. A 633 ms gap gives 39, which is 27 from the next multiple, so it fails.
    QVERIFY2(qMin(off, 66.0 - off) < 12.0, qPrintable(QString::number(gapMs)));
}

QTEST_GUILESS_MAIN(TestPhonesimMirror)
#include "tst_phonesim_mirror.moc"

// Server without a phone: the server command line for each parameter family,
// the device block, the audio framing, and the start steps against a
// scripted adb (which steps run, in which order, and how failures end).
#include "audioassembler.h"
#include "deviceinforeader.h"
#include "fakeadb.h"
#include "server.h"
#include "session/deviceparams.h"
#include "tcpserver.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using qsc::AudioAssembler;
using qsc::Server;
using Params = qsc::Server::ServerParams;

// Registering both parameter types as metatypes lets them be used as QTest data columns, which
// QFETCH then copies out row by row.
Q_DECLARE_METATYPE(qsc::Server::ServerParams)
Q_DECLARE_METATYPE(qsc::DeviceParams)

class TestServer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test. A slot ending in _data runs first and builds the
    // rows that its namesake fetches. initTestCase runs once, before all of them.
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void fromSession_data();
    void fromSession();
    void socketName();
    void deviceInfo_data();
    void deviceInfo();
    void readInfoOverSocket_data();
    void readInfoOverSocket();
    void unsafeValues_data();
    void unsafeValues();
    void unsafeValueRefusesStart();
    void audioFraming_data();
    void audioFraming();
    void startSteps_data();
    void startSteps();
    void handshakeNeverBlocks_data();
    void handshakeNeverBlocks();

private:
    // One temporary directory serves every test. It holds the fake adb and the adb log files, and
    // it is removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The test run stops here if installFakeAdb returns an empty value, because every start-step
    // test depends on the fake adb being in place.
    QVERIFY(!installFakeAdb(m_dir).isEmpty());
}

// Each expected command line starts with this prefix. It ends with the bit rate of a
// default-constructed ServerParams, so commandLine rows list only what follows it. fromSession
// uses just the first six words, because a session sets its own bit rate.
static const QStringList kHead = {"shell", "CLASSPATH=/data/local/tmp/scrcpy-server.jar", "app_process", "/",
                                  "com.genymobile.scrcpy.Server", "4.1", "video_bit_rate=2000000"};

void TestServer::commandLine_data()
{
    QTest::addColumn<Params>("params");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QStringList>("tail");  // after the bit rate

    // A default Params already yields four arguments after the bit rate: log_level=debug,
    // max_size=720, capture_orientation=0 and audio=false.
    Params p;
    QTest::newRow("defaults") << p << false
                              << QStringList{"log_level=debug", "max_size=720", "capture_orientation=0", "audio=false"};

    // Camera mode drops the display family and the wake arguments.
    Params cam;
    // The camera arguments come right after the bit rate, before log_level. Crop, display id, new
    // display and both wake flags are set here, yet none of them reaches the expected line.
    cam.videoSource = 1;
    cam.cameraFacing = 1;
    cam.crop = "100:200:0:0";
    cam.displayId = 2;
    cam.newDisplay = "1920x1080/420";
    cam.stayAwake = true;
    cam.keepActive = true;
    QTest::newRow("camera front") << cam << false
                                  << QStringList{"video_source=camera", "camera_facing=front", "log_level=debug",
                                                 "max_size=720", "capture_orientation=0", "audio=false"};
    cam.cameraFacing = 0;
    QTest::newRow("camera back") << cam << false
                                 << QStringList{"video_source=camera", "camera_facing=back", "log_level=debug",
                                                "max_size=720", "capture_orientation=0", "audio=false"};
    cam.cameraFacing = 1;
    // Once a camera id is set, camera_id replaces camera_facing, even though the facing is still
    // front.
    cam.cameraId = "2";
    QTest::newRow("camera id replaces facing")
        << cam << false
        << QStringList{"video_source=camera", "camera_id=2", "log_level=debug", "max_size=720",
                       "capture_orientation=0", "audio=false"};
    // In camera mode too, control=false sits between capture_orientation and audio.
    cam.control = false;
    QTest::newRow("camera control off")
        << cam << false
        << QStringList{"video_source=camera", "camera_id=2", "log_level=debug", "max_size=720",
                       "capture_orientation=0", "control=false", "audio=false"};

    // On the display path, crop and display_id follow capture_orientation, in that order.
    Params crop;
    crop.crop = "100:200:0:0";
    crop.displayId = 2;
    QTest::newRow("crop and display id")
        << crop << false
        << QStringList{"log_level=debug", "max_size=720", "capture_orientation=0", "crop=100:200:0:0",
                       "display_id=2", "audio=false"};

    // With newDisplay set, display_id=2 is left out. The four virtual-display flags and the IME
    // policy follow new_display. The plain row below shows that they are absent when left at their
    // defaults.
    Params vd;
    vd.newDisplay = "1920x1080/420";
    vd.displayId = 2;
    vd.flexDisplay = true;
    vd.vdDestroyContent = false;
    vd.vdSystemDecorations = false;
    vd.displayImePolicy = "local";
    QTest::newRow("new display family, no display id")
        << vd << false
        << QStringList{"log_level=debug", "max_size=720", "capture_orientation=0", "new_display=1920x1080/420",
                       "flex_display=true", "vd_destroy_content=false", "vd_system_decorations=false",
                       "display_ime_policy=local", "audio=false"};
    Params vdPlain;
    vdPlain.newDisplay = "1280x720";
    QTest::newRow("new display alone")
        << vdPlain << false
        << QStringList{"log_level=debug", "max_size=720", "capture_orientation=0", "new_display=1280x720",
                       "audio=false"};

    // The lock decides the argument's form. Lock 0 gives capture_orientation=90, lock 1 gives
    // capture_orientation=@90, and lock 2 gives capture_orientation=@, which drops the angle.
    for (int lock : {0, 1, 2}) {
        Params o;
        o.captureOrientationLock = lock;
        o.captureOrientation = 90;
        const QString arg = lock == 1 ? "capture_orientation=@90"
                                      : lock == 2 ? "capture_orientation=@" : "capture_orientation=90";
        QTest::newRow(qPrintable(QString("orientation lock %1").arg(lock)))
            << o << false << QStringList{"log_level=debug", "max_size=720", arg, "audio=false"};
    }

    // The forward flag is a separate argument to serverCommandLine, not a field of Params. It adds
    // tunnel_forward=true just before audio.
    QTest::newRow("forward tunnel")
        << p << true
        << QStringList{"log_level=debug", "max_size=720", "capture_orientation=0", "tunnel_forward=true",
                       "audio=false"};

    // All three flags appear on the default display path, in the order control, stay_awake,
    // keep_active, before audio.
    Params off;
    off.control = false;
    off.stayAwake = true;
    off.keepActive = true;
    QTest::newRow("control off, stay awake, keep active")
        << off << false
        << QStringList{"log_level=debug", "max_size=720", "capture_orientation=0", "control=false",
                       "stay_awake=true", "keep_active=true", "audio=false"};

    // audio=true brings two more words after it: audio_codec=raw and audio_source=output.
    Params audio;
    audio.audio = true;
    QTest::newRow("audio") << audio << false
                           << QStringList{"log_level=debug", "max_size=720", "capture_orientation=0", "audio=true",
                                          "audio_codec=raw", "audio_source=output"};

    // The scid comes last, as eight lowercase hex digits: 26 becomes 0000001a. The largest
    // positive int still takes exactly eight digits.
    Params scid;
    scid.scid = 26;
    QTest::newRow("scid 26") << scid << false
                             << QStringList{"log_level=debug", "max_size=720", "capture_orientation=0",
                                            "audio=false", "scid=0000001a"};
    scid.scid = 0x7fffffff;
    QTest::newRow("largest scid") << scid << false
                                  << QStringList{"log_level=debug", "max_size=720", "capture_orientation=0",
                                                 "audio=false", "scid=7fffffff"};

    // A maxSize of 0 drops max_size, and an empty log level drops log_level. max_fps=30 takes
    // their place before capture_orientation, and the codec options and encoder follow
    // capture_orientation.
    Params opt;
    opt.maxSize = 0;
    opt.maxFps = 30;
    opt.logLevel.clear();
    opt.codecOptions = "profile:int=1,level=2";
    opt.codecName = "OMX.google.h264.encoder";
    QTest::newRow("no size limit, fps, no log level, codec options and encoder")
        << opt << false
        << QStringList{"max_fps=30", "capture_orientation=0", "video_codec_options=profile:int=1,level=2",
                       "video_encoder=OMX.google.h264.encoder", "audio=false"};
}

void TestServer::commandLine()
{
    QFETCH(Params, params);
    QFETCH(bool, forward);
    QFETCH(QStringList, tail);
    // Comparing whole lists checks the order of the arguments as well as their presence.
    QCOMPARE(Server::serverCommandLine(params, forward), kHead + tail);
}

// A session's record starts the server through serverParamsFor: what it
// asks of the phone, and the two fields the session decides itself.
void TestServer::fromSession_data()
{
    // Each row gives a session record, the arguments expected after the version word, and the
    // stayAwake value serverParamsFor must choose.
    QTest::addColumn<qsc::DeviceParams>("session");
    QTest::addColumn<QStringList>("arguments"); // after the version word
    QTest::addColumn<bool>("stayAwake");

    // The same server as a default-constructed ServerParams (kHead's bit rate).
    qsc::DeviceParams plain;
    // A default session yields the same line as a default ServerParams, including the 2000000 bit
    // rate.
    QTest::newRow("defaults") << plain
                              << QStringList{"video_bit_rate=2000000", "log_level=debug", "max_size=720",
                                             "capture_orientation=0", "audio=false"}
                              << false;

    // The serial is checked field to field in fromSession, since it is not part of the server
    // line. Of the fields below, closeScreen and pushFilePath produce no argument.
    qsc::DeviceParams grid;
    grid.serial = "emulator-5554";
    grid.bitRate = 4000000;
    grid.maxFps = 15;
    grid.logLevel = "warn";
    grid.captureOrientationLock = 1;
    grid.captureOrientation = 90;
    grid.audio = true;
    grid.scid = 26;
    grid.closeScreen = true; // the session's own, not the server's
    grid.pushFilePath = "/sdcard/Movies/";
    // max_size=720 appears although grid never sets a size, so the session's default passes
    // through. Lock 1 with 90 gives @90, as in commandLine.
    QTest::newRow("stream fields pass through") << grid << QStringList{"video_bit_rate=4000000",
                                                                       "log_level=warn",
                                                                       "max_size=720",
                                                                       "max_fps=15",
                                                                       "capture_orientation=@90",
                                                                       "audio=true",
                                                                       "audio_codec=raw",
                                                                       "audio_source=output",
                                                                       "scid=0000001a"}
                                                << false;

    // For a display session, the two wake flags pass into the line, and the resulting stayAwake
    // must also be true.
    qsc::DeviceParams awake;
    awake.stayAwake = true;
    awake.keepActive = true;
    awake.crop = "100:200:0:0";
    QTest::newRow("display session keeps the phone awake")
        << awake
        << QStringList{"video_bit_rate=2000000", "log_level=debug", "max_size=720",     "capture_orientation=0",
                       "crop=100:200:0:0",       "stay_awake=true", "keep_active=true", "audio=false"}
        << true;

    // The camera copy keeps crop and both wake flags, yet its line drops all three and its
    // stayAwake comes out false.
    qsc::DeviceParams camera = awake;
    camera.videoSource = 1;
    camera.cameraFacing = 1;
    QTest::newRow("camera session: no wake request")
        << camera
        << QStringList{"video_bit_rate=2000000", "video_source=camera",   "camera_facing=front", "log_level=debug",
                       "max_size=720",           "capture_orientation=0", "audio=false"}
        << false;
}

void TestServer::fromSession()
{
    QFETCH(qsc::DeviceParams, session);
    QFETCH(QStringList, arguments);
    QFETCH(bool, stayAwake);
    const Params server = qsc::serverParamsFor(session);
    QCOMPARE(server.serial, session.serial);
    QCOMPARE(server.stayAwake, stayAwake);
    // Every row, camera included, must come out with control on.
    QVERIFY(server.control); // the session's controller needs the control socket
    // kHead.mid(0, 6) stops before the bit rate, because each row's arguments begin with the
    // session's own video_bit_rate.
    QCOMPARE(Server::serverCommandLine(server, false), kHead.mid(0, 6) + arguments);
}

void TestServer::socketName()
{
    // The socket name is scrcpy_ followed by the scid as eight zero-padded hex digits, so 0 gives
    // eight zeros.
    QCOMPARE(Server::socketName(26), QString("scrcpy_0000001a"));
    QCOMPARE(Server::socketName(0), QString("scrcpy_00000000"));
    QCOMPARE(Server::socketName(0x7fffffff), QString("scrcpy_7fffffff"));
    Params p;
    p.scid = 26;
    // The scid argument uses the same eight digits, and it is the last word of the line.
    QVERIFY(Server::serverCommandLine(p, false).endsWith("scid=0000001a"));
}

// Builds the 80-byte block that parseDeviceInfo reads. It has a 64-byte name field, 8 filler
// bytes, then width at offset 72 and height at offset 76, both as big-endian 32-bit values. The
// block starts zeroed, so a shorter name ends in NUL. qMin cuts longer names to 64 bytes.
static QByteArray deviceBlock(const QByteArray &nameField, quint32 width, quint32 height)
{
    QByteArray block(80, '\0');
    memcpy(block.data(), nameField.constData(), qMin(64, nameField.size()));
    // Filling these bytes with 0x5a rather than zero means a parser that strayed into them would
    // return a wrong size.
    memset(block.data() + 64, 0x5a, 8);  // unused by the console
    qToBigEndian<quint32>(width, block.data() + 72);
    qToBigEndian<quint32>(height, block.data() + 76);
    return block;
}

void TestServer::deviceInfo_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("plain") << deviceBlock("Pixel 7", 1080, 2340) << true << "Pixel 7" << QSize(1080, 2340);
    QTest::newRow("utf-8 name") << deviceBlock("测试手机", 720, 1280) << true << QString::fromUtf8("测试手机")
                                << QSize(720, 1280);
    // With no NUL in the 64-byte field, only the first 63 bytes become the name.
    QTest::newRow("no NUL: 63 bytes used") << deviceBlock(QByteArray(64, 'N'), 1, 2) << true
                                           << QString(63, 'N') << QSize(1, 2);
    // One byte short of 80 fails the parse, and the size is left untouched.
    QTest::newRow("short block") << deviceBlock("x", 1, 1).left(79) << false << QString() << QSize(-1, -1);
}

void TestServer::deviceInfo()
{
    QFETCH(QByteArray, block);
    QFETCH(bool, ok);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QString gotName;
    QSize gotSize(-1, -1);
    // An ignored message that never appears fails the test, so this also checks that a failed
    // parse logs exactly this line.
    if (!ok)
        QTest::ignoreMessage(QtInfoMsg, "Could not retrieve device information");
    QCOMPARE(Server::parseDeviceInfo(block, gotName, gotSize), ok);
    if (ok) {
        QCOMPARE(gotName, name);
        QCOMPARE(gotSize, size);
    }
}

void TestServer::readInfoOverSocket_data()
{
    // Each row gives how much of the block the phone sends, the extra stream bytes behind it,
    // whether the phone then closes, and the message logged on failure.
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("extra");  // stream bytes right behind the block
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<QString>("message");  // empty: success
    QTest::newRow("whole block") << 80 << 0 << false << QString();
    QTest::newRow("block and the stream behind it") << 80 << 37 << false << QString();
    // With 40 bytes and a close, the read ends on the close and logs the parse failure. With the
    // socket left open, it ends at the reader's time limit instead.
    QTest::newRow("cut, then closed") << 40 << 0 << true << "Could not retrieve device information";
    QTest::newRow("cut, stays open") << 40 << 0 << false << "readInfo timeout";
}

void TestServer::readInfoOverSocket()
{
    QFETCH(int, bytes);
    QFETCH(int, extra);
    QFETCH(bool, closeAfter);
    QFETCH(QString, message);
    qsc::TcpServer listener;
    // Port 0 lets the system pick a free port.
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    QTcpSocket phone;
    phone.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    QVERIFY(listener.waitForNewConnection(5000));
    QTcpSocket *socket = listener.nextPendingConnection();
    // The listener must hand out VideoSocket objects, not plain sockets.
    QVERIFY(qobject_cast<qsc::VideoSocket *>(socket));
    QVERIFY(phone.waitForConnected(5000));
    // Block and extra bytes go out in one write, so they can arrive in one read. The reader must
    // then stop at byte 80.
    phone.write(deviceBlock("Sim", 640, 480).left(bytes) + QByteArray(extra, 'v'));
    QVERIFY(phone.waitForBytesWritten(5000));
    if (closeAfter)
        phone.disconnectFromHost();

    if (!message.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, qPrintable(message));
    QElapsedTimer timer;
    timer.start();
    qsc::DeviceInfoReader reader(socket, nullptr);
    QSignalSpy done(&reader, &qsc::DeviceInfoReader::finished);
    reader.start();
    // finished may already have fired inside start(), so the count is checked before waiting.
    QVERIFY(done.count() == 1 || done.wait(5000));
    // The short pause gives a second finished signal time to arrive, so the count check below
    // catches a double report.
    QTest::qWait(50);
    QCOMPARE(done.count(), 1);
    // The arguments of finished are success, name and size, in that order.
    QCOMPARE(done.at(0).at(0).toBool(), message.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(done.at(0).at(1).toString(), QString("Sim"));
        QCOMPARE(done.at(0).at(2).toSize(), QSize(640, 480));
        // What follows the block is the demuxer's.
        QTRY_COMPARE(socket->bytesAvailable(), qint64(extra));
    } else {
        // A failed read reports size (-1, -1).
        QCOMPARE(done.at(0).at(2).toSize(), QSize(-1, -1));
    }
    // The 2500 ms bound covers the time from before the reader was created. A closed socket has to
    // end the read on the close itself.
    if (closeAfter)
        QVERIFY2(timer.elapsed() < 2500, "a closed socket must not wait out the time limit");
}

// Each row sets one field and says whether unsafeShellValue accepts it. Colons, commas, equals
// signs, x and slashes pass. A semicolon, $(, a space and > are each refused.
void TestServer::unsafeValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("safe");
    QTest::newRow("crop") << "crop" << "1080:1920:0:0" << true;
    QTest::newRow("codec options") << "codecOptions" << "profile:int=1,level=2" << true;
    QTest::newRow("new display") << "newDisplay" << "1920x1080/420" << true;
    QTest::newRow("command after ;") << "codecOptions" << "a;reboot" << false;
    QTest::newRow("substitution") << "cameraId" << "$(id)" << false;
    QTest::newRow("space splits") << "serverRemotePath" << "/data/local/tmp/a b.jar" << false;
    QTest::newRow("redirect") << "crop" << "1:2:3:4>/sdcard/x" << false;
}

void TestServer::unsafeValues()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, safe);
    // Only the field named by the row is set; every other field keeps its default.
    Params p;
    if (field == "crop")
        p.crop = value;
    else if (field == "codecOptions")
        p.codecOptions = value;
    else if (field == "newDisplay")
        p.newDisplay = value;
    else if (field == "cameraId")
        p.cameraId = value;
    else if (field == "serverRemotePath")
        p.serverRemotePath = value;
    // An empty result means no checked field held shell syntax.
    QCOMPARE(Server::unsafeShellValue(p).isEmpty(), safe);
}

void TestServer::unsafeValueRefusesStart()
{
    const QString log = m_dir.filePath("refused.log");
    // The fake adb writes each command it runs to this file, so if no command runs, the file never
    // appears.
    qputenv("FAKE_ADB_LOG", log.toLocal8Bit());
    Server server;
    QSignalSpy started(&server, &Server::serverStarted);
    Params p;
    p.serial = "S1";
    p.crop = "1:2:3:4;reboot";
    QTest::ignoreMessage(QtCriticalMsg, "server argument refused, it holds shell syntax: 1:2:3:4;reboot");
    server.start(p);
    // A refused start still emits serverStarted, with false, so the caller learns that the start
    // has ended.
    QTRY_COMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toBool(), false);
    // The pause gives any adb process that was started time to write its log line before the
    // check.
    QTest::qWait(100);
    QVERIFY2(!QFile::exists(log), "no adb command may run");
    // Unsetting the variable keeps later tests from writing to this log.
    qunsetenv("FAKE_ADB_LOG");
}

// Builds one audio packet: pts as a big-endian 64-bit value, length as a big-endian 32-bit value,
// then the payload. The payload is length bytes, or payloadBytes when given, so a header can
// announce more than is sent. For example, audioPacket(3, 0x100000, 10) is 22 bytes.
static QByteArray audioPacket(quint64 pts, quint32 length, int payloadBytes = -1)
{
    QByteArray out(12, '\0');
    qToBigEndian<quint64>(pts, out.data());
    qToBigEndian<quint32>(length, out.data() + 8);
    return out + QByteArray(payloadBytes < 0 ? int(length) : payloadBytes, 'p');
}

void TestServer::audioFraming_data()
{
    // Each row gives the successive reads, the pts of each packet delivered, the last payload
    // size, the bytes still held, and whether a length warning is logged.
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QList<quint64>>("pts");      // delivered packets
    QTest::addColumn<int>("lastLength");          // payload size of the last packet
    QTest::addColumn<int>("buffered");            // bytes left waiting
    QTest::addColumn<bool>("warning");

    // Each stream opens with a 4-byte codec word, "raw" plus a NUL, which the assembler consumes
    // before any packet.
    const QByteArray codec("raw\0", 4);
    // The codec word arrives in two halves, then two whole packets come in one read. Both packets
    // come out, the last with 8 payload bytes, and nothing is left held.
    QTest::newRow("codec word split, two packets in one read")
        << QList<QByteArray>{codec.left(2), codec.mid(2) + audioPacket(1, 4) + audioPacket(2, 8)}
        << QList<quint64>{1, 2} << 8 << 0 << false;
    // A 112-byte packet arrives in pieces of 5, 50 and 57 bytes, and it comes out once, whole.
    const QByteArray split = audioPacket(7, 100);
    QTest::newRow("packet split across reads")
        << QList<QByteArray>{codec + split.left(5), split.mid(5, 50), split.mid(55)} << QList<quint64>{7} << 100 << 0
        << false;
    // A length of exactly 0x100000 is still accepted. The 12-byte header plus 10 payload bytes, 22
    // in all, stay held while the rest is awaited.
    QTest::newRow("exactly 1 MiB is awaited")
        << QList<QByteArray>{codec + audioPacket(3, 0x100000, 10)} << QList<quint64>{} << 0 << 22 << false;
    // 0x100001 is one byte too many. The assembler logs the warning and drops everything it holds.
    // The pts 1 packet, completed earlier in the same read, is still delivered.
    QTest::newRow("1 MiB + 1 empties the buffer")
        << QList<QByteArray>{codec + audioPacket(1, 2) + audioPacket(3, 0x100001, 10)} << QList<quint64>{1} << 2 << 0
        << true;
}

void TestServer::audioFraming()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QList<quint64>, pts);
    QFETCH(int, lastLength);
    QFETCH(int, buffered);
    QFETCH(bool, warning);
    if (warning)
        QTest::ignoreMessage(QtWarningMsg, "invalid audio packet length 1048577");
    AudioAssembler assembler;
    QList<quint64> got;
    int lastSize = 0;
    for (const QByteArray &read : reads) {
        // feed returns only the packets that this read completes.
        for (const auto &packet : assembler.feed(read)) {
            got << packet.pts;
            lastSize = packet.payload.size();
        }
    }
    QCOMPARE(got, pts);
    if (!pts.isEmpty())
        QCOMPARE(lastSize, lastLength);
    QCOMPARE(assembler.bufferedBytes(), buffered);

    // A new socket starts with its codec word again.
    assembler.reset();
    // In the 1 MiB row, 22 bytes were still held here. One packet coming out shows that reset
    // dropped them and expects a new codec word.
    QVERIFY(assembler.feed(QByteArray("raw\0", 4) + audioPacket(9, 1)).size() == 1);
}

void TestServer::startSteps_data()
{
    // fail and hang are space-separated step words read by the fake adb. The word shell:chmod
    // names the chmod step.
    QTest::addColumn<bool>("useReverse");
    QTest::addColumn<QByteArray>("fail");          // steps the fake adb refuses
    QTest::addColumn<QByteArray>("hang");          // steps that never finish
    QTest::addColumn<QStringList>("expectedSteps");  // adb commands, serial stripped
    QTest::addColumn<QStringList>("messages");     // logged on the way, in order

    // Steps are written without the serial. %1 is replaced by the chosen port in startSteps.
    const QString push = "push /srv/server /data/local/tmp/scrcpy-server.jar";
    const QString chmod = "shell chmod 644 /data/local/tmp/scrcpy-server.jar";
    const QString reverse = "reverse localabstract:scrcpy_0000001a tcp:%1";
    const QString forward = "forward tcp:%1 localabstract:scrcpy_0000001a";
    // A refused push ends the start at once; chmod and the tunnel never run.
    QTest::newRow("push refused") << true << QByteArray("push") << QByteArray() << QStringList{push}
                                  << QStringList{"adb push failed"};
    // When reverse is refused, forward is tried next. With both refused, the start fails after
    // four commands.
    QTest::newRow("forward refused after reverse refused")
        << true << QByteArray("reverse forward") << QByteArray() << QStringList{push, chmod, reverse, forward}
        << QStringList{"adb reverse failed", "adb forward failed"};
    // A failed chmod only logs a warning and the start goes on. Here the forward is then refused.
    QTest::newRow("forward only, refused")
        << false << QByteArray("forward shell:chmod") << QByteArray() << QStringList{push, chmod, forward}
        << QStringList{"adb chmod server failed (continuing)", "adb forward failed"};
    // Nothing listens on the port: every connect fails at once, the series
    // ends, the whole start runs once more, then fails.
    QTest::newRow("forward connect fails: one restart")
        << false << QByteArray() << QByteArray() << QStringList{push, chmod, forward, "<server>", push, chmod, forward, "<server>"}
        << QStringList{"video socket connect to server failed", "restart server auto",
                       "video socket connect to server failed"};
    // A hung step is stopped at its time limit and counts as failed.
    const QString stopped = "start step %1 did not finish within 300 ms; stopping it";
    // The 300 ms in these messages matches setStepTimeout(300) in startSteps. A hung push is
    // stopped and reported as a failed push.
    QTest::newRow("push hangs") << true << QByteArray() << QByteArray("push") << QStringList{push}
                                << QStringList{stopped.arg("push"), "adb push failed"};
    // A hung chmod, once stopped, is treated like a refused one: a warning, then the forward.
    QTest::newRow("chmod hangs: the start goes on")
        << false << QByteArray("forward") << QByteArray("shell:chmod") << QStringList{push, chmod, forward}
        << QStringList{stopped.arg("chmod"), "adb chmod server failed (continuing)", "adb forward failed"};
    // Each hung step gets its own time limit, so reverse and forward each log a stop notice and a
    // failure.
    QTest::newRow("reverse hangs: forward instead")
        << true << QByteArray() << QByteArray("reverse forward") << QStringList{push, chmod, reverse, forward}
        << QStringList{stopped.arg("reverse"), "adb reverse failed", stopped.arg("forward"), "adb forward failed"};
}

void TestServer::startSteps()
{
    QFETCH(bool, useReverse);
    QFETCH(QByteArray, fail);
    QFETCH(QByteArray, hang);
    QFETCH(QStringList, expectedSteps);
    QFETCH(QStringList, messages);

    // Each row gets its own log, named by its data tag with spaces replaced. An old file is
    // removed first so lines from a previous run do not mix in.
    const QString log = m_dir.filePath(QString("steps-%1.log").arg(QTest::currentDataTag()).replace(' ', '_'));
    QFile::remove(log);
    qputenv("FAKE_ADB_LOG", log.toLocal8Bit());
    qputenv("FAKE_ADB_FAIL", fail);
    qputenv("FAKE_ADB_HANG", hang);
    qputenv("FAKE_ADB_MODE", "");

    // Listening on port 0 and closing again yields a port that nothing listens on. In the forward
    // rows every connect to it then fails at once.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    // Messages beginning with "adb " are expected as critical, except the chmod one. That one, the
    // stop notices, the connect failures and the restart notice are expected as warnings.
    for (const QString &m : messages)
        QTest::ignoreMessage(m.startsWith("adb ") && m != "adb chmod server failed (continuing)" ? QtCriticalMsg
                                                                                               : QtWarningMsg,
                             qPrintable(m));
    Server server;
    QSignalSpy started(&server, &Server::serverStarted);
    QSignalSpy stopped(&server, &Server::serverStoped);
    Params p;
    p.serial = "S1";
    p.serverLocalPath = "/srv/server";
    p.localPort = port;
    p.scid = 26;
    p.useReverse = useReverse;
    server.setStepTimeout(300);
    server.start(p);
    // The long wait leaves room for the restart row, which runs the whole start twice.
    QVERIFY(started.wait(20000));
    // The extra wait catches a second serverStarted, or a stop, that might arrive late.
    QTest::qWait(200);
    QCOMPARE(started.count(), 1);
    // A failed start reports false, an empty name and size (-1, -1).
    QCOMPARE(started.at(0).at(0).toBool(), false);
    QCOMPARE(started.at(0).at(1).toString(), QString());
    QCOMPARE(started.at(0).at(2).toSize(), QSize(-1, -1));
    // A start that never succeeded must not emit serverStoped.
    QCOMPARE(stopped.count(), 0);
    // After the failure, the server's step is back to StepNone.
    QCOMPARE(server.step(), Server::StepNone);

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList steps;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
        // Every logged command must carry the serial, as "-s S1 "; those six characters are then
        // cut off.
        QVERIFY(line.startsWith("-s S1 "));
        const QString command = line.mid(6);
        if (command.contains("--remove"))
            continue;  // tunnel removals run on their own runners, unordered
        // The server launch is shortened to <server>, since its arguments are covered by
        // commandLine.
        steps << (command.startsWith("shell CLASSPATH=") ? QString("<server>") : command);
    }
    QStringList want;
    for (const QString &s : expectedSteps)
        want << (s.contains("%1") ? s.arg(port) : s);
    QCOMPARE(steps, want);
    qunsetenv("FAKE_ADB_LOG");
    qunsetenv("FAKE_ADB_FAIL");
    qunsetenv("FAKE_ADB_HANG");
}

namespace {
// Ticks every 10 ms and remembers the longest time between two ticks: the
// longest stretch in which the event loop did not run.
class LoopGapMeter
{
public:
    // The clock starts before the timer. Each 10 ms tick then stores the time since the previous
    // tick, keeping the largest value seen.
    LoopGapMeter()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_clock.restart());
        });
        m_timer.start(10);
    }
    // Time since the last tick counts too, so a stall still going on when this is read is
    // included. For example, a loop stuck for 600 ms right before the read reports about 600.
    qint64 longestGapMs() const { return qMax(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};
} // namespace

// With dozens of phones starting, a phone that is slow to answer must not
// stall the console's event loop (every picture and every touch of the other
// phones): the handshake waits on signals and timers, never in a blocking call.
void TestServer::handshakeNeverBlocks_data()
{
    // Each row gives the tunnel direction, the bytes sent on each attempt's video connection,
    // whether accepted connections close at once, whether a failed start is expected within the
    // watch, and the message logged.
    QTest::addColumn<bool>("useReverse");
    QTest::addColumn<QByteArray>("phoneSends");  // on each attempt's first connection
    QTest::addColumn<bool>("closeAtOnce");       // adb's port closes each connection it accepted
    QTest::addColumn<bool>("failureExpected");   // within the watch
    QTest::addColumn<QString>("message");
    // In reverse mode the phone connects but sends no block. The reader's time limit logs its
    // message and the start fails within the watch.
    QTest::newRow("reverse: connection made, no device block")
        << true << QByteArray() << false << true << "readInfo timeout";
    // With connections accepted but no dummy byte, no serverStarted arrives within the watch.
    QTest::newRow("forward: connections accepted, no dummy byte")
        << false << QByteArray() << false << false << QString();
    // The time-limit message is logged, yet no serverStarted arrives within the watch.
    QTest::newRow("forward: dummy byte, no device block")
        << false << QByteArray(1, '\0') << false << false << "readInfo timeout";
    // The phone's server is not up yet: adb accepts, then closes. That is a
    // reason to try again, not to give up the series (31 tries take longer
    // than the watch).
    QTest::newRow("forward: adb closes at once, server not up yet")
        << false << QByteArray() << true << false << QString();
}

void TestServer::handshakeNeverBlocks()
{
    QFETCH(bool, useReverse);
    QFETCH(QByteArray, phoneSends);
    QFETCH(bool, closeAtOnce);
    QFETCH(bool, failureExpected);
    QFETCH(QString, message);

    // The log only keeps the fake adb's output away from the other tests' files; its content is
    // not read here.
    qputenv("FAKE_ADB_LOG", m_dir.filePath("blocks.log").toLocal8Bit());
    qputenv("FAKE_ADB_MODE", "");
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    // The far end of the tunnel: in forward mode adb's local port, which
    // accepts at once; in reverse mode the phone dialling the console.
    QTcpServer adbPort;
    QList<QTcpSocket *> far;
    int accepted = 0;
    if (!useReverse) {
        // In forward mode the test itself listens on the port the fake adb would forward.
        QVERIFY(adbPort.listen(QHostAddress::LocalHost, port));
        // Drains every pending connection. Those counted 0, 2, 4 and so on get phoneSends, and all
        // of them are kept in far so they can be deleted after the server is gone.
        connect(&adbPort, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = adbPort.nextPendingConnection()) {
                // Video is the first of each attempt's two connections.
                if (accepted++ % 2 == 0)
                    s->write(phoneSends);
                // Closing right after accepting plays adb's port with the phone's server not yet
                // up.
                if (closeAtOnce)
                    s->close();
                far << s;
            }
        });
    }
    QTcpSocket phone;
    QTimer dial;
    // In reverse mode the phone redials every 50 ms whenever its socket is unconnected, so a
    // dropped connection is dialled again.
    connect(&dial, &QTimer::timeout, this, [&] {
        if (phone.state() == QAbstractSocket::UnconnectedState)
            phone.connectToHost(QHostAddress::LocalHost, port);
    });

    if (!message.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, qPrintable(message));
    // The meter starts before the server, so the start, the whole watch and the server's
    // destruction are all measured.
    LoopGapMeter meter;
    {
        // The server lives only in this block and is destroyed at its closing brace, while the
        // meter is still running.
        Server server;
        QSignalSpy started(&server, &Server::serverStarted);
        Params p;
        p.serial = "S1";
        p.serverLocalPath = "/srv/server";
        p.localPort = port;
        p.scid = 26;
        p.useReverse = useReverse;
        server.start(p);
        if (useReverse)
            QTRY_COMPARE_WITH_TIMEOUT(int(server.step()), int(Server::StepRunning), 10000);
        if (useReverse)
            dial.start(50);
        // The 4.5-second watch during which the event loop must keep ticking.
        QTest::qWait(4500);
        QCOMPARE(started.count(), failureExpected ? 1 : 0);
        if (failureExpected)
            QCOMPARE(started.at(0).at(0).toBool(), false);
        if (!useReverse)
            QVERIFY2(accepted >= 4, qPrintable(QString("%1 connections").arg(accepted)));
    }
    // No gap between ticks may reach 700 ms across the start, the watch and the teardown.
    QVERIFY2(meter.longestGapMs() < 700,
             qPrintable(QString("the event loop stood still for %1 ms").arg(meter.longestGapMs())));
    qDeleteAll(far);
    qunsetenv("FAKE_ADB_LOG");
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"

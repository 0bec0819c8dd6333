#pragma once
// MirrorTestClient: a test-only mirroring client for phonesim's server. It pushes
// a server file, opens the tunnel (reverse or forward), launches the server
// through `adb shell`, does the handshake, reads and decodes the video with
// libavcodec, reads audio packets, writes control messages and reads device
// messages. Written from the wire format, independent of the console's code.
//
//     MirrorTestClient::Params p;
//     p.phone = 0;
//     p.maxSize = 720;
//     MirrorTestClient c(sim, p);                 // sim: a started PhoneSimFixture
//     QVERIFY2(c.start(), qPrintable(c.errorString()));
//     QVERIFY(c.decodeFrames(3, 5000));           // c.lastFrameSize() == c.videoSize()
//     c.sendControl(MirrorTestClient::touch(0, 1, 100, 200, c.videoSize()));

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTcpSocket;

namespace testsupport {

class PhoneSimFixture;

class MirrorTestClient {
public:
    struct Params {
        int phone = 0;
        bool forward = false;          // forward tunnel instead of reverse
        bool audio = false;
        bool control = true;
        int maxSize = 0;
        int maxFps = 0;
        int bitRate = 2000000;
        quint32 scid = 0x1234;
        QString version = QStringLiteral("4.1");
        QStringList extraArgs;         // more key=value arguments
        bool push = true;              // push a stand-in server file first
        QString remotePath = QStringLiteral("/data/local/tmp/scrcpy-server.jar");
        bool removeReverseAfterConnect = true;
    };

    struct Packet {
        bool session = false;          // bit 63: a size announcement
        bool config = false;           // bit 62
        bool key = false;              // bit 61
        quint64 pts = 0;               // microseconds (low 61 bits)
        QSize sessionSize;
        QByteArray data;
    };

    MirrorTestClient(PhoneSimFixture &sim, const Params &params);
    ~MirrorTestClient();  // kills the server's adb process, removes tunnels

    // Runs everything up to a completed handshake; false with errorString().
    bool start(int timeoutMs = 15000);
    QString errorString() const;
    QString socketName() const;    // "scrcpy_%08x"
    QString deviceName() const;
    QSize videoSize() const;       // from the handshake, or the last session packet
    QStringList serverArguments() const;  // what `adb shell` was given

    // Video. Every packet read is also decoded.
    bool readPacket(Packet *packet, int timeoutMs = 5000);
    // Without decoding (for streams that are broken on purpose).
    bool readRawPacket(Packet *packet, int timeoutMs = 5000);
    // Reads and decodes until `frames` pictures came out of the decoder.
    bool decodeFrames(int frames, int timeoutMs = 10000);
    int framesDecoded() const;
    int decodeErrors() const;
    QByteArray firstKeyFrame() const;
    QSize lastFrameSize() const;
    QByteArray readVideoBytes(int maxBytes, int timeoutMs);  // raw, for fault tests

    // Audio: the 4-byte codec id, then packets
    bool readAudioCodec(quint32 *codec, int timeoutMs = 5000);
    bool readAudioPacket(quint64 *pts, QByteArray *pcm, int timeoutMs = 5000);

    // Control and device messages
    void sendControl(const QByteArray &msg);
    // One whole device message (type byte first), framed by its own lengths.
    bool readDeviceMessage(QByteArray *msg, int timeoutMs = 5000);

    // Sockets and server process
    QTcpSocket *videoSocket() const;
    QTcpSocket *controlSocket() const;
    QTcpSocket *audioSocket() const;
    bool waitForServerExit(int timeoutMs, int *exitCode = nullptr);
    QByteArray serverStdout() const;
    QByteArray serverStderr() const;
    // True when the video socket reads end-of-stream within the time.
    bool waitForVideoClosed(int timeoutMs);

    // Control message builders (big-endian, type byte first)
    static QByteArray keycode(int action, int keycode, int repeat = 0, int metaState = 0);
    static QByteArray text(const QString &text);
    static QByteArray touch(int action, quint64 pointerId, int x, int y, const QSize &picture,
                            double pressure = 1.0, quint32 actionButton = 1, quint32 buttons = 1);
    static QByteArray scroll(int x, int y, const QSize &picture, qint16 hRaw, qint16 vRaw, quint32 buttons = 0);
    static QByteArray setClipboard(const QString &text, bool paste, quint64 sequence = 0);
    static QByteArray displayPower(bool on);
    static QByteArray startApp(const QString &name);
    static QByteArray requestAppList(quint32 requestId);
    static QByteArray requestAppIcon(quint32 requestId, const QString &package);

private:
    bool decode(const Packet &packet);
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace testsupport

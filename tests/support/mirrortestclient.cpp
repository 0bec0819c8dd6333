/*
 * Drives a mirroring server on a simulated phone the way a real client would, speaking its wire
 * protocol over adb. start pushes the server file, maps the phone's abstract socket with adb
 * reverse (this side listens) or adb forward (this side connects once the phone reports the server
 * started), launches the server under adb shell, opens the video, audio and control sockets in
 * that order and reads the 80-byte device block. The later readers need a successful start first;
 * they parse video packet headers and feed H.264 to libavcodec, read audio packets, and split
 * device messages out of the control stream. The static builders encode control messages, and the
 * destructor undoes the sockets, the server and any adb mapping still set.
 */
#include "mirrortestclient.h"

#include "phonesimfixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace testsupport {

namespace {

// Fixed-width big-endian encoders for the control message builders; be32(1) gives the bytes 00 00
// 00 01.
QByteArray be16(quint16 v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToBigEndian(v, reinterpret_cast<uchar *>(b.data()));
    return b;
}
QByteArray be32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToBigEndian(v, reinterpret_cast<uchar *>(b.data()));
    return b;
}
QByteArray be64(quint64 v)
{
    QByteArray b(8, Qt::Uninitialized);
    qToBigEndian(v, reinterpret_cast<uchar *>(b.data()));
    return b;
}
// Reads a big-endian 32-bit value at byte offset off; the caller makes sure off + 4 bytes are
// present.
quint32 rd32(const QByteArray &b, int off)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(b.constData() + off));
}

// Clamps the time left to 1..1000 ms, so each wait polls at most a second; a deadline that never
// expires reports -1 and becomes 1 ms.
int remaining(const QDeadlineTimer &dl)
{
    return int(qBound<qint64>(1, dl.remainingTime(), 1000));
}

// Exactly n bytes, or false at the deadline or end of stream.
bool readExact(QTcpSocket *s, int n, QByteArray *out, const QDeadlineTimer &dl)
{
    if (!s)
        return false;
    // waitForReadyRead also returns false on a plain timeout, so the loop gives up early only when
    // the socket is no longer connected and still short of n bytes; otherwise it keeps waiting
    // until the deadline.
    while (s->bytesAvailable() < n) {
        if (dl.hasExpired())
            return false;
        if (!s->waitForReadyRead(remaining(dl)) && s->state() != QAbstractSocket::ConnectedState &&
            s->bytesAvailable() < n)
            return false;
    }
    *out = s->read(n);
    return true;
}

}  // namespace

// deviceBuf keeps control-socket bytes between readDeviceMessage calls; pendingConfig holds
// configuration payloads until the next frame packet; firstKey is the payload of the first key
// frame seen.
struct MirrorTestClient::Private {
    PhoneSimFixture &sim;
    Params p;
    QString error;
    QString name;
    QSize size;
    QStringList serverArgs;
    QProcess *server = nullptr;
    QTcpServer listener;
    QTcpSocket *video = nullptr;
    QTcpSocket *audio = nullptr;
    QTcpSocket *control = nullptr;
    int localPort = 0;
    bool reverseSet = false;
    bool forwardSet = false;
    QByteArray deviceBuf;
    // decoder
    AVCodecContext *dec = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *pkt = nullptr;
    QByteArray pendingConfig;
    QByteArray firstKey;
    int decodeErrors = 0;
    int frames = 0;
    QSize frameSize;

    Private(PhoneSimFixture &s, const Params &params) : sim(s), p(params) {}
    QString serial() const { return sim.serial(p.phone); }
    // The scid as 8 zero-padded lowercase hex digits, so scid 0x1a gives "scrcpy_0000001a"; the
    // same text goes into the scid= server argument.
    QString socket() const { return QString("scrcpy_%1").arg(p.scid, 8, 16, QChar('0')); }
};

MirrorTestClient::MirrorTestClient(PhoneSimFixture &sim, const Params &params) : d(new Private(sim, params)) {}

// Closes the sockets, then kills the server and waits up to 3 s, then removes only the adb
// mappings still marked as set, and last frees the decoder objects.
MirrorTestClient::~MirrorTestClient()
{
    for (QTcpSocket *s : {d->video, d->audio, d->control}) {
        if (s) {
            s->abort();
            delete s;
        }
    }
    if (d->server) {
        d->server->kill();
        d->server->waitForFinished(3000);
        delete d->server;
    }
    if (d->reverseSet)
        d->sim.adb({"-s", d->serial(), "reverse", "--remove", "localabstract:" + d->socket()}, 5000);
    if (d->forwardSet)
        d->sim.adb({"-s", d->serial(), "forward", "--remove", QString("tcp:%1").arg(d->localPort)}, 5000);
    avcodec_free_context(&d->dec);
    av_frame_free(&d->frame);
    av_packet_free(&d->pkt);
}

QString MirrorTestClient::errorString() const { return d->error; }
QString MirrorTestClient::socketName() const { return d->socket(); }
QString MirrorTestClient::deviceName() const { return d->name; }
QSize MirrorTestClient::videoSize() const { return d->size; }
QStringList MirrorTestClient::serverArguments() const { return d->serverArgs; }
int MirrorTestClient::framesDecoded() const { return d->frames; }
QSize MirrorTestClient::lastFrameSize() const { return d->frameSize; }
QTcpSocket *MirrorTestClient::videoSocket() const { return d->video; }
QTcpSocket *MirrorTestClient::controlSocket() const { return d->control; }
QTcpSocket *MirrorTestClient::audioSocket() const { return d->audio; }

bool MirrorTestClient::start(int timeoutMs)
{
    // One deadline covers every wait in start, from the connections to the device block.
    const QDeadlineTimer dl(timeoutMs);
    auto fail = [this](const QString &m) {
        d->error = m;
        return false;
    };
    const QString serial = d->serial();
    // The local file is created with one text line only when missing, so adb push always has a
    // source; a file already there is pushed unchanged.
    if (d->p.push) {
        const QString local = d->sim.workDir() + "/scrcpy-server";
        QFile f(local);
        if (!f.exists()) {
            if (!f.open(QIODevice::WriteOnly))
                return fail("cannot write " + local);
            f.write("phonesim stand-in for the mirroring server\n");
            f.close();
        }
        const AdbResult r = d->sim.adb({"-s", serial, "push", local, d->p.remotePath}, 15000);
        if (!r.ok())
            return fail("push failed: " + r.errText() + r.outText());
    }
    d->localPort = PhoneSimFixture::freeTcpPort();
    // Reverse mode: the listener must be up before adb reverse points the phone's socket at it,
    // since the server connects as soon as it runs; reverseSet tells the destructor to remove the
    // mapping.
    if (!d->p.forward) {
        if (!d->listener.listen(QHostAddress::LocalHost, quint16(d->localPort)))
            return fail("cannot listen: " + d->listener.errorString());
        const AdbResult r = d->sim.adb(
            {"-s", serial, "reverse", "localabstract:" + d->socket(), QString("tcp:%1").arg(d->localPort)}, 10000);
        if (!r.ok())
            return fail("adb reverse failed: " + r.errText());
        d->reverseSet = true;
    } else {
        const AdbResult r = d->sim.adb(
            {"-s", serial, "forward", QString("tcp:%1").arg(d->localPort), "localabstract:" + d->socket()}, 10000);
        if (!r.ok())
            return fail("adb forward failed: " + r.errText());
        d->forwardSet = true;
    }
    // Optional settings are appended only when positive or asked for; extraArgs go after them and
    // scid last, and serverArgs keeps the full list for tests to read.
    QStringList args{"CLASSPATH=" + d->p.remotePath, "app_process", "/", "com.genymobile.scrcpy.Server",
                     d->p.version, QString("video_bit_rate=%1").arg(d->p.bitRate), "log_level=info"};
    if (d->p.maxSize > 0)
        args << QString("max_size=%1").arg(d->p.maxSize);
    if (d->p.maxFps > 0)
        args << QString("max_fps=%1").arg(d->p.maxFps);
    args << "capture_orientation=0";
    if (d->p.forward)
        args << "tunnel_forward=true";
    if (!d->p.control)
        args << "control=false";
    args << (d->p.audio ? QStringList{"audio=true", "audio_codec=raw", "audio_source=output"}
                        : QStringList{"audio=false"});
    args << d->p.extraArgs;
    args << QString("scid=%1").arg(d->p.scid, 8, 16, QChar('0'));
    d->serverArgs = args;
    // Event counts from before launch, so forward mode can tell this launch's server_start or
    // server_error from ones already logged for the phone.
    const int startsBefore = d->sim.eventCount(d->p.phone, "server_start");
    const int errorsBefore = d->sim.eventCount(d->p.phone, "server_error");
    d->server = new QProcess;
    d->server->setProcessEnvironment(d->sim.adbEnvironment());
    d->server->start(PhoneSimFixture::adbProgram(), QStringList{"-s", serial, "shell"} + args);
    if (!d->server->waitForStarted(5000))
        return fail("cannot run adb shell");

    const bool wantsAudio = d->p.audio;
    const bool wantsControl = d->p.control;
    if (!d->p.forward) {
        // Polls the listener in 50 ms steps; on the deadline or the server's exit it allows one
        // 100 ms wait for a late connection before failing with the server's stderr. The accepted
        // socket is unparented so the destructor, not the listener, ends it.
        auto accept = [&](QTcpSocket **out, const char *what) {
            while (!d->listener.hasPendingConnections()) {
                d->listener.waitForNewConnection(50);
                if (d->listener.hasPendingConnections())
                    break;
                // waitForFinished also notices an exit that no event loop has reported yet.
                if (dl.hasExpired() || d->server->state() != QProcess::Running || d->server->waitForFinished(10)) {
                    d->listener.waitForNewConnection(100);  // one that raced with the exit
                    if (d->listener.hasPendingConnections())
                        break;
                    return fail(QString("no %1 connection; server said: %2")
                                    .arg(what, QString::fromUtf8(d->server->readAllStandardError())));
                }
            }
            *out = d->listener.nextPendingConnection();
            (*out)->setParent(nullptr);
            return true;
        };
        // Connections are taken in the order video, audio, control, with audio and control only
        // when requested.
        if (!accept(&d->video, "video"))
            return false;
        if (wantsAudio && !accept(&d->audio, "audio"))
            return false;
        if (wantsControl && !accept(&d->control, "control"))
            return false;
        // The listener stops once all expected connections are in; with removeReverseAfterConnect
        // the mapping is dropped here and reverseSet cleared, so the destructor does not remove it
        // again.
        d->listener.close();
        if (d->p.removeReverseAfterConnect) {
            d->sim.adb({"-s", serial, "reverse", "--remove", "localabstract:" + d->socket()}, 5000);
            d->reverseSet = false;
        }
    } else {
        // Connect only once the server listens, as a real client retries until then.
        int starts = 0, errors = 0;
        // The predicate counts both kinds among the events it is given and stops as soon as either
        // count passes its value from before launch.
        d->sim.waitForEvent(d->p.phone, QString(), [&](const QJsonObject &e) {
            const QString k = e.value("kind").toString();
            starts += k == "server_start";
            errors += k == "server_error";
            return starts > startsBefore || errors > errorsBefore;
        }, int(qMax<qint64>(1, dl.remainingTime())));
        // Fails on no new start or on any new error; the 2 s wait gives the server time to exit so
        // its stderr holds the message.
        if (starts <= startsBefore || errors > errorsBefore) {
            d->server->waitForFinished(2000);
            return fail("server failed: " + QString::fromUtf8(d->server->readAllStandardError()));
        }
        // Every socket is a separate connection to the same forwarded port, made in the order
        // video, audio, control.
        auto connectOne = [&](QTcpSocket **out, const char *what) {
            *out = new QTcpSocket;
            (*out)->connectToHost(QHostAddress::LocalHost, quint16(d->localPort));
            if (!(*out)->waitForConnected(2000))
                return fail(QString("%1 connect failed").arg(what));
            return true;
        };
        if (!connectOne(&d->video, "video") || (wantsAudio && !connectOne(&d->audio, "audio")) ||
            (wantsControl && !connectOne(&d->control, "control")))
            return false;
        // In forward mode a single zero byte arrives on the video socket before the device block.
        QByteArray dummy;
        if (!readExact(d->video, 1, &dummy, dl))
            return fail("no dummy byte");
        if (dummy[0] != '\0')
            return fail("dummy byte is not 0");
    }
    // Device block: name in the first 64 bytes, with byte 63 forced to zero so the name ends
    // inside them, then width at offset 72 and height at 76, both big-endian.
    QByteArray block;
    if (!readExact(d->video, 80, &block, dl))
        return fail(QString("no 80-byte device block (got %1 bytes)").arg(d->video->bytesAvailable()));
    block[63] = '\0';
    d->name = QString::fromUtf8(block.constData());
    d->size = QSize(int(rd32(block, 72)), int(rd32(block, 76)));
    return true;
}

// decode returns false only when the decoder cannot be set up; bad data is counted in decodeErrors
// instead.
bool MirrorTestClient::readPacket(Packet *p, int timeoutMs)
{
    if (!readRawPacket(p, timeoutMs))
        return false;
    return decode(*p);
}

// 12-byte header: a big-endian 64-bit word, then a 32-bit length at offset 8. p is reset only
// after a full header, so a timeout leaves it untouched.
bool MirrorTestClient::readRawPacket(Packet *p, int timeoutMs)
{
    const QDeadlineTimer dl(timeoutMs);
    QByteArray h;
    if (!readExact(d->video, 12, &h, dl))
        return false;
    *p = Packet();
    const quint64 head = qFromBigEndian<quint64>(reinterpret_cast<const uchar *>(h.constData()));
    // Bit 63 marks a session packet carrying a signed width and height at offsets 4 and 8; only a
    // positive size replaces videoSize.
    if (head & (1ULL << 63)) {
        p->session = true;
        p->sessionSize = QSize(int(qint32(rd32(h, 4))), int(qint32(rd32(h, 8))));
        if (p->sessionSize.width() > 0 && p->sessionSize.height() > 0)
            d->size = p->sessionSize;
        return true;
    }
    // Otherwise bit 62 flags configuration, bit 61 a key frame and the low 61 bits are the pts; a
    // header word of 0x4000000000000000 is a configuration packet with pts 0.
    p->config = head & (1ULL << 62);
    p->key = head & (1ULL << 61);
    p->pts = head & ((1ULL << 61) - 1);
    const quint32 len = rd32(h, 8);
    // Lengths over 64 MiB fail without reading the payload.
    if (len > 64 * 1024 * 1024)
        return false;
    return readExact(d->video, int(len), &p->data, dl);
}

// Raw bytes with no framing, up to maxBytes; stops at the deadline or when no data is waiting, the
// wait fails and the socket is no longer connected, so it may return fewer.
QByteArray MirrorTestClient::readVideoBytes(int maxBytes, int timeoutMs)
{
    const QDeadlineTimer dl(timeoutMs);
    QByteArray out;
    while (out.size() < maxBytes && !dl.hasExpired()) {
        if (d->video->bytesAvailable() == 0 && !d->video->waitForReadyRead(remaining(dl)) &&
            d->video->state() != QAbstractSocket::ConnectedState)
            break;
        out += d->video->read(maxBytes - out.size());
    }
    return out;
}

bool MirrorTestClient::decode(const Packet &p)
{
    // The decoder is opened lazily on the first packet of any kind, with one thread.
    if (!d->dec) {
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        if (!codec)
            return false;
        d->dec = avcodec_alloc_context3(codec);
        d->dec->thread_count = 1;
        if (avcodec_open2(d->dec, codec, nullptr) < 0)
            return false;
        d->frame = av_frame_alloc();
        d->pkt = av_packet_alloc();
    }
    if (p.session)
        return true;
    // Configuration payloads collect here and are sent glued in front of the next frame, then
    // cleared.
    if (p.config) {
        d->pendingConfig += p.data;
        return true;
    }
    if (p.key && d->firstKey.isEmpty())
        d->firstKey = p.data;
    // Configuration data travels glued to the frame after it.
    QByteArray data = d->pendingConfig + p.data;
    d->pendingConfig.clear();
    // libavcodec reads up to AV_INPUT_BUFFER_PADDING_SIZE bytes past the data, so zeroed padding
    // is appended while the packet size leaves it out.
    data.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
    d->pkt->data = reinterpret_cast<uint8_t *>(data.data());
    d->pkt->size = data.size() - AV_INPUT_BUFFER_PADDING_SIZE;
    d->pkt->pts = qint64(p.pts);
    const int r = avcodec_send_packet(d->dec, d->pkt);
    // The packet points into the local buffer only for the send call and is reset right after, so
    // it never outlives data.
    d->pkt->data = nullptr;
    d->pkt->size = 0;
    // A rejected packet is counted but returns true, so reading goes on past bad data.
    if (r < 0) {
        ++d->decodeErrors;
        return true;
    }
    // Drains every frame now ready; frameSize ends as the size of the last one.
    while (avcodec_receive_frame(d->dec, d->frame) == 0) {
        ++d->frames;
        d->frameSize = QSize(d->frame->width, d->frame->height);
        av_frame_unref(d->frame);
    }
    return true;
}

bool MirrorTestClient::decodeFrames(int frames, int timeoutMs)
{
    const QDeadlineTimer dl(timeoutMs);
    // The target is relative to frames already decoded: with 5 done and frames 3, packets are read
    // until 8. The result is false if any decode error was ever counted, not just during this
    // call.
    const int target = d->frames + frames;
    while (d->frames < target) {
        Packet p;
        if (!readPacket(&p, int(qMax<qint64>(1, dl.remainingTime()))))
            return false;
    }
    return d->decodeErrors == 0;
}

int MirrorTestClient::decodeErrors() const
{
    return d->decodeErrors;
}

QByteArray MirrorTestClient::firstKeyFrame() const
{
    return d->firstKey;
}

// The audio stream opens with a 4-byte big-endian codec id.
bool MirrorTestClient::readAudioCodec(quint32 *codec, int timeoutMs)
{
    QByteArray b;
    if (!readExact(d->audio, 4, &b, QDeadlineTimer(timeoutMs)))
        return false;
    *codec = rd32(b, 0);
    return true;
}

// Audio packet header: 8-byte pts, then a 32-bit length at offset 8, capped at 1 MiB.
bool MirrorTestClient::readAudioPacket(quint64 *pts, QByteArray *pcm, int timeoutMs)
{
    const QDeadlineTimer dl(timeoutMs);
    QByteArray h;
    if (!readExact(d->audio, 12, &h, dl))
        return false;
    *pts = qFromBigEndian<quint64>(reinterpret_cast<const uchar *>(h.constData()));
    const quint32 len = rd32(h, 8);
    if (len > 1048576)
        return false;
    return readExact(d->audio, int(len), pcm, dl);
}

// Does nothing without a control socket; otherwise waits up to 1 s for the bytes to leave.
void MirrorTestClient::sendControl(const QByteArray &msg)
{
    if (!d->control)
        return;
    d->control->write(msg);
    d->control->waitForBytesWritten(1000);
}

// Total size per message type: 0 is 5 plus a 32-bit length at 1, 1 is 9, 2 is 5 plus a 16-bit
// length at 3, 3 is 9 plus a length at 5, 4 is 13, and 5 is 13 plus a name length at 5 and a
// second length after the name. A type 0 message with length 3 takes 8 bytes. Bytes past the
// message stay in deviceBuf for the next call.
bool MirrorTestClient::readDeviceMessage(QByteArray *msg, int timeoutMs)
{
    const QDeadlineTimer dl(timeoutMs);
    for (;;) {
        const QByteArray &b = d->deviceBuf;
        int need = -1;  // total size once known
        if (!b.isEmpty()) {
            const int type = quint8(b[0]);
            if (type == 0 && b.size() >= 5)
                need = 5 + int(rd32(b, 1));
            else if (type == 1)
                need = 9;
            else if (type == 2 && b.size() >= 5)
                need = 5 + int(qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(b.constData() + 3)));
            else if (type == 3 && b.size() >= 9)
                need = 9 + int(rd32(b, 5));
            else if (type == 4)
                need = 13;
            else if (type == 5 && b.size() >= 9) {
                const int nameLen = int(rd32(b, 5));
                if (b.size() >= 13 + nameLen)
                    need = 13 + nameLen + int(rd32(b, 9 + nameLen));
            } else if (type > 5) {
                *msg = b;  // unknown: hand over what came
                d->deviceBuf.clear();
                return true;
            }
        }
        if (need > 0 && b.size() >= need) {
            *msg = b.left(need);
            d->deviceBuf.remove(0, need);
            return true;
        }
        // Fails at the deadline, without a control socket, or when the wait fails on a closed
        // socket with nothing left to read.
        if (dl.hasExpired() || !d->control)
            return false;
        if (!d->control->waitForReadyRead(remaining(dl)) && d->control->state() != QAbstractSocket::ConnectedState &&
            d->control->bytesAvailable() == 0)
            return false;
        d->deviceBuf += d->control->readAll();
    }
}

// False without a server or when it is still running at the timeout; exitCode is -1 when the
// process crashed.
bool MirrorTestClient::waitForServerExit(int timeoutMs, int *exitCode)
{
    if (!d->server)
        return false;
    if (d->server->state() != QProcess::NotRunning && !d->server->waitForFinished(timeoutMs))
        return false;
    if (exitCode)
        *exitCode = d->server->exitStatus() == QProcess::NormalExit ? d->server->exitCode() : -1;
    return true;
}

QByteArray MirrorTestClient::serverStdout() const
{
    // The server's output buffers are drained by each read, so a call returns only what earlier
    // reads did not take, including reads inside start.
    return d->server ? d->server->readAllStandardOutput() : QByteArray();
}

QByteArray MirrorTestClient::serverStderr() const
{
    return d->server ? d->server->readAllStandardError() : QByteArray();
}

// Incoming video is discarded while waiting; true once the socket has left ConnectedState.
bool MirrorTestClient::waitForVideoClosed(int timeoutMs)
{
    const QDeadlineTimer dl(timeoutMs);
    while (!dl.hasExpired()) {
        d->video->readAll();
        if (d->video->state() != QAbstractSocket::ConnectedState)
            return true;
        d->video->waitForReadyRead(remaining(dl));
    }
    return d->video->state() != QAbstractSocket::ConnectedState;
}

// ------------------------------------------------------------------ builders
QByteArray MirrorTestClient::keycode(int action, int code, int repeat, int metaState)
{
    // Type 0 message: action byte, then keycode, repeat and meta state as 32-bit values, 14 bytes
    // in all.
    return QByteArray(1, '\x00') + QByteArray(1, char(action)) + be32(quint32(code)) + be32(quint32(repeat)) +
           be32(quint32(metaState));
}

QByteArray MirrorTestClient::text(const QString &t)
{
    const QByteArray u = t.toUtf8();
    // Type 1 message: a 32-bit byte length, then the UTF-8 text.
    return QByteArray(1, '\x01') + be32(quint32(u.size())) + u;
}

QByteArray MirrorTestClient::touch(int action, quint64 pointerId, int x, int y, const QSize &pic, double pressure,
                                   quint32 actionButton, quint32 buttons)
{
    // Pressure of 1.0 or more maps to 0xFFFF, otherwise it is scaled by 65536, so 0.5 gives 32768.
    // The message is 32 bytes: type, action, pointer id, position, picture size, pressure, action
    // button and buttons.
    const quint16 pr = pressure >= 1.0 ? 0xFFFF : quint16(pressure * 65536);
    return QByteArray(1, '\x02') + QByteArray(1, char(action)) + be64(pointerId) + be32(quint32(x)) +
           be32(quint32(y)) + be16(quint16(pic.width())) + be16(quint16(pic.height())) + be16(pr) +
           be32(actionButton) + be32(buttons);
}

QByteArray MirrorTestClient::scroll(int x, int y, const QSize &pic, qint16 hRaw, qint16 vRaw, quint32 buttons)
{
    // Type 3 message of 21 bytes; the scroll amounts go out as raw 16-bit values.
    return QByteArray(1, '\x03') + be32(quint32(x)) + be32(quint32(y)) + be16(quint16(pic.width())) +
           be16(quint16(pic.height())) + be16(quint16(hRaw)) + be16(quint16(vRaw)) + be32(buttons);
}

QByteArray MirrorTestClient::setClipboard(const QString &t, bool paste, quint64 sequence)
{
    const QByteArray u = t.toUtf8();
    // Type 0x09 message: 64-bit sequence, paste flag byte, 32-bit length, then the UTF-8 text.
    return QByteArray(1, '\x09') + be64(sequence) + QByteArray(1, paste ? '\x01' : '\x00') +
           be32(quint32(u.size())) + u;
}

QByteArray MirrorTestClient::displayPower(bool on)
{
    return QByteArray(1, '\x0a') + QByteArray(1, on ? '\x01' : '\x00');
}

QByteArray MirrorTestClient::startApp(const QString &name)
{
    // The name is cut to 255 bytes so its length fits the one-byte length field.
    const QByteArray u = name.toUtf8().left(255);
    return QByteArray(1, '\x10') + QByteArray(1, char(u.size())) + u;
}

QByteArray MirrorTestClient::requestAppList(quint32 id)
{
    return QByteArray(1, '\x17') + be32(id);
}

QByteArray MirrorTestClient::requestAppIcon(quint32 id, const QString &package)
{
    const QByteArray u = package.toUtf8().left(255);
    // Type 0x18 message: request id, then the package name behind a one-byte length, cut to 255
    // bytes like startApp.
    return QByteArray(1, '\x18') + be32(id) + QByteArray(1, char(u.size())) + u;
}

}  // namespace testsupport

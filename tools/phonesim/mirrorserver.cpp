/*
 * Plays the device side of a screen-mirroring server that a phone's shell starts. It validates the
 * command line and key=value options. It then collects its video, audio and control sockets,
 * either by dialing the host's reverse tunnel one after another or by accepting forward
 * connections on an abstract socket. Once all sockets are in, allConnected sends the device block,
 * and startStreaming sends the codec config and starts timers for H.264 packets (from a shared
 * replay loop or a live encoder over the phone's screen) and raw PCM audio. Control messages are
 * parsed from a buffer and act on the phone. Fault switches inject protocol errors, and stop()
 * tears everything down once.
 */
#include "mirrorserver.h"

#include "adbconnection.h"
#include "adbstream.h"
#include "controlparser.h"
#include "phone.h"
#include "screen.h"
#include "simulator.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QRegularExpression>
#include <QtEndian>
#include <QtMath>

namespace {

// Every key=value argument must name one of these options, or the server fails with an
// unknown-option error.
const QStringList kKnownOptions = {"scid",
                                   "log_level",
                                   "video",
                                   "audio",
                                   "video_codec",
                                   "audio_codec",
                                   "video_source",
                                   "audio_source",
                                   "audio_dup",
                                   "max_size",
                                   "video_bit_rate",
                                   "audio_bit_rate",
                                   "max_fps",
                                   "angle",
                                   "tunnel_forward",
                                   "crop",
                                   "control",
                                   "display_id",
                                   "show_touches",
                                   "stay_awake",
                                   "video_codec_options",
                                   "audio_codec_options",
                                   "video_encoder",
                                   "audio_encoder",
                                   "power_off_on_close",
                                   "clipboard_autosync",
                                   "downsize_on_error",
                                   "cleanup",
                                   "power_on",
                                   "list_encoders",
                                   "list_displays",
                                   "list_cameras",
                                   "list_camera_sizes",
                                   "list_apps",
                                   "camera_id",
                                   "camera_size",
                                   "camera_facing",
                                   "camera_ar",
                                   "camera_fps",
                                   "camera_high_speed",
                                   "new_display",
                                   "vd_destroy_content",
                                   "vd_system_decorations",
                                   "capture_orientation",
                                   "display_ime_policy",
                                   "keep_active",
                                   "flex_display",
                                   "send_device_meta",
                                   "send_frame_meta",
                                   "send_dummy_byte",
                                   "send_codec_meta",
                                   "raw_stream",
                                   "lock_video_orientation"};

// Big-endian encoding, used by every header and message this file sends.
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

// Backlog limits: once more than this is pending on a stream, a video frame or audio chunk is
// skipped rather than queued.
constexpr qint64 kVideoBacklog = 1024 * 1024;
constexpr qint64 kAudioBacklog = 256 * 1024;
constexpr quint32 kCodecH264 = 0x68323634; // "h264"
constexpr quint32 kCodecRaw = 0x00726177;  // "\0raw"

} // namespace

MirrorServer::MirrorServer(Phone *phone, AdbConnection *conn, const QMap<QString, QString> &env,
                           const QStringList &argv, QObject *parent)
    : QObject(parent)
    , m_phone(phone)
    , m_conn(conn)
    , m_env(env)
    , m_argv(argv)
{
    // Precise timers keep frame and audio intervals close to their nominal milliseconds.
    m_videoTimer.setTimerType(Qt::PreciseTimer);
    m_audioTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_videoTimer, &QTimer::timeout, this, &MirrorServer::sendVideoFrame);
    connect(&m_audioTimer, &QTimer::timeout, this, &MirrorServer::sendAudio);
}

MirrorServer::~MirrorServer()
{
    // The destructor also unregisters the socket and the server, in case stop() never ran.
    if (m_phone) {
        m_phone->removeServer(this);
        m_phone->unregisterAbstract(m_socketName, this);
    }
}

void MirrorServer::log(const QString &kind, const QJsonObject &fields) const
{
    if (m_phone)
        m_phone->log(kind, fields);
}

void MirrorServer::fail(const QString &message)
{
    // Emits the message as output flagged true (as the other error outputs are), logs it, and
    // stops with exit code 1.
    emit output(message.toUtf8() + '\n', true);
    log("server_error", {{"message", message}});
    stop(QStringLiteral("error"), 1);
}

bool MirrorServer::parseArguments(QString *error)
{
    // argv: app_process / com.genymobile.scrcpy.Server <version> key=value...
    const QString classPath = m_env.value("CLASSPATH");
    // The class path must name a file node in the phone's vfs that is not a directory and has
    // content.
    const Vfs::Node *jar = classPath.isEmpty() ? nullptr : m_phone->vfs().node(classPath);
    int i = 1;
    // For example, in "app_process -Xmx64m / <class> <version> k=v", the options are skipped, then
    // "/" is skipped because it has no dot, leaving the class name.
    while (i < m_argv.size() && m_argv[i].startsWith('-'))
        ++i; // app_process options such as -Xmx
    if (i < m_argv.size() && !m_argv[i].contains('.'))
        ++i; // the parent directory ("/")
    const QString cls = m_argv.value(i);
    if (!jar || jar->dir || jar->data.isEmpty() || cls != "com.genymobile.scrcpy.Server") {
        *error = QString("Error: Could not find or load main class %1\n"
                         "Caused by: java.lang.ClassNotFoundException: Didn't find class \"%1\" on path: "
                         "DexPathList[[zip file \"%2\"]]")
                     .arg(cls.isEmpty() ? QStringLiteral("(none)") : cls, classPath);
        return false;
    }
    // The version argument must equal the phone's server version exactly.
    const QString version = m_argv.value(i + 1);
    if (version != m_phone->serverVersion()) {
        *error = QString("[server] ERROR: The server version (%1) does not match the client (%2)")
                     .arg(m_phone->serverVersion(), version.isEmpty() ? QStringLiteral("none") : version);
        return false;
    }
    for (const QString &arg : m_argv.mid(i + 2)) {
        const int eq = arg.indexOf('=');
        // eq <= 0 covers both a missing '=' and an empty key.
        if (eq <= 0) {
            *error = "[server] ERROR: Invalid key=value pair: \"" + arg + "\"";
            return false;
        }
        const QString key = arg.left(eq), value = arg.mid(eq + 1);
        if (!kKnownOptions.contains(key)) {
            *error = "[server] ERROR: Unknown server option: " + key;
            return false;
        }
        m_opts.insert(key, value);
    }
    // Only the literals "true" and "false" are accepted. An absent key takes the default.
    auto boolOpt = [&](const QString &k, bool def, bool *out) {
        if (!m_opts.contains(k)) {
            *out = def;
            return true;
        }
        const QString v = m_opts[k];
        if (v != "true" && v != "false") {
            *error = QString("[server] ERROR: Invalid boolean for %1: \"%2\"").arg(k, v);
            return false;
        }
        *out = v == "true";
        return true;
    };
    // The value is parsed as a double and truncated, so "1920.7" gives 1920. Negative values and
    // non-numbers are rejected.
    auto intOpt = [&](const QString &k, int def, int *out) {
        if (!m_opts.contains(k)) {
            *out = def;
            return true;
        }
        bool ok = false;
        *out = int(m_opts[k].toDouble(&ok));
        if (!ok || *out < 0) {
            *error = QString("[server] ERROR: Invalid value for %1: \"%2\"").arg(k, m_opts[k]);
            return false;
        }
        return true;
    };
    static const QStringList kBoolOptions = {
        "show_touches",      "stay_awake",   "power_off_on_close", "clipboard_autosync", "downsize_on_error",
        "cleanup",           "power_on",     "list_encoders",      "list_displays",      "list_cameras",
        "list_camera_sizes", "list_apps",    "camera_high_speed",  "vd_destroy_content", "vd_system_decorations",
        "keep_active",       "flex_display", "send_device_meta",   "send_frame_meta",    "send_dummy_byte",
        "send_codec_meta",   "raw_stream",   "audio_dup"};
    // Booleans that this simulator ignores are still validated, so a bad value fails here as well.
    for (const QString &k : kBoolOptions) {
        bool unused = false;
        if (!boolOpt(k, false, &unused))
            return false;
    }
    // The defaults are: reverse tunnel, audio, control and video all on, max_size and max_fps at 0
    // (no limit), and a bit rate of 8 Mbit/s.
    if (!boolOpt("tunnel_forward", false, &m_forward) || !boolOpt("audio", true, &m_audio) ||
        !boolOpt("control", true, &m_control) || !boolOpt("video", true, &m_video) ||
        !intOpt("max_size", 0, &m_maxSize) || !intOpt("max_fps", 0, &m_maxFps) ||
        !intOpt("video_bit_rate", 8000000, &m_bitRate))
        return false;
    if (m_opts.contains("video_codec") && m_opts["video_codec"] != "h264") {
        *error = "[server] ERROR: Could not find encoder for " + m_opts["video_codec"];
        return false;
    }
    // With audio on, only audio_codec=raw passes, so the default "opus" is rejected. A client must
    // turn audio off or ask for raw.
    if (m_audio && m_opts.value("audio_codec", "opus") != "raw") {
        *error = "[server] ERROR: phonesim only sends raw audio (audio_codec=raw), not " +
                 m_opts.value("audio_codec", "opus");
        return false;
    }
    if (m_opts.contains("log_level") &&
        !QStringList{"verbose", "debug", "info", "warn", "error"}.contains(m_opts["log_level"])) {
        *error = "[server] ERROR: Invalid log level: " + m_opts["log_level"];
        return false;
    }
    // Accepts, for example, "90", "@flip270" or an empty value.
    if (m_opts.contains("capture_orientation") &&
        !QRegularExpression("^@?(flip)?\\d*$").match(m_opts["capture_orientation"]).hasMatch()) {
        *error = "[server] ERROR: Invalid capture orientation: " + m_opts["capture_orientation"];
        return false;
    }
    if (m_opts.contains("video_source") && !QStringList{"display", "camera"}.contains(m_opts["video_source"])) {
        *error = "[server] ERROR: Unsupported video source: " + m_opts["video_source"];
        return false;
    }
    if (m_opts.contains("camera_facing") &&
        !QStringList{"front", "back", "external"}.contains(m_opts["camera_facing"])) {
        *error = "[server] ERROR: Unsupported camera facing: " + m_opts["camera_facing"];
        return false;
    }
    // Only display 0 is accepted. A non-numeric id converts to 0 and passes.
    if (m_opts.value("display_id", "0").toInt() != 0) {
        *error = QString("[server] ERROR: Display %1 not found").arg(m_opts.value("display_id"));
        return false;
    }
    {
        static const QRegularExpression digits("(\\d+)");
        // Takes the first run of digits. For example, "@flip270" gives 270, and 90 or 270 swap
        // width and height in computeVideoSize.
        const int angle = digits.match(m_opts.value("capture_orientation")).captured(1).toInt();
        m_rotated = angle == 90 || angle == 270;
    }
    QString scid = m_opts.value("scid");
    if (!scid.isEmpty()) {
        bool ok = false;
        const qint64 v = scid.toLongLong(&ok, 16);
        // scid is hexadecimal in 0..0x7fffffff. For example, "1a2b" names the socket
        // "scrcpy_00001a2b".
        if (!ok || v < 0 || v > 0x7fffffff) {
            *error = "[server] ERROR: Invalid scid: " + scid;
            return false;
        }
        m_socketName = QString("scrcpy_%1").arg(v, 8, 16, QChar('0'));
    } else {
        m_socketName = QStringLiteral("scrcpy");
    }
    return true;
}

void MirrorServer::start()
{
    if (!m_phone)
        return;
    // The server is registered before the checks, so a failing start still goes through stop()'s
    // removeServer.
    m_phone->addServer(this);
    QString error;
    if (m_phone->hasFault("reject-server")) {
        fail("[server] ERROR: Could not start the server (reject-server fault)");
        return;
    }
    if (!parseArguments(&error)) {
        fail(error);
        return;
    }
    m_started = true;
    QJsonObject opts;
    for (auto it = m_opts.cbegin(); it != m_opts.cend(); ++it)
        opts.insert(it.key(), it.value());
    log("server_start", {{"version", m_phone->serverVersion()},
                         {"options", opts},
                         {"socket", m_socketName},
                         {"forward", m_forward},
                         {"audio", m_audio},
                         {"control", m_control}});
    const auto &p = m_phone->props();
    emit output(QString("[server] INFO: Device: [%1] %2 %3 (Android %4)\n")
                    .arg(p.value("ro.product.manufacturer"), p.value("ro.product.brand"), p.value("ro.product.model"),
                         p.value("ro.build.version.release"))
                    .toUtf8(),
                false);
    connect(m_phone, &Phone::clipboardChanged, this, &MirrorServer::onClipboardChanged);
    connect(m_phone, &Phone::displaySizeChanged, this, &MirrorServer::onDisplaySizeChanged);
    // Sockets are assigned in the order video, audio, control, whichever of them are enabled.
    m_pending = expectedSockets();
    if (m_forward) {
        m_phone->registerAbstract(m_socketName, this);
    } else {
        dialNext();
    }
}

QList<MirrorServer::Sock> MirrorServer::expectedSockets() const
{
    QList<Sock> s;
    if (m_video)
        s << Sock::Video;
    if (m_audio)
        s << Sock::Audio;
    if (m_control)
        s << Sock::Control;
    return s;
}

void MirrorServer::dialNext()
{
    if (m_stopped)
        return;
    // All sockets are in, so the reverse path ends here.
    if (m_pending.isEmpty()) {
        allConnected();
        return;
    }
    // Dial only while the host still has the rule: the current adb server
    // registered it through this phone's live connection.
    const QString local = "localabstract:" + m_socketName;
    AdbConnection *conn = m_phone->connectionWithReverse(local, m_conn);
    if (!conn) {
        fail("[server] ERROR: Exception on thread Thread[main,5,main]\njava.io.IOException: Connection refused");
        return;
    }
    AdbStream *s = conn->openReverse(conn->reverseTarget(local));
    if (!s) {
        fail("[server] ERROR: java.io.IOException: Connection refused");
        return;
    }
    // A socket kind is taken off the list only once an open was issued. The next dial waits for
    // this stream's opened signal, so there is one dial in flight at a time.
    const Sock which = m_pending.takeFirst();
    connect(s, &AdbStream::opened, this, [this, which, s] {
        socketReady(which, s);
        dialNext();
    });
    connect(s, &AdbStream::refused, this,
            [this] { fail("[server] ERROR: java.io.IOException: Connection refused by the host"); });
}

void MirrorServer::acceptForward(AdbStream *s)
{
    // Connections beyond the expected ones, or arriving after stop(), are dropped.
    if (m_stopped || m_pending.isEmpty()) {
        s->deleteLater();
        return;
    }
    const Sock which = m_pending.takeFirst();
    socketReady(which, s);
    if (m_pending.isEmpty()) {
        m_phone->unregisterAbstract(m_socketName, this);
        // The host sends its OKAY for this OPEN right after we return.
        QTimer::singleShot(0, this, &MirrorServer::allConnected);
    }
}

void MirrorServer::socketReady(Sock which, AdbStream *s)
{
    // Indexed by Sock, which assumes Video, Audio and Control are 0, 1 and 2.
    const char *names[] = {"video", "audio", "control"};
    log("tunnel_socket", {{"socket", names[int(which)]}, {"forward", m_forward}});
    switch (which) {
    case Sock::Video:
        m_videoS = s;
        break;
    case Sock::Audio:
        m_audioS = s;
        break;
    case Sock::Control:
        m_controlS = s;
        connect(s, &AdbStream::dataReceived, this, &MirrorServer::onControlData);
        break;
    }
    // The client closing any one socket ends the whole server with code 0.
    connect(s, &AdbStream::closedByPeer, this, [this, which] {
        const char *n[] = {"video", "audio", "control"};
        stop(QString("client closed the %1 socket").arg(n[int(which)]), 0);
    });
}

void MirrorServer::allConnected()
{
    if (m_stopped)
        return;
    // The first socket, video if present, else audio, else control, carries the dummy byte and the
    // device block.
    AdbStream *first = m_videoS ? m_videoS.data() : m_audioS ? m_audioS.data() : m_controlS.data();
    if (!first) {
        stop("no sockets", 1);
        return;
    }
    if (m_forward)
        first->write(QByteArray(1, '\0')); // the dummy byte
    if (m_phone->hasFault("handshake-cut")) {
        // Sends 40 zero bytes, half the length of the 80-byte device block, then closes.
        QByteArray block(80, '\0');
        first->write(block.left(40));
        log("fault_applied", {{"name", "handshake-cut"}});
        first->close();
        stop("handshake-cut fault", 1);
        return;
    }
    const int delay = m_phone->hasFault("handshake-delay") ? m_phone->faultInt("handshake-delay", 2000) : 0;
    if (delay > 0) {
        log("fault_applied", {{"name", "handshake-delay"}, {"ms", delay}});
        // The delayed start checks m_stopped again, because the session may have ended during the
        // wait.
        QTimer::singleShot(delay, this, [this] {
            if (!m_stopped) {
                sendDeviceBlock();
                startStreaming();
            }
        });
        return;
    }
    sendDeviceBlock();
    startStreaming();
}

QSize MirrorServer::computeVideoSize() const
{
    // A loaded file fixes the size. This depends on m_loop, which sendDeviceBlock sets before its
    // second call here.
    if (m_loop && m_phone->sim()->replayStore()->hasFile())
        return m_loop->size;
    QSize s = m_phone->displaySize();
    if (m_rotated)
        s.transpose();
    int w = s.width(), h = s.height();
    // Scales the longer side down to max_size. For example, 1080x2400 with max_size 1024 gives
    // 460x1024, which the rounding below turns into 456x1024.
    if (m_maxSize > 0 && qMax(w, h) > m_maxSize) {
        if (w >= h) {
            h = int(qint64(h) * m_maxSize / w);
            w = m_maxSize;
        } else {
            w = int(qint64(w) * m_maxSize / h);
            h = m_maxSize;
        }
    }
    // Encoders want multiples of 8, as the real server computes them.
    return QSize(qMax(8, w & ~7), qMax(8, h & ~7));
}

void MirrorServer::sendDeviceBlock()
{
    // Replay mode: the loop is chosen first, since a loaded file fixes the size.
    Simulator *sim = m_phone->sim();
    // With max_fps set, the lower of the two rates wins: max_fps 15 with a simulator rate of 30
    // gives 15.
    const int fps = m_maxFps > 0 ? qMin(m_maxFps, sim->options().fps) : sim->options().fps;
    m_fps = qMax(1, fps);
    QString error;
    // The first size computation selects the loop. When a file is loaded, the second computation
    // returns the loop's own size.
    if (sim->replayStore()) {
        m_loop = sim->replayStore()->get(computeVideoSize(), m_fps, sim->options().profile, &error,
                                         sim->options().phoneReplayContents.value(m_phone->config().index), m_bitRate,
                                         m_maxSize);
        if (!m_loop) {
            fail("[server] ERROR: " + error);
            return;
        }
    }
    m_videoSize = computeVideoSize();
    AdbStream *first = m_videoS ? m_videoS.data() : m_audioS ? m_audioS.data() : m_controlS.data();
    // The name is NUL-padded to 64 bytes and truncated to 63, so it always ends in a zero. The
    // codec id, a zero word, the width and the height follow, 80 bytes in all.
    QByteArray block(64, '\0');
    const QByteArray name = m_phone->config().name.toUtf8().left(63);
    memcpy(block.data(), name.constData(), size_t(name.size()));
    block += be32(kCodecH264) + be32(0);
    block += be32(quint32(m_videoSize.width())) + be32(quint32(m_videoSize.height()));
    first->write(block);
    log("handshake", {{"name", m_phone->config().name},
                      {"width", m_videoSize.width()},
                      {"height", m_videoSize.height()},
                      {"fps", m_fps},
                      {"replay", m_loop != nullptr}});
}

bool MirrorServer::openEncoder()
{
    QString error;
    if (!m_encoder.open(m_videoSize, m_fps, m_bitRate, m_phone->sim()->options().profile, 0, &error)) {
        fail("[server] ERROR: " + error);
        return false;
    }
    return true;
}

void MirrorServer::startStreaming()
{
    if (m_stopped)
        return;
    m_streaming = true;
    if (m_videoS) {
        // Only the live path needs the encoder. Opening it with gop 0 gives a key frame every fps
        // × 10 frames.
        if (!m_loop && !openEncoder())
            return;
        const QByteArray config = m_loop ? m_loop->config : m_encoder.extradata();
        // The config packet must precede any frame so that the client can set up its decoder.
        sendPacket(config, true, false, 0);
        if (m_phone->hasFault("video-cut"))
            m_cutAfter = m_phone->faultInt("video-cut", 10);
        // The first frame goes out at once, then one every 1000/fps ms. At 30 fps that is 33 ms, a
        // little over 30 frames per second.
        sendVideoFrame();
        m_videoTimer.start(1000 / m_fps);
    }
    if (m_audioS) {
        // Audio starts with its codec id, then one 20 ms chunk per tick.
        m_audioS->write(be32(kCodecRaw));
        m_audioTimer.start(20);
    }
    // Faults that are already on at start are applied as if they had just been switched on.
    if (m_phone->hasFault("zero-size"))
        faultSwitched("zero-size");
    if (m_phone->hasFault("bad-device-msg"))
        faultSwitched("bad-device-msg");
    if (m_phone->hasFault("oversized-device-msg"))
        faultSwitched("oversized-device-msg");
    if (m_phone->hasFault("control-cut"))
        faultSwitched("control-cut");
    if (m_phone->hasFault("server-exit")) {
        const int ms = m_phone->faultInt("server-exit", 1000);
        QTimer::singleShot(ms, this, [this] {
            // The exit happens only if the fault is still set when the timer fires.
            if (!m_stopped && m_phone && m_phone->hasFault("server-exit")) {
                emit output("Aborted\n", true);
                stop("server-exit fault", 1);
            }
        });
    }
    log("video_started", {{"width", m_videoSize.width()}, {"height", m_videoSize.height()}, {"fps", m_fps}});
}

void MirrorServer::sendPacket(const QByteArray &payload, bool config, bool key, quint64 ptsUs, bool trackSent)
{
    // The header has bit 62 for config, bit 61 for a key frame, and the pts in µs in the low 61
    // bits. A key frame at pts 5000 gives 0x2000000000001388.
    quint64 head = config ? (1ULL << 62) : (ptsUs & ((1ULL << 61) - 1));
    if (key)
        head |= 1ULL << 61;
    const QByteArray framed = be64(head) + be32(quint32(payload.size())) + payload;
    const int bytes = payload.size();
    // The byte count includes the 12-byte frame header. The packet count excludes config packets.
    m_bytes += bytes + 12;
    if (!config)
        ++m_packets;
    if (!trackSent) {
        m_videoS->write(framed);
        return;
    }
    // Logged once the last byte has left for the kernel, not when Qt buffered it.
    QPointer<MirrorServer> self(this);
    QPointer<AdbStream> stream(m_videoS);
    // The first callback reports how long the packet queued. The connection's whenWritten then
    // fires once the bytes are written out, and only then is the packet logged.
    m_videoS->write(framed, [self, stream, ptsUs, bytes](qint64 queuedUs) {
        if (!self || !stream || !stream->connection())
            return;
        stream->connection()->whenWritten([self, ptsUs, bytes, queuedUs] {
            if (self)
                self->log("video_packet_sent", {{"pts", double(ptsUs)},
                                                {"bytes", bytes},
                                                {"queued", double(queuedUs)},
                                                {"sent", double(EventLog::monotonicUs())}});
        });
    });
}

void MirrorServer::sendSessionPacket(const QSize &size)
{
    if (!m_videoS)
        return;
    QByteArray p(4, '\0');
    // A header with its top bit set followed by a width and height marks a new session size.
    p[0] = char(0x80);
    p += be32(quint32(size.width())) + be32(quint32(size.height()));
    m_videoS->write(p);
    log("video_session_packet", {{"width", size.width()}, {"height", size.height()}});
}

void MirrorServer::sendVideoFrame()
{
    if (m_stopped || !m_videoS)
        return;
    // The tick still comes, so a held stream resumes on its own phase rather
    // than in step with every other phone held with it.
    if (m_phone && m_phone->videoHeld())
        return;
    // A slow reader holds back the host's OKAYs: wait instead of piling up.
    if (m_videoS->pendingBytes() > kVideoBacklog) {
        // Skipped ticks are reported in server_stop.
        ++m_skipped;
        return;
    }
    // A cut is armed when m_cutAfter is at least 0, and it fires once that many packets have been
    // sent.
    if (m_cutAfter >= 0 && m_packets >= m_cutAfter) {
        cutVideo();
        return;
    }
    // Timestamps share the event log's clock, so a reader can tell how long a
    // packet took from this write to its presentation.
    const quint64 pts = quint64(m_phone->sim()->eventLog().elapsedUs());
    if (m_loop) {
        // A loop sends one packet per tick and wraps to frames[0], its key frame. Each repeat
        // carries a fresh pts.
        const EncodedPacket &p = m_loop->frames[m_loopIndex];
        m_loopIndex = (m_loopIndex + 1) % m_loop->frames.size();
        sendPacket(p.data, false, p.key, pts, m_phone->sim()->options().logVideoSent);
        if (m_phone->sim()->options().logVideoPackets)
            log("video_packet", {{"pts", double(pts)}, {"bytes", p.data.size()}, {"key", p.key}});
    } else {
        // The live encoder can return zero or several packets for one picture, and all of them
        // share this tick's pts.
        const QImage img = m_phone->screen()->render(m_videoSize, m_frame);
        const auto packets = m_encoder.encode(img);
        for (const EncodedPacket &p : packets)
            sendPacket(p.data, false, p.key, pts);
    }
    ++m_frame;
}

void MirrorServer::cutVideo()
{
    log("fault_applied", {{"name", "video-cut"}, {"packets", m_packets}});
    // The header announces 5000 bytes but only 1000 follow before the close, so the reader sees a
    // truncated packet.
    m_videoS->write(be64(quint64(m_phone->sim()->eventLog().elapsedUs())) + be32(5000) + QByteArray(1000, '\x55'));
    m_videoS->close();
    emit output("[server] ERROR: video socket cut (video-cut fault)\n", true);
    stop("video-cut fault", 1);
}

void MirrorServer::sendAudio()
{
    // When the backlog is high the chunk is skipped rather than delayed. m_audioSamples advances
    // only for sent chunks, so the tone stays phase-continuous.
    if (m_stopped || !m_audioS || m_audioS->pendingBytes() > kAudioBacklog)
        return;
    // 20 ms of a 440 Hz tone, 48 kHz stereo signed 16-bit little-endian.
    const int frames = 960;
    QByteArray pcm(frames * 4, Qt::Uninitialized);
    qint16 *s = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        const double t = double(m_audioSamples + i) / 48000.0;
        const qint16 v = qint16(3000 * qSin(2 * M_PI * 440 * t));
        s[2 * i] = qToLittleEndian(v);
        s[2 * i + 1] = qToLittleEndian(v);
    }
    const quint64 pts = quint64(m_phone->sim()->eventLog().elapsedUs());
    m_audioSamples += frames;
    m_audioS->write(be64(pts) + be32(quint32(pcm.size())) + pcm);
}

void MirrorServer::onControlData(const QByteArray &data)
{
    m_controlBuf += data;
    while (!m_controlBuf.isEmpty() && !m_stopped) {
        control::Message m;
        // A return of 0 means more bytes are needed, a positive value is the number of bytes
        // consumed, -1 is an unknown type, and other negatives mean the length is too large.
        const int n = control::parse(m_controlBuf, &m);
        if (n == 0)
            return;
        if (n < 0) {
            log("control_error", {{"type", m.type}, {"reason", n == -1 ? "unknown type" : "length too large"}});
            emit output(
                QString("[server] ERROR: Unknown control message type or bad length: %1\n").arg(m.type).toUtf8(), true);
            // After a parse error, the buffered input is discarded and the control socket is
            // closed, while video keeps running.
            m_controlBuf.clear();
            if (m_controlS)
                m_controlS->close();
            return;
        }
        m_controlBuf.remove(0, n);
        handleControl(m);
    }
}

void MirrorServer::handleControl(const control::Message &m)
{
    QJsonObject f = m.fields;
    f.insert("msg", m.name);
    f.insert("type", m.type);
    // Touches and scrolls count as valid only when the client's screen size equals the current
    // video size. Touches of any other size are logged but not injected.
    const bool sizeMatches = m.width == m_videoSize.width() && m.height == m_videoSize.height();
    if (m.type == control::InjectTouch || m.type == control::InjectScroll)
        f.insert("valid", sizeMatches);
    log("control", f);
    Screen *sc = m_phone->screen();
    switch (m.type) {
    case control::InjectKeycode:
        // Action 0 is key down. Keycode 3 (home) clears the foreground app, 26 toggles power, 224
        // wakes, and 223 sleeps.
        if (m.action == 0) {
            sc->key(int(m.keycode));
            if (m.keycode == 3)
                m_phone->setForegroundApp(QString());
            else if (m.keycode == 26)
                m_phone->setDisplayOn(!m_phone->displayOn());
            else if (m.keycode == 224)
                m_phone->setDisplayOn(true);
            else if (m.keycode == 223)
                m_phone->setDisplayOn(false);
            else if (m.keycode == 278 || m.keycode == 277) // COPY / CUT: the clipboard goes to the host
                onClipboardChanged(m_phone->clipboard());
        }
        break;
    case control::InjectText:
        sc->typeText(m.text);
        break;
    case control::InjectTouch:
        if (sizeMatches)
            sc->touch(m.x, m.y, QSize(m.width, m.height), m.action == 0);
        break;
    case control::BackOrScreenOn:
        // This wakes the display if it is off. Otherwise it sends back (keycode 4) on key down.
        if (!m_phone->displayOn())
            m_phone->setDisplayOn(true);
        else if (m.action == 0)
            sc->key(4);
        break;
    case control::GetClipboard:
        onClipboardChanged(m_phone->clipboard());
        break;
    case control::SetClipboard:
        m_phone->setClipboard(m.text, true);
        if (m.flag)
            sc->typeText(m.text);
        // A nonzero sequence number is acknowledged with a type 1 message that carries it back.
        if (m.sequence != 0) {
            QByteArray ack(1, '\x01');
            ack += be64(m.sequence);
            sendDeviceMessage(ack);
        }
        break;
    case control::SetDisplayPower:
        m_phone->setDisplayOn(m.flag);
        break;
    case control::StartApp: {
        QString name = m.text;
        // A leading '+' or '?' is dropped. Names of packages that are not installed are ignored.
        if (name.startsWith('+') || name.startsWith('?'))
            name = name.mid(1);
        if (m_phone->packages().contains(name))
            m_phone->setForegroundApp(name);
        break;
    }
    case control::ResetVideo:
        // A loop cannot be re-keyed. Only the live encoder makes its next picture a key frame.
        if (!m_loop)
            m_encoder.forceKeyFrame();
        break;
    case control::RequestAppList:
        sendAppList(m.requestId);
        break;
    case control::RequestAppIcon:
        sendAppIcon(m.requestId, m.text);
        break;
    default:
        break;
    }
}

void MirrorServer::sendDeviceMessage(const QByteArray &msg)
{
    if (!m_controlS || m_stopped)
        return;
    m_controlS->write(msg);
    log("device_msg", {{"type", int(quint8(msg[0]))}, {"bytes", msg.size()}});
}

void MirrorServer::sendAppList(quint32 requestId)
{
    // Faults of the list answer: an error code in the end message, no end at
    // all, or an end announcing no apps.
    const bool empty = m_phone->hasFault("list-empty");
    const int errorCode = m_phone->hasFault("list-error") ? m_phone->faultInt("list-error", 3) : 0;
    int count = 0;
    for (const AppPackage &p : m_phone->packages()) {
        // With list-empty or list-error set, no entries are sent. The end message then reports 0
        // apps and the error code.
        if (empty || errorCode != 0)
            break;
        // Fields are separated by '|'. Text fields are Base64-encoded, so a '|' inside a name
        // cannot split a field.
        const QByteArray payload = p.name.toUtf8().toBase64() + '|' + p.label.toUtf8().toBase64() + '|' +
                                   (p.system ? "true" : "false") + '|' + (p.enabled ? "true" : "false") + '|' +
                                   (p.launchable && !p.activity.isEmpty() ? "true" : "false") + '|' +
                                   p.versionName.toUtf8().toBase64() + '|' + QByteArray::number(p.versionCode) + '|' +
                                   QByteArray::number(p.firstInstall) + '|' + QByteArray::number(p.lastUpdate);
        QByteArray msg(1, '\x03');
        msg += be32(requestId) + be32(quint32(payload.size())) + payload;
        sendDeviceMessage(msg);
        ++count;
    }
    // list-hang sends the entries but leaves out the end message.
    if (m_phone->hasFault("list-hang")) {
        log("fault_applied", {{"name", "list-hang"}});
        return;
    }
    QByteArray end(1, '\x04');
    end += be32(requestId) + be32(quint32(count)) + be32(quint32(errorCode));
    sendDeviceMessage(end);
}

void MirrorServer::sendAppIcon(quint32 requestId, const QString &pkg)
{
    QByteArray png;
    // An unknown package gets an empty PNG, sent with a length of 0.
    if (m_phone->packages().contains(pkg)) {
        QImage img(96, 96, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromHsv(int(qHash(pkg) % 360), 160, 220));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(4, 4, 88, 88, 20, 20);
        p.setPen(Qt::white);
        QFont f;
        f.setPixelSize(48);
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, m_phone->packages()[pkg].label.left(1).toUpper());
        p.end();
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    const QByteArray name = pkg.toUtf8();
    QByteArray msg(1, '\x05');
    msg += be32(requestId) + be32(quint32(name.size())) + name + be32(quint32(png.size())) + png;
    sendDeviceMessage(msg);
}

void MirrorServer::onClipboardChanged(const QString &text)
{
    // Clipboard messages are sent only once streaming has begun.
    if (!m_controlS || !m_streaming)
        return;
    const QByteArray t = text.toUtf8();
    QByteArray msg(1, '\x00');
    msg += be32(quint32(t.size())) + t;
    sendDeviceMessage(msg);
}

void MirrorServer::onDisplaySizeChanged()
{
    // Only the live encoder follows display changes. A loop keeps its encoded size.
    if (!m_streaming || m_loop || m_stopped)
        return;
    const QSize s = computeVideoSize();
    if (s == m_videoSize)
        return;
    m_videoSize = s;
    // Sends the session packet, then reopens the encoder at the new size (which also restarts pts)
    // and sends the new config.
    sendSessionPacket(s);
    if (!openEncoder())
        return;
    sendPacket(m_encoder.extradata(), true, false, 0);
}

void MirrorServer::faultSwitched(const QString &name)
{
    if (!m_streaming || m_stopped)
        return;
    if (name == "video-cut") {
        // The cut happens at the fault's count if that count has not been reached yet. Otherwise
        // it happens at the next tick. For example, a fault of 10 with 4 packets sent cuts after
        // 10, and with 12 sent it cuts at once.
        m_cutAfter = m_phone->faultInt("video-cut", 0) > 0 && m_packets < m_phone->faultInt("video-cut", 0)
                         ? m_phone->faultInt("video-cut", 0)
                         : int(m_packets);
    } else if (name == "zero-size") {
        sendSessionPacket(QSize(0, 0));
        log("fault_applied", {{"name", name}});
    } else if (name == "bad-device-msg") {
        // Sends type byte 6 followed by a zero length word.
        QByteArray msg(1, '\x06');
        msg += be32(0);
        sendDeviceMessage(msg);
        log("fault_applied", {{"name", name}});
    } else if (name == "oversized-device-msg") {
        QByteArray msg(1, '\x03');
        // Sends an app-list entry (type 3) whose payload is 300000 bytes.
        msg += be32(0) + be32(300000) + QByteArray(300000, 'A');
        sendDeviceMessage(msg);
        log("fault_applied", {{"name", name}});
    } else if (name == "control-cut") {
        // Only the control connection goes; the picture keeps coming.
        if (m_controlS)
            m_controlS->close();
        log("fault_applied", {{"name", name}});
    } else if (name == "server-exit") {
        emit output("Aborted\n", true);
        stop("server-exit fault", 1);
    }
}

void MirrorServer::stop(const QString &reason, int code)
{
    // Only the first call acts, so exited is emitted once even when several paths call stop().
    if (m_stopped)
        return;
    m_stopped = true;
    m_streaming = false;
    m_videoTimer.stop();
    m_audioTimer.stop();
    if (m_phone) {
        m_phone->unregisterAbstract(m_socketName, this);
        m_phone->removeServer(this);
    }
    // Closes whichever of the three sockets exist.
    for (AdbStream *s : {m_videoS.data(), m_audioS.data(), m_controlS.data()})
        if (s)
            s->close();
    log("server_stop", {{"reason", reason},
                        {"exit", code},
                        {"packets", m_packets},
                        {"bytes", m_bytes},
                        {"skipped", m_skipped},
                        {"started", m_started}});
    emit exited(code);
}

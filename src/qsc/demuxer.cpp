/*
 * Reads the framed H.264 stream from the video socket on its own thread and hands each frame out
 * as an AVPacket through signals. A fixed header gives pts, flags and a length; a session header
 * instead carries a new picture size. Configuration packets wait in m_pending and are merged into
 * the next picture packet. That packet is parsed to mark key frames, copied to any recorder, then
 * emitted. The socket descriptor is shared under m_socketMutex so a blocked read can be broken
 * from another thread.
 */
#include "demuxer.h"

#include "recorder.h"

#include <QDebug>
#include <QtEndian>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace qsc {

namespace {

// FFmpeg calls this from any of its threads; Qt's message log is thread-safe.
void avLogCallback(void *, int level, const char *format, va_list args)
{
    // Only info and more severe messages pass; verbose and debug output is dropped.
    if (level > AV_LOG_INFO || !format)
        return;
    // FFmpeg's texts are printf formats; without their arguments they read
    // "profile %s, level %s", so they are filled in (bounded, never used as
    // a format of our own).
    char filled[1024];
    // Output longer than the buffer is cut to 1023 bytes; a formatting error falls back to the raw
    // format text.
    const int length = vsnprintf(filled, sizeof(filled), format, args);
    QString message = QStringLiteral("[FFmpeg] ")
        + QString::fromUtf8(length >= 0 ? filled : format);
    while (message.endsWith('\n'))
        message.chop(1);
    const QByteArray text = message.toUtf8();
    switch (level) {
    case AV_LOG_PANIC:
    case AV_LOG_FATAL:
        // The most severe level that keeps the process alive: one phone's
        // broken stream must not end every other session.
        qCritical("%s", text.constData());
        break;
    case AV_LOG_ERROR:
        qCritical("%s", text.constData());
        break;
    case AV_LOG_WARNING:
        qWarning("%s", text.constData());
        break;
    default:
        qInfo("%s", text.constData());
        break;
    }
}

// Process-wide and shared by every Demuxer, so network setup runs once however many sessions call
// init.
std::atomic<bool> s_initialised{false};

} // namespace

Demuxer::Demuxer(QObject *parent)
    : QThread(parent)
{
}

Demuxer::~Demuxer()
{
    // The thread is stopped first so run no longer uses the socket.
    stopDecode();
    // A socket installed but never started still lives on our caller's thread.
    if (m_videoSocket)
        delete m_videoSocket.data();
}

bool Demuxer::init()
{
    // The exchange lets only the first caller initialise; a failure clears the flag so a later
    // call tries again.
    if (s_initialised.exchange(true))
        return true;
    if (avformat_network_init() != 0) {
        s_initialised = false;
        return false;
    }
    av_log_set_callback(avLogCallback);
    return true;
}

void Demuxer::deInit()
{
    // Deinitialises only if init succeeded and no deInit has run since.
    if (s_initialised.exchange(false))
        avformat_network_deinit();
}

void Demuxer::installVideoSocket(VideoSocket *videoSocket)
{
    m_videoSocket = videoSocket;
}

void Demuxer::setFrameSize(const QSize &frameSize)
{
    m_frameSize = frameSize;
}

bool Demuxer::startDecode()
{
    if (!m_videoSocket)
        return false;
    {
        std::lock_guard<std::mutex> locker(m_socketMutex);
        // The descriptor is kept apart from the socket object so stopDecode can shut the
        // connection down from another thread without touching the object.
        m_socketDescriptor = m_videoSocket->socketDescriptor();
    }
    // From here on only the demuxer thread touches the socket.
    m_videoSocket->moveToThread(this);
    m_runDone = false;
    start();
    return true;
}

void Demuxer::stopDecode()
{
    {
        std::lock_guard<std::mutex> locker(m_socketMutex);
        // Shutting the socket down makes a read blocked in run return short, so the loop ends and
        // wait() returns; a thread that is not running is left alone.
        if (m_socketDescriptor != -1 && isRunning()) {
#ifdef Q_OS_WIN
            ::shutdown(static_cast<SOCKET>(m_socketDescriptor), SD_BOTH);
#else
            ::shutdown(static_cast<int>(m_socketDescriptor), SHUT_RDWR);
#endif
        }
    }
    wait();
    m_runDone.load(std::memory_order_acquire);
}

void Demuxer::releaseSocket()
{
    std::lock_guard<std::mutex> locker(m_socketMutex);
    if (m_videoSocket) {
        m_videoSocket->close();
        delete m_videoSocket.data();
    }
    m_videoSocket = nullptr;
    m_socketDescriptor = -1;
}

void Demuxer::run()
{
    // Every exit path of run calls this once, so the socket is freed and onStreamStop emitted on
    // the demuxer thread before m_runDone is set.
    auto finish = [this]() {
        m_codecCtx.reset();
        releaseSocket();
        emit onStreamStop();
        m_runDone.store(true, std::memory_order_release);
    };

    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) {
        qCritical("H.264 decoder not found");
        finish();
        return;
    }
    m_codecCtx.reset(avcodec_alloc_context3(codec));
    if (!m_codecCtx) {
        qCritical("Could not allocate codec context");
        finish();
        return;
    }
    // The size from setFrameSize seeds the context until a session header replaces it.
    m_codecCtx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    m_codecCtx->width = m_frameSize.width();
    m_codecCtx->height = m_frameSize.height();
    m_codecCtx->pix_fmt = AV_PIX_FMT_YUV420P;

    m_parser.reset(av_parser_init(AV_CODEC_ID_H264));
    if (!m_parser) {
        qCritical("Could not initialize parser");
        finish();
        return;
    }
    // The server sends whole frames: the parser must not wait for the next one.
    m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;

    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        qCritical("OOM");
        m_parser.reset();
        finish();
        return;
    }

    // Runs until a read fails (socket closed, shut down or out of step) or a packet cannot be
    // handed on; session headers come back as empty packets and are skipped.
    for (;;) {
        if (!recvPacket(packet.get()))
            break;
        if (packet->size == 0) {
            av_packet_unref(packet.get());
            continue;
        }
        const bool ok = pushPacket(packet.get());
        av_packet_unref(packet.get());
        if (!ok)
            break;
    }

    qDebug("End of frames");
    m_pending.reset();
    packet.reset();
    m_parser.reset();
    finish();
}

bool Demuxer::recvPacket(AVPacket *packet)
{
    quint8 header[kHeaderSize];
    if (!m_videoSocket || m_videoSocket->subThreadRecvData(header, kHeaderSize) != kHeaderSize)
        return false;

    // Bytes 0-7 hold the pts and flags, bytes 8-11 the payload length.
    const quint64 ptsFlags = qFromBigEndian<quint64>(header);
    const quint32 length = qFromBigEndian<quint32>(header + 8);

    if (ptsFlags & kFlagSession) {
        // A session header reuses the same bytes: bit 0 of byte 3 marks a client resize, bytes 4-7
        // give the width and 8-11 the height, and no payload follows.
        const bool clientResized = header[3] & 0x01;
        const qint32 width = qFromBigEndian<qint32>(header + 4);
        const qint32 height = qFromBigEndian<qint32>(header + 8);
        if (width <= 0 || height <= 0) {
            qCritical("Invalid video session size");
            return false;
        }
        m_frameSize = QSize(width, height);
        if (m_codecCtx) {
            m_codecCtx->width = width;
            m_codecCtx->height = height;
        }
        emit sessionChanged(m_frameSize, clientResized);
        av_packet_unref(packet);
        return true;
    }

    // Checked before any allocation, since a header read out of step announces an arbitrary size.
    if (length > kMaxPacketSize) {
        qWarning("Video packet of %u bytes is over the %u-byte limit: the stream is out of step, ending the session",
                 length, kMaxPacketSize);
        return false;
    }
    if (!recvPayload(packet, length))
        return false;

    // AV_NOPTS_VALUE is what pushPacket later tests to recognise configuration packets.
    if (ptsFlags & kFlagConfig)
        packet->pts = AV_NOPTS_VALUE;
    else
        packet->pts = static_cast<int64_t>(ptsFlags & kPtsMask);
    packet->dts = packet->pts;
    if (ptsFlags & kFlagKeyFrame)
        packet->flags |= AV_PKT_FLAG_KEY;
    return true;
}

bool Demuxer::recvPayload(AVPacket *packet, quint32 length)
{
    const int total = static_cast<int>(length);
    int received = 0;
    // The packet grows one chunk at a time as bytes arrive, so memory follows what was received
    // rather than the announced length.
    int piece = qMin(total, kReadChunk);
    if (av_new_packet(packet, piece) != 0) {
        qCritical("Could not allocate packet");
        return false;
    }
    for (;;) {
        // The piece > 0 test lets a zero-length payload through with no read: received 0 equals
        // total 0 and an empty packet is returned.
        if (piece > 0 && m_videoSocket->subThreadRecvData(packet->data + received, piece) != piece) {
            av_packet_unref(packet);
            return false;
        }
        received += piece;
        if (received == total)
            return true;
        piece = qMin(total - received, kReadChunk);
        // Growing keeps the bytes already read and extends the buffer by the next piece.
        if (av_grow_packet(packet, piece) != 0) {
            qCritical("Could not allocate packet");
            av_packet_unref(packet);
            return false;
        }
    }
}

bool Demuxer::pushPacket(AVPacket *packet)
{
    const bool isConfig = packet->pts == AV_NOPTS_VALUE;
    AVPacket *deliver = packet;

    // A pending buffer means configuration is waiting: more configuration is appended to it, and
    // the next picture packet is appended and delivered in its place.
    if (m_pending) {
        const int offset = m_pending->size;
        // Only configuration growth is capped here; a picture packet is already bounded by
        // kMaxPacketSize.
        if (isConfig && offset + packet->size > kMaxPendingConfig) {
            qWarning("Configuration packets piled up past %d bytes without a frame: the stream is out of step, "
                     "ending the session",
                     kMaxPendingConfig);
            return false;
        }
        if (av_grow_packet(m_pending.get(), packet->size) != 0) {
            qCritical("Could not grow packet");
            return false;
        }
        std::memcpy(m_pending->data + offset, packet->data, static_cast<size_t>(packet->size));
        if (isConfig) {
            noteConfig(packet, true);
            // The signal gets just this packet, while m_pending holds all configuration so far.
            emit getConfigFrame(packet);
            return true;
        }
        // Example: 30 bytes of configuration followed by a 1000-byte picture deliver one 1030-byte
        // packet with the picture's pts, dts and flags.
        m_pending->pts = packet->pts;
        m_pending->dts = packet->dts;
        m_pending->flags = packet->flags;
        deliver = m_pending.get();
    } else if (isConfig) {
        PacketPtr pending(av_packet_alloc());
        if (!pending || av_new_packet(pending.get(), packet->size) != 0) {
            qCritical("Could not create packet");
            return false;
        }
        std::memcpy(pending->data, packet->data, static_cast<size_t>(packet->size));
        pending->pts = AV_NOPTS_VALUE;
        pending->dts = AV_NOPTS_VALUE;
        m_pending = std::move(pending);
        noteConfig(packet, false);
        emit getConfigFrame(packet);
        return true;
    }

    // The parser runs only for its key-frame verdict; its output buffer is not used.
    parse(deliver);
    deliver->dts = deliver->pts;
    tapFrame(deliver);
    emit getFrame(deliver);
    // Cleared after delivery, so the next configuration starts a fresh buffer.
    m_pending.reset();
    return true;
}

void Demuxer::setRecorder(std::shared_ptr<Recorder> recorder)
{
    std::lock_guard<std::mutex> locker(m_tapMutex);
    m_recorder = std::move(recorder);
    // Marks the recorder as new so the next frame writes the stored configuration before any
    // video.
    m_recorderFresh = true;
}

void Demuxer::noteConfig(const AVPacket *packet, bool follows)
{
    const QByteArray bytes(reinterpret_cast<const char *>(packet->data), packet->size);
    // Configuration arriving while earlier configuration is still pending is added to it;
    // otherwise it replaces what was stored.
    if (follows)
        m_lastConfig += bytes;
    else
        m_lastConfig = bytes;
    m_configChanged = true;
}

void Demuxer::tapFrame(const AVPacket *packet)
{
    // The recorder is copied under the lock and used outside it, so setRecorder on another thread
    // never waits for a write.
    std::shared_ptr<Recorder> recorder;
    bool fresh = false;
    {
        std::lock_guard<std::mutex> locker(m_tapMutex);
        recorder = m_recorder;
        fresh = std::exchange(m_recorderFresh, false);
    }
    if (!recorder)
        return;
    // Configuration goes ahead of the frame for a newly set recorder or after any change.
    if (fresh || m_configChanged)
        recorder->writeConfig(reinterpret_cast<const uint8_t *>(m_lastConfig.constData()), m_lastConfig.size(),
                              m_frameSize);
    m_configChanged = false;
    recorder->writeVideo(packet);
}

void Demuxer::parse(AVPacket *packet)
{
    uint8_t *outData = nullptr;
    int outSize = 0;
    av_parser_parse2(m_parser.get(), m_codecCtx.get(), &outData, &outSize, packet->data,
                     packet->size, AV_NOPTS_VALUE, AV_NOPTS_VALUE, -1);
    if (m_parser->key_frame == 1)
        packet->flags |= AV_PKT_FLAG_KEY;
}

} // namespace qsc

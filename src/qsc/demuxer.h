// Demuxer: one thread per session that reads the video socket's packet stream
// (12-byte headers), rebuilds FFmpeg packets, glues configuration packets to
// the frame that follows them and marks key frames with the H.264 parser.
#pragma once

#include "ffmpegptr.h"
#include "videosocket.h"

#include <QPointer>
#include <QSize>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace qsc {

class Recorder;

class Demuxer : public QThread
{
    Q_OBJECT
public:
    static constexpr int kHeaderSize = 12;
    static constexpr quint64 kFlagSession = quint64(1) << 63;
    static constexpr quint64 kFlagConfig = quint64(1) << 62;
    static constexpr quint64 kFlagKeyFrame = quint64(1) << 61;
    static constexpr quint64 kPtsMask = kFlagKeyFrame - 1;
    // Payloads are read in pieces of this size, so a header that announces a
    // huge length costs memory only as its bytes really arrive.
    static constexpr int kReadChunk = 1 << 20;
    // A phone's access unit stays far below this; a longer one means the
    // stream is out of step, and the session ends instead of buffering it.
    static constexpr quint32 kMaxPacketSize = 16 << 20;
    // Configuration packets waiting for their frame (a few hundred bytes each).
    static constexpr int kMaxPendingConfig = 1 << 20;

    explicit Demuxer(QObject *parent = nullptr);
    ~Demuxer() override;

    // Process-wide FFmpeg state (networking, log forwarding); called once at start-up.
    static bool init();
    static void deInit();

    // Takes ownership of the socket (it must have no parent).
    void installVideoSocket(VideoSocket *videoSocket);
    void setFrameSize(const QSize &frameSize);
    bool startDecode();
    // Wakes a blocked read by shutting the socket down, then joins the thread.
    void stopDecode();
    // Every frame from the next one on also goes to `recorder`, with the
    // latest configuration first (null: none). Any thread.
    void setRecorder(std::shared_ptr<Recorder> recorder);

signals:
    // Emitted on the demuxer thread; the packet is valid only during the emission.
    void getFrame(AVPacket *packet);
    void getConfigFrame(AVPacket *packet);
    void sessionChanged(const QSize &size, bool clientResized);
    void onStreamStop();

protected:
    void run() override;

private:
    bool recvPacket(AVPacket *packet);
    bool recvPayload(AVPacket *packet, quint32 length);
    bool pushPacket(AVPacket *packet);
    void parse(AVPacket *packet);
    void releaseSocket();
    void noteConfig(const AVPacket *packet, bool follows);
    void tapFrame(const AVPacket *packet);

    QPointer<VideoSocket> m_videoSocket;
    QSize m_frameSize;
    CodecContextPtr m_codecCtx;
    ParserPtr m_parser;
    PacketPtr m_pending;
    // Guards the descriptor that stopDecode shuts down from the caller's thread.
    std::mutex m_socketMutex;
    qintptr m_socketDescriptor = -1;
    // Published after the thread's last emission: QThread::wait's own hand-off
    // is invisible to ThreadSanitizer, this one is not.
    std::atomic<bool> m_runDone{false};
    // The recording tap: the pointer is swapped from the caller's thread.
    std::mutex m_tapMutex;
    std::shared_ptr<Recorder> m_recorder;
    bool m_recorderFresh = false;
    // Demuxer thread only: the last configuration, for a recorder attached later.
    QByteArray m_lastConfig;
    bool m_configChanged = false;
};

} // namespace qsc

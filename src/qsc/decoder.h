// Decoder: turns a session's H.264 packets into YUV frames on the demuxer
// thread and hands the newest one to the frame callback on its own thread,
// through a two-frame VideoBuffer.
#pragma once

#include "ffmpegptr.h"
#include "idecoder.h"
#include "videobuffer.h"

#include <QVector>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace qsc {

class Decoder : public IDecoder
{
    Q_OBJECT
public:
    // Runs on the decoder's thread with the buffer locked; the frame is valid
    // only during the call.
    using FrameCallback = std::function<void(AVFrame *frame)>;

    static constexpr int kDefaultThreads = 2;
    static constexpr int kMaxThreads = 8;

    explicit Decoder(FrameCallback onFrame, QObject *parent = nullptr);
    ~Decoder() override;

    bool open() override;
    void close() override;
    bool push(const AVPacket *packet) override;
    void peekFrame(RgbCallback onFrame) override;
    void onVideoSessionChanged(const QSize &size) override;
    void setRenderExpiredFrames(bool renderExpiredFrames) override;

    // Decoding threads of the next open; 0 (the default) takes decoderThreadCount().
    // One thread starts none besides the demuxer's own.
    void setThreadCount(int count) { m_threads = count; }
    // Gathered: frames wait for a tick shared by every gathering decoder of
    // this thread (kGatherMs) instead of each waking the thread on its own.
    // For slow streams whose picture may come a little late.
    void setGatherFrames(bool on);
    // For the next open: no deblocking and FFmpeg's fast shortcuts, for a
    // picture shown small where the difference does not show.
    void setFastDecoding(bool on) { m_fast = on; }
    bool gathersFrames() const { return m_gather; }
    static constexpr int kGatherMs = 200;
    bool isOpened() const { return m_isCodecCtxOpen; }
    // Session thread: payload bytes and frames so far; the latencies since the last call.
    quint64 bytesReceived() const { return m_bytes.load(); }
    quint64 framesDecoded() const { return m_decoded.load(); }
    QVector<qint32> takeLatencies();
    const VideoBuffer *videoBuffer() const { return m_vb.get(); }
    // "VAREL_DECODER_THREADS" read once per process.
    static int decoderThreadCount();
    // A decimal count from 1 to 8, anything else gives the default of 2.
    static int parseThreadCount(const QByteArray &text);

signals:
    void newFrame();

private:
    void pushFrame();
    void onNewFrame();
    friend class FrameTick;

    std::unique_ptr<VideoBuffer> m_vb;
    int m_threads = 0;
    bool m_fast = false;
    std::atomic<bool> m_gather{false};
    std::atomic<bool> m_gatheredFrame{false};
    // Held by push for a whole packet, so close can free the context only once
    // a push that it just released from waiting has left.
    std::mutex m_codecMutex;
    CodecContextPtr m_codecCtx;
    bool m_isCodecCtxOpen = false;
    // Set on the session thread, carried out by the demuxer thread before its
    // next packet: the codec context is never used by two threads at once.
    std::atomic<bool> m_flushRequested{false};
    FrameCallback m_onFrame;

    // When each recent packet arrived, by pts (frames leave in packet order;
    // a small ring is enough).
    struct Arrival
    {
        int64_t pts = 0;
        qint64 atUs = 0;
    };
    static constexpr int kArrivals = 64;
    std::mutex m_arrivalMutex;
    std::array<Arrival, kArrivals> m_arrivals{};
    int m_nextArrival = 0;
    std::atomic<quint64> m_bytes{0};
    std::atomic<quint64> m_decoded{0};
    QVector<qint32> m_latencies;
    qint64 arrivalOf(int64_t pts);
};

} // namespace qsc

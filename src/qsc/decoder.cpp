#include "decoder.h"

#include <QDebug>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <limits>

namespace qsc {

namespace {
qint64 steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
// Latencies kept between two looks at most; a session nobody reads keeps the latest.
constexpr int kMaxLatencies = 4096;
} // namespace

// The shared tick of one thread's gathering decoders. Every wake-up of the
// session thread polls the sockets and processes of every session, so a
// hundred slow streams each waking it once a second cost more than their
// decoding; one tick hands all their frames over together.
class FrameTick : public QObject
{
public:
    static void add(Decoder *decoder)
    {
        FrameTick *tick = forThisThread();
        tick->m_decoders.insert(decoder);
        if (!tick->m_timer.isActive())
            tick->m_timer.start();
    }
    static void remove(Decoder *decoder)
    {
        FrameTick *tick = forThisThread();
        tick->m_decoders.remove(decoder);
        if (tick->m_decoders.isEmpty())
            tick->m_timer.stop();
    }

private:
    FrameTick()
    {
        m_timer.setInterval(Decoder::kGatherMs);
        connect(&m_timer, &QTimer::timeout, this, &FrameTick::deliver);
    }
    // Kept for the thread's life: a decoder may go while its tick runs.
    static FrameTick *forThisThread()
    {
        thread_local FrameTick *tick = new FrameTick;
        return tick;
    }
    void deliver()
    {
        // A frame's observers may end sessions: each decoder is looked up again.
        const QSet<Decoder *> decoders = m_decoders;
        for (Decoder *decoder : decoders) {
            if (m_decoders.contains(decoder) && decoder->m_gatheredFrame.exchange(false))
                decoder->onNewFrame();
        }
    }

    QTimer m_timer;
    QSet<Decoder *> m_decoders;
};

Decoder::Decoder(FrameCallback onFrame, QObject *parent)
    : IDecoder(parent)
    , m_vb(new VideoBuffer())
    , m_onFrame(std::move(onFrame))
{
    m_vb->init();
    connect(this, &Decoder::newFrame, this, &Decoder::onNewFrame, Qt::QueuedConnection);
    connect(m_vb.get(), &VideoBuffer::updateFPS, this, &IDecoder::updateFPS);
}

Decoder::~Decoder()
{
    setGatherFrames(false);
    close();
    m_vb->deInit();
}

int Decoder::parseThreadCount(const QByteArray &text)
{
    bool ok = false;
    const int count = text.trimmed().toInt(&ok, 10);
    return ok && count >= 1 && count <= kMaxThreads ? count : kDefaultThreads;
}

int Decoder::decoderThreadCount()
{
    static const int count = parseThreadCount(qgetenv("VAREL_DECODER_THREADS"));
    return count;
}

bool Decoder::open()
{
    std::lock_guard<std::mutex> locker(m_codecMutex);
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) {
        qCritical("H.264 decoder not found");
        return false;
    }
    m_codecCtx.reset(avcodec_alloc_context3(codec));
    if (!m_codecCtx) {
        qCritical("Could not allocate decoder context");
        return false;
    }
    const int threads = m_threads >= 1 && m_threads <= kMaxThreads ? m_threads : decoderThreadCount();
    m_codecCtx->thread_count = threads;
    m_codecCtx->thread_type = threads > 1 ? FF_THREAD_SLICE : 0;
    if (m_fast) {
        m_codecCtx->skip_loop_filter = AVDISCARD_ALL;
        m_codecCtx->flags2 |= AV_CODEC_FLAG2_FAST;
    }
    if (avcodec_open2(m_codecCtx.get(), codec, nullptr) >= 0) {
        m_isCodecCtxOpen = true;
        return true;
    }

    qWarning("H.264 decoder: threaded open failed, retry single-thread");
    m_codecCtx.reset(avcodec_alloc_context3(codec));
    if (!m_codecCtx) {
        qCritical("Could not allocate decoder context (retry)");
        return false;
    }
    if (avcodec_open2(m_codecCtx.get(), codec, nullptr) < 0) {
        qCritical("Could not open H.264 codec");
        m_codecCtx.reset();
        return false;
    }
    m_isCodecCtxOpen = true;
    return true;
}

void Decoder::close()
{
    if (m_vb)
        m_vb->interrupt();
    std::lock_guard<std::mutex> locker(m_codecMutex);
    // Freeing the context also closes an opened codec.
    m_codecCtx.reset();
    m_isCodecCtxOpen = false;
}

bool Decoder::push(const AVPacket *packet)
{
    std::lock_guard<std::mutex> locker(m_codecMutex);
    if (!m_codecCtx || !m_vb)
        return false;
    if (m_flushRequested.exchange(false))
        avcodec_flush_buffers(m_codecCtx.get());
    m_bytes += quint64(qMax(0, packet->size));
    if (packet->pts != AV_NOPTS_VALUE) {
        std::lock_guard<std::mutex> lock(m_arrivalMutex);
        m_arrivals[size_t(m_nextArrival)] = {packet->pts, steadyUs()};
        m_nextArrival = (m_nextArrival + 1) % kArrivals;
    }

    int ret = avcodec_send_packet(m_codecCtx.get(), packet);
    if (ret < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(ret, text, sizeof(text));
        qCritical("Could not send video packet: %s", text);
        return false;
    }
    // One packet may give more than one frame; take them all so none waits
    // for the next packet.
    for (;;) {
        ret = avcodec_receive_frame(m_codecCtx.get(), m_vb->decodingFrame());
        if (ret == 0) {
            ++m_decoded;
            pushFrame();
            continue;
        }
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        qCritical("Could not receive video frame: %d", ret);
        return false;
    }
}

void Decoder::pushFrame()
{
    bool previousFrameSkipped = false;
    m_vb->offerDecodedFrame(previousFrameSkipped);
    if (m_gather) {
        m_gatheredFrame = true;
        return;
    }
    // A skipped frame still has its delivery queued; it will pick up this one.
    if (!previousFrameSkipped)
        emit newFrame();
}

void Decoder::setGatherFrames(bool on)
{
    if (on == m_gather)
        return;
    m_gather = on;
    if (on)
        FrameTick::add(this);
    else
        FrameTick::remove(this);
}

void Decoder::onNewFrame()
{
    if (!m_onFrame)
        return;
    m_vb->lock();
    AVFrame *frame = m_vb->consumeRenderedFrame();
    m_onFrame(frame);
    const qint64 arrived = frame ? arrivalOf(frame->pts) : 0;
    m_vb->unLock();
    if (arrived > 0) {
        if (m_latencies.size() >= kMaxLatencies)
            m_latencies.remove(0, kMaxLatencies / 2);
        m_latencies << qint32(qBound<qint64>(0, steadyUs() - arrived, std::numeric_limits<qint32>::max()));
    }
}

qint64 Decoder::arrivalOf(int64_t pts)
{
    if (pts == AV_NOPTS_VALUE)
        return 0;
    std::lock_guard<std::mutex> lock(m_arrivalMutex);
    for (const Arrival &a : m_arrivals) {
        if (a.atUs > 0 && a.pts == pts)
            return a.atUs;
    }
    return 0;
}

QVector<qint32> Decoder::takeLatencies()
{
    QVector<qint32> taken;
    taken.swap(m_latencies);
    return taken;
}

void Decoder::peekFrame(RgbCallback onFrame)
{
    m_vb->peekRenderedFrame(onFrame);
}

void Decoder::onVideoSessionChanged(const QSize &)
{
    if (m_codecCtx)
        m_flushRequested = true;
}

void Decoder::setRenderExpiredFrames(bool renderExpiredFrames)
{
    m_vb->setRenderExpiredFrames(renderExpiredFrames);
}

} // namespace qsc

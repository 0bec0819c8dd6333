/*
 * Keeps two AVFrames that swap roles under one mutex: the demuxer decodes into one and
 * offerDecodedFrame swaps it in as the frame to render, while the session thread takes that frame
 * with consumeRenderedFrame between lock() and unLock(). m_renderingFrameConsumed records whether
 * the current rendering frame was taken. Without expired-frame rendering an untaken frame is
 * counted as skipped and overwritten; with it the offer blocks until the frame is taken or
 * interrupt() is called. The FPS counter runs from init to deInit and its updates are re-emitted.
 */
#include "videobuffer.h"

#include "avframeconvert.h"
#include "ffmpegptr.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}


namespace qsc {

VideoBuffer::VideoBuffer(QObject *parent)
    : QObject(parent)
{
    connect(&m_fpsCounter, &FpsCounter::updateFPS, this, &VideoBuffer::updateFPS);
}

VideoBuffer::~VideoBuffer()
{
    deInit();
}

bool VideoBuffer::init()
{
    // Already initialised: a repeated call keeps the existing frames.
    if (m_decodingFrame)
        return true;
    FramePtr decoding(av_frame_alloc());
    FramePtr rendering(av_frame_alloc());
    // Both frames are allocated before either is published, so a failure leaves the buffer
    // uninitialised.
    if (!decoding || !rendering)
        return false;
    std::unique_lock<std::mutex> locker(m_mutex);
    m_decodingFrame = decoding.release();
    m_renderingFrame = rendering.release();
    // Starts as consumed, so the first offer counts nothing as skipped.
    m_renderingFrameConsumed = true;
    m_interrupted = false;
    locker.unlock();
    m_fpsCounter.start();
    return true;
}

void VideoBuffer::deInit()
{
    m_fpsCounter.stop();
    std::unique_lock<std::mutex> locker(m_mutex);
    av_frame_free(&m_decodingFrame);
    av_frame_free(&m_renderingFrame);
}

void VideoBuffer::lock()
{
    m_mutex.lock();
}

void VideoBuffer::unLock()
{
    m_mutex.unlock();
}

void VideoBuffer::setRenderExpiredFrames(bool renderExpiredFrames)
{
    std::unique_lock<std::mutex> locker(m_mutex);
    m_renderExpiredFrames = renderExpiredFrames;
    // A decoder waiting under the old mode must not stay blocked.
    m_renderingFrameConsumedCond.notify_all();
}

AVFrame *VideoBuffer::decodingFrame()
{
    return m_decodingFrame;
}

void VideoBuffer::offerDecodedFrame(bool &previousFrameSkipped)
{
    std::unique_lock<std::mutex> locker(m_mutex);
    if (m_renderExpiredFrames) {
        // Rechecks the mode on each wake-up, since setRenderExpiredFrames can switch it off while
        // the decoder waits.
        while (m_renderExpiredFrames && !m_renderingFrameConsumed && !m_interrupted)
            m_renderingFrameConsumedCond.wait(locker);
    } else if (m_fpsCounter.isStarted() && !m_renderingFrameConsumed) {
        m_fpsCounter.addSkippedFrame();
    }
    swap();
    // Read before the flag is reset: true when the frame just replaced was never taken.
    previousFrameSkipped = !m_renderingFrameConsumed;
    m_renderingFrameConsumed = false;
}

AVFrame *VideoBuffer::consumeRenderedFrame()
{
    // Takes no lock itself; the caller must hold the mutex through lock().
    m_renderingFrameConsumed = true;
    if (m_fpsCounter.isStarted())
        m_fpsCounter.addRenderedFrame();
    if (m_renderExpiredFrames)
        m_renderingFrameConsumedCond.notify_one();
    return m_renderingFrame;
}

void VideoBuffer::peekRenderedFrame(const RgbCallback &onFrame)
{
    if (!onFrame)
        return;
    std::unique_lock<std::mutex> locker(m_mutex);
    if (!m_renderingFrame)
        return;
    const int width = m_renderingFrame->width;
    const int height = m_renderingFrame->height;
    if (width <= 0 || height <= 0 || !m_renderingFrame->data[0])
        return;
    // A negative (unset) format is treated as YUV420P.
    const AVPixelFormat srcFormat = m_renderingFrame->format >= 0
        ? static_cast<AVPixelFormat>(m_renderingFrame->format)
        : AV_PIX_FMT_YUV420P;

    // Alignment 4 with 4 bytes per pixel gives rows of exactly 4 × width bytes, e.g. 4320 bytes
    // for a width of 1080.
    const int size = av_image_get_buffer_size(AV_PIX_FMT_BGRA, width, height, 4);
    if (size <= 0)
        return;
    std::unique_ptr<uint8_t, decltype(&av_free)> bytes(static_cast<uint8_t *>(av_malloc(size)), &av_free);
    FramePtr rgbFrame(av_frame_alloc());
    if (!bytes || !rgbFrame)
        return;
    if (av_image_fill_arrays(rgbFrame->data, rgbFrame->linesize, bytes.get(), AV_PIX_FMT_BGRA, width,
                             height, 4)
        < 0)
        return;

    AVFrameConvert convert;
    convert.setSrcFrameInfo(width, height, srcFormat);
    convert.setDstFrameInfo(width, height, AV_PIX_FMT_BGRA);
    if (!convert.init() || !convert.convert(m_renderingFrame, rgbFrame.get()))
        return;
    convert.deInit();
    rgbFrame.reset();
    // The callback runs on the private copy after the lock is released, so it does not hold up the
    // decoder.
    locker.unlock();
    onFrame(width, height, bytes.get());
}

void VideoBuffer::interrupt()
{
    std::unique_lock<std::mutex> locker(m_mutex);
    // Only waiting mode can leave a decoder blocked, so only then is the flag set; init is what
    // clears it again.
    if (m_renderExpiredFrames) {
        m_interrupted = true;
        m_renderingFrameConsumedCond.notify_one();
    }
}

void VideoBuffer::swap()
{
    // Swaps pointers only; no pixel data moves.
    std::swap(m_decodingFrame, m_renderingFrame);
}

} // namespace qsc

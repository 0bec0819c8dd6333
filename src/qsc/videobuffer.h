// VideoBuffer: the two-frame exchange between the demuxer thread (which
// decodes into one frame) and the session thread (which takes the other).
// By default a frame nobody took is replaced; in waiting mode the decoder waits.
#pragma once

#include "fpscounter.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>

struct AVFrame;

namespace qsc {

class VideoBuffer : public QObject
{
    Q_OBJECT
public:
    // Receives width, height and the BGRA bytes (rows of 4 × width bytes).
    using RgbCallback = std::function<void(int width, int height, uint8_t *dataRGB32)>;

    explicit VideoBuffer(QObject *parent = nullptr);
    ~VideoBuffer() override;

    bool init();
    void deInit();
    void lock();
    void unLock();
    void setRenderExpiredFrames(bool renderExpiredFrames);

    // Demuxer thread: the frame the decoder writes into; nobody else touches it.
    AVFrame *decodingFrame();
    // Demuxer thread: publishes the decoding frame. previousFrameSkipped tells
    // that the previous one was never taken, so a delivery is still pending.
    void offerDecodedFrame(bool &previousFrameSkipped);
    // Session thread, with the lock held: takes the newest frame.
    AVFrame *consumeRenderedFrame();
    // Session thread: the newest frame as 32-bit RGB; no call when there is none.
    void peekRenderedFrame(const RgbCallback &onFrame);
    // Releases a decoder waiting in waiting mode (used when closing).
    void interrupt();

    const FpsCounter &fpsCounter() const { return m_fpsCounter; }

signals:
    void updateFPS(unsigned int fps);

private:
    void swap();

    AVFrame *m_decodingFrame = nullptr;
    AVFrame *m_renderingFrame = nullptr;
    // Standard primitives: their hand-offs are visible to ThreadSanitizer.
    std::mutex m_mutex;
    std::condition_variable m_renderingFrameConsumedCond;
    bool m_renderingFrameConsumed = true;
    bool m_renderExpiredFrames = false;
    bool m_interrupted = false;
    FpsCounter m_fpsCounter;
};

} // namespace qsc

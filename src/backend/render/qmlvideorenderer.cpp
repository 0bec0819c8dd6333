/*
 * Implements a device's item that draws nothing itself. It tracks the stream's frame size, frame
 * rate, quality and health for the interface, keeps a reference to the latest decoded frame, and
 * hands frames to its FluentVideoFrameSource, which presents them to VideoOutput surfaces. It
 * plays the device's PCM through an AudioPlayer made on first use. It turns touch, key and text
 * requests into events for the device found by its key, and converts the held frame into an image
 * for snapshots. m_frameMutex guards m_lastFrame and m_imageMutex guards the cached image.
 */
#include "render/qmlvideorenderer.h"

#include "render/audioplayer.h"
#include "render/fluentvideoframesource.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"

#include <QDateTime>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/macros.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {
const QSize kDefaultFrameSize(720, 1280);
}

// The item gets no parent item; the object parent is set below, so this item is never part of the
// visual tree.
QmlVideoRenderer::QmlVideoRenderer(QObject *parent)
    : QQuickItem(nullptr)
    , m_lastFrame(av_frame_alloc())
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    // A QObject child of the device, never part of the visual item tree.
    QObject::setParent(parent);
    // With no content and no mouse or hover input, the device receives input only through the
    // inject methods.
    setFlag(ItemHasContents, false);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    m_frameSource = new FluentVideoFrameSource(this);
}

QmlVideoRenderer::~QmlVideoRenderer()
{
    // The player is stopped before it is deleted, which releases its output and timer first.
    if (m_audioPlayer) {
        m_audioPlayer->stop();
        delete m_audioPlayer;
    }
    // The frame is freed under its lock, like every other access to m_lastFrame.
    QMutexLocker lock(&m_frameMutex);
    av_frame_free(&m_lastFrame);
}

qreal QmlVideoRenderer::widthHeightRatio() const
{
    if (m_frameSize.isValid() && m_frameSize.height() > 0)
        return qreal(m_frameSize.width()) / qreal(m_frameSize.height());
    // 0.5625 is 720 / 1280, the same portrait default as kDefaultFrameSize.
    return 0.5625;
}

void QmlVideoRenderer::setPreviewPixelSize(const QSize &size)
{
    // Any size with a non-positive side is stored as an invalid QSize, so (0, 300) and (-1, -1)
    // compare equal and emit only once.
    const QSize stored = (size.width() <= 0 || size.height() <= 0) ? QSize() : size;
    if (stored == m_previewPixelSize)
        return;
    m_previewPixelSize = stored;
    emit previewPixelSizeChanged();
}

void QmlVideoRenderer::setRenderingEnabled(bool enabled)
{
    if (enabled == m_renderingEnabled)
        return;
    m_renderingEnabled = enabled;
    emit renderingEnabledChanged();
}

void QmlVideoRenderer::setStreamQuality(bool thumbnail, bool switching)
{
    // Both values are compared together; one signal is emitted when either of them changes.
    if (thumbnail == m_thumbnail && switching == m_switchingQuality)
        return;
    m_thumbnail = thumbnail;
    m_switchingQuality = switching;
    emit streamQualityChanged();
}

void QmlVideoRenderer::setHealth(const QVariantMap &health)
{
    if (health == m_health)
        return;
    m_health = health;
    emit healthChanged();
}

QObject *QmlVideoRenderer::videoFrameSource() const
{
    return m_frameSource;
}

void QmlVideoRenderer::setViewportSize(const QSize &size)
{
    if (size == m_viewportSize)
        return;
    m_viewportSize = size;
    emit viewportSizeChanged();
}

QSize QmlVideoRenderer::getLastFrame(bool)
{
    QMutexLocker lock(&m_frameMutex);
    return m_lastFrame->width > 0 ? QSize(m_lastFrame->width, m_lastFrame->height) : kDefaultFrameSize;
}

void QmlVideoRenderer::clearFrame()
{
    {
        QMutexLocker lock(&m_frameMutex);
        av_frame_unref(m_lastFrame);
    }
    {
        QMutexLocker lock(&m_imageMutex);
        m_cachedImage = QImage();
    }
    m_frameSource->clearFrame();
    m_frameSize = QSize();
}

void QmlVideoRenderer::setFrameSize(const QSize &size)
{
    const QSize old = m_frameSize;
    m_frameSize = size;
    // For example, a size of 1080×2400 emits 0.45.
    if (size != old)
        emit widthHeightRatioChanged(qreal(size.width()) / qreal(size.height()));
}

void QmlVideoRenderer::onFrameRef(AVFrame *frame)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return;
    const QSize old = m_frameSize;
    // The size is tracked even while rendering is off, so hidden tiles still report the right
    // ratio.
    m_frameSize = QSize(frame->width, frame->height);
    // Off-screen tiles keep their last picture and present nothing.
    if (m_renderingEnabled) {
        {
            QMutexLocker lock(&m_frameMutex);
            av_frame_unref(m_lastFrame);
            av_frame_ref(m_lastFrame, frame);
        }
        m_frameSource->recvFrame(frame);
        ++m_framesShown;
    }
    if (m_frameSize != old)
        emit widthHeightRatioChanged(qreal(frame->width) / qreal(frame->height));

    // m_frameCount counts every frame for the rate, while m_framesShown counts only the frames
    // presented.
    ++m_frameCount;
    const qint64 now = m_clock();
    if (m_windowStart == 0)
        m_windowStart = now;
    const qint64 elapsed = now - m_windowStart;
    // The window closes on the first frame at or after kFpsWindowMs, so elapsed may be longer than
    // that. For example, 45 frames over 1500 ms give 45 × 1000 / 1500 = 30.
    if (elapsed >= kFpsWindowMs) {
        emit fpsChanged(int(qint64(m_frameCount) * 1000 / elapsed));
        m_frameCount = 0;
        m_windowStart = now;
    }
}

// This path only updates the size; its pixel planes are not read.
void QmlVideoRenderer::onFrame(int width, int height, uint8_t *, uint8_t *, uint8_t *, int, int, int)
{
    if (width <= 0 || height <= 0)
        return;
    setFrameSize(QSize(width, height));
}

void QmlVideoRenderer::updateFPS(unsigned int fps)
{
    emit fpsChanged(int(fps));
}

QImage QmlVideoRenderer::currentImage()
{
    AVFrame *frame = av_frame_alloc();
    if (!frame)
        return {};
    {
        QMutexLocker lock(&m_frameMutex);
        // The reference is taken under the lock and the conversion runs on it unlocked, so new
        // frames can replace m_lastFrame in the meantime.
        if (m_lastFrame->width < 1 || m_lastFrame->height < 1 || av_frame_ref(frame, m_lastFrame) < 0) {
            av_frame_free(&frame);
            return {};
        }
    }
    // swscale's vector code may write past a row's end: give it aligned rows and slack.
    const int stride = FFALIGN(frame->width * 4, 64);
    auto *pixels = static_cast<uchar *>(av_malloc(size_t(stride) * size_t(frame->height) + 64));
    // The image frees the buffer with av_free once its last copy is gone.
    QImage image = pixels ? QImage(pixels, frame->width, frame->height, stride, QImage::Format_RGB32, av_free, pixels)
                          : QImage();
    // The source is read as YUV420P. BGRA bytes match the byte layout of Format_RGB32 on a
    // little-endian machine.
    SwsContext *sws = sws_getContext(frame->width, frame->height, AV_PIX_FMT_YUV420P, frame->width, frame->height,
                                     AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws || image.isNull()) {
        sws_freeContext(sws);
        av_frame_free(&frame);
        return {};
    }
    uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sws_freeContext(sws);
    av_frame_free(&frame);
    // The cached image shares its pixels with the one returned.
    QMutexLocker lock(&m_imageMutex);
    m_cachedImage = image;
    return image;
}

void QmlVideoRenderer::primeFrom(QmlVideoRenderer *other)
{
    if (other)
        m_frameSource->primeFrom(other->frameSource());
}

void QmlVideoRenderer::setAudioEnabled(bool enabled)
{
    if (enabled == m_audioEnabled)
        return;
    m_audioEnabled = enabled;
    if (enabled) {
        // The player is created once and reused; turning audio off stops it but keeps the object.
        if (!m_audioPlayer)
            m_audioPlayer = new AudioPlayer(this);
        m_audioPlayer->start();
    } else if (m_audioPlayer) {
        m_audioPlayer->stop();
    }
}

void QmlVideoRenderer::onAudioData(quint64, const QByteArray &pcm)
{
    if (!m_firstAudioLogged) {
        m_firstAudioLogged = true;
        qInfo() << "[audio] first packet received, bytes=" << pcm.size() << "enabled=" << m_audioEnabled
                << "playerRunning=" << (m_audioPlayer && m_audioPlayer->isRunning());
    }
    // Packets that arrive while audio is off are dropped, not queued.
    if (m_audioEnabled && m_audioPlayer)
        m_audioPlayer->pushPcm(pcm);
}

QString QmlVideoRenderer::targetKey() const
{
    // A control key, when set, takes the place of the serial.
    return m_controlKey.isEmpty() ? m_serial : m_controlKey;
}

QPointer<qsc::IDevice> QmlVideoRenderer::targetDevice() const
{
    const QString key = targetKey();
    if (key.isEmpty())
        return {};
    // The device is looked up on each call and may be absent.
    return qsc::IDeviceManage::getInstance().getDevice(key);
}

QSize QmlVideoRenderer::showSize() const
{
    // The viewport size, when set, is used in place of the item's own size.
    if (m_viewportSize.isValid() && !m_viewportSize.isEmpty())
        return m_viewportSize;
    return QSize(int(width()), int(height()));
}

void QmlVideoRenderer::injectTouch(int action, qreal x, qreal y)
{
    QPointer<qsc::IDevice> device = targetDevice();
    if (!device)
        return;
    QEvent::Type type;
    Qt::MouseButtons buttons = Qt::LeftButton;
    switch (action) {
    // Action codes: 0 is a press, 1 a release with no buttons held, 2 a move; any other code does
    // nothing.
    case 0: type = QEvent::MouseButtonPress; break;
    case 1: type = QEvent::MouseButtonRelease; buttons = Qt::NoButton; break;
    case 2: type = QEvent::MouseMove; break;
    default: return;
    }
    // Before any frame arrives, coordinates are mapped against 720×1280.
    const QSize frame = (m_frameSize.isValid() && !m_frameSize.isEmpty()) ? m_frameSize : kDefaultFrameSize;
    const QPointF pos(x, y);
    QMouseEvent event(type, pos, pos, pos, Qt::LeftButton, buttons, Qt::NoModifier);
    device->mouseEvent(&event, frame, showSize());
}

void QmlVideoRenderer::injectKey(int keyCode)
{
    QPointer<qsc::IDevice> device = targetDevice();
    if (!device)
        return;
    const QSize frame = m_frameSize.isValid() ? m_frameSize : kDefaultFrameSize;
    QKeyEvent press(QEvent::KeyPress, keyCode, Qt::NoModifier, QString(), false, 1);
    QKeyEvent release(QEvent::KeyRelease, keyCode, Qt::NoModifier, QString(), false, 1);
    device->keyEvent(&press, frame, showSize());
    // The QPointer is checked again because the device may be gone after handling the press.
    if (device)
        device->keyEvent(&release, frame, showSize());
}

void QmlVideoRenderer::injectText(const QString &text)
{
    if (QPointer<qsc::IDevice> device = targetDevice())
        device->postTextInput(text);
}

QSGNode *QmlVideoRenderer::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // Nothing is drawn here, since ItemHasContents is off; the old node is returned unchanged.
    return oldNode;
}

void QmlVideoRenderer::releaseResources()
{
    QQuickItem::releaseResources();
}

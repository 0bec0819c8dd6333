// Bridge between one phone's session and the user interface: observes the
// session's frames, rate and audio, keeps the latest frame for screenshots,
// and feeds its frame source, which a VideoOutput shows. It draws nothing
// itself. Input requests from the interface go to the session it is keyed to.
#pragma once

#include "session/deviceobserver.h"

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <QVariantMap>

class AudioPlayer;
namespace qsc {
class IDevice;
}
class FluentVideoFrameSource;

class QmlVideoRenderer : public QQuickItem, public qsc::DeviceObserver
{
    Q_OBJECT
    Q_PROPERTY(qreal widthHeightRatio READ widthHeightRatio NOTIFY widthHeightRatioChanged)
    Q_PROPERTY(QSize previewPixelSize READ previewPixelSize WRITE setPreviewPixelSize NOTIFY previewPixelSizeChanged)
    Q_PROPERTY(bool renderingEnabled READ renderingEnabled WRITE setRenderingEnabled NOTIFY renderingEnabledChanged)
    Q_PROPERTY(QObject *videoFrameSource READ videoFrameSource CONSTANT)
    Q_PROPERTY(QSize viewportSize READ viewportSize WRITE setViewportSize NOTIFY viewportSizeChanged)
    // The session streams a thumbnail (a phone out of view), and its stream is
    // being restarted at another quality: the surface keeps the last picture.
    Q_PROPERTY(bool thumbnail READ thumbnail NOTIFY streamQualityChanged)
    Q_PROPERTY(bool switchingQuality READ switchingQuality NOTIFY streamQualityChanged)
    // The stream's health as the mirror manager last measured it (see StreamHealth).
    Q_PROPERTY(QVariantMap health READ health NOTIFY healthChanged)

public:
    static constexpr int kFpsWindowMs = 2000;

    explicit QmlVideoRenderer(QObject *parent = nullptr);
    ~QmlVideoRenderer() override;

    qreal widthHeightRatio() const;
    QSize previewPixelSize() const { return m_previewPixelSize; }
    void setPreviewPixelSize(const QSize &size);
    bool renderingEnabled() const { return m_renderingEnabled; }
    void setRenderingEnabled(bool enabled);
    QObject *videoFrameSource() const;
    QSize viewportSize() const { return m_viewportSize; }
    void setViewportSize(const QSize &size);

    Q_INVOKABLE QSize getLastFrame(bool requestFrame);
    Q_INVOKABLE QSize getLastFrame() { return getLastFrame(false); }
    Q_INVOKABLE QSize frameSizeQml() const { return m_frameSize; }
    Q_INVOKABLE void clearFrame();
    Q_INVOKABLE void injectTouch(int action, qreal x, qreal y);
    Q_INVOKABLE void injectKey(int keyCode);
    Q_INVOKABLE void injectText(const QString &text);

    void setSerial(const QString &serial) { m_serial = serial; }
    QString serial() const { return m_serial; }
    void setControlKey(const QString &key) { m_controlKey = key; }
    QString controlKey() const { return m_controlKey; }
    FluentVideoFrameSource *frameSource() const { return m_frameSource; }
    QSize frameSize() const { return m_frameSize; }
    QImage currentImage();
    void primeFrom(QmlVideoRenderer *other);
    void setAudioEnabled(bool enabled);
    AudioPlayer *audioPlayer() const { return m_audioPlayer; }
    bool thumbnail() const { return m_thumbnail; }
    bool switchingQuality() const { return m_switchingQuality; }
    void setStreamQuality(bool thumbnail, bool switching);
    QVariantMap health() const { return m_health; }
    void setHealth(const QVariantMap &health);
    // Frames put on the surface (none while rendering is off), in total.
    quint64 framesShown() const { return m_framesShown; }

    // Session observer, called on the session's (user-interface) thread.
    void onFrame(int width, int height, uint8_t *dataY, uint8_t *dataU, uint8_t *dataV, int linesizeY, int linesizeU,
                 int linesizeV) override;
    void onFrameRef(AVFrame *frame) override;
    void updateFPS(unsigned int fps) override;
    void onAudioData(quint64 pts, const QByteArray &pcm) override;

    // Milliseconds since the epoch; replaceable so tests can drive the rate window.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    void fpsChanged(int fps);
    void widthHeightRatioChanged(qreal ratio);
    void previewPixelSizeChanged();
    void renderingEnabledChanged();
    void viewportSizeChanged();
    void streamQualityChanged();
    void healthChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void releaseResources() override;

private:
    QString targetKey() const;
    // The session this surface's input goes to, when it runs.
    QPointer<qsc::IDevice> targetDevice() const;
    QSize showSize() const;
    void setFrameSize(const QSize &size);

    QMutex m_frameMutex;
    AVFrame *m_lastFrame = nullptr;
    AudioPlayer *m_audioPlayer = nullptr;
    bool m_audioEnabled = false;
    bool m_firstAudioLogged = false;
    FluentVideoFrameSource *m_frameSource = nullptr;
    QImage m_cachedImage;
    QMutex m_imageMutex;
    QString m_serial;
    QString m_controlKey;
    QSize m_frameSize;
    QSize m_viewportSize;
    QSize m_previewPixelSize;
    bool m_renderingEnabled = true;
    bool m_thumbnail = false;
    bool m_switchingQuality = false;
    QVariantMap m_health;
    quint64 m_framesShown = 0;
    qint32 m_frameCount = 0;
    qint64 m_windowStart = 0;
    std::function<qint64()> m_clock;
};

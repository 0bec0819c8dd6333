// What a Qt Multimedia VideoOutput binds to: presents each decoded frame, by
// reference, to every surface bound to it. A process-wide owner table makes
// the latest binder of a surface its only presenter, since views are re-used
// as the grid scrolls. User-interface thread.
#pragma once

#include <QAbstractVideoSurface>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVideoSurfaceFormat>

struct AVFrame;

class FluentVideoFrameSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ videoSurface WRITE setVideoSurface NOTIFY videoSurfaceChanged)

public:
    explicit FluentVideoFrameSource(QObject *parent = nullptr);
    ~FluentVideoFrameSource() override;

    QAbstractVideoSurface *videoSurface() const;
    void setVideoSurface(QAbstractVideoSurface *surface);

    Q_INVOKABLE void clearFrame();
    Q_INVOKABLE QSize getLastFrame(bool requestFrame);
    Q_INVOKABLE QSize getLastFrame() { return getLastFrame(false); }

    void recvFrame(const AVFrame *frame);
    void presentFrame(const AVFrame *frame);
    void primeFrom(FluentVideoFrameSource *other);
    void detachSurface(QAbstractVideoSurface *surface, bool stop);
    void ensureSurface(QAbstractVideoSurface *surface, const QSize &size);

    QList<QAbstractVideoSurface *> surfaces() const;
    QSize frameSize() const { return m_frameSize; }
    // The source currently allowed to present to `surface`, if any.
    static FluentVideoFrameSource *ownerOf(QAbstractVideoSurface *surface);

signals:
    void videoSurfaceChanged();
    void frameSizeChanged(const QSize &size);

private:
    // Guarded: a view may destroy its surface without unbinding first.
    QList<QPointer<QAbstractVideoSurface>> m_surfaces;
    QHash<QAbstractVideoSurface *, QVideoSurfaceFormat> m_formats;
    AVFrame *m_lastFrame = nullptr;
    QSize m_frameSize;
};

// VideoFrameItem: shows the frames of a video frame source (the object a
// VideoOutput binds to) as a texture. Unlike VideoOutput it draws with every
// Qt Quick backend, also the software renderer used where OpenGL is missing.
// User-interface thread; the scene graph reads the picture while that thread
// waits for it.
#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>

class QAbstractVideoSurface;

class VideoFrameItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit VideoFrameItem(QQuickItem *parent = nullptr);
    ~VideoFrameItem() override;

    QObject *source() const { return m_source; }
    void setSource(QObject *source);
    // The latest picture, as it is drawn (stretched over the item).
    QImage picture() const { return m_picture; }

    // Called by the surface with each presented frame.
    void showPicture(const QImage &picture);

signals:
    void sourceChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private:
    void bind(QObject *source, QAbstractVideoSurface *surface);

    QPointer<QObject> m_source;
    QAbstractVideoSurface *m_surface = nullptr;
    QImage m_picture;
    bool m_pictureChanged = false;
};

/*
 * Shows a frame source's pictures in a Qt Quick item. The item hands its own video surface to the
 * source through the source's videoSurface property. The surface turns each presented frame into a
 * QImage and passes it to the item, which marks the picture changed and asks for a repaint.
 * updatePaintNode then makes or reuses one texture node and uploads a new texture only when the
 * picture changed since the last paint.
 */
#include "render/videoframeitem.h"

#include <QAbstractVideoSurface>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

namespace {

// Takes what a frame source presents and turns it into a picture for the item.
class PictureSurface : public QAbstractVideoSurface
{
public:
    explicit PictureSurface(VideoFrameItem *item)
        : QAbstractVideoSurface(item)
        , m_item(item)
    {
    }

    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type = QAbstractVideoBuffer::NoHandle) const override
    {
        // Frames that come as a texture or another handle are refused, so only memory that image()
        // can map and convert is offered.
        if (type != QAbstractVideoBuffer::NoHandle)
            return {};
        return {QVideoFrame::Format_YUV420P, QVideoFrame::Format_NV12, QVideoFrame::Format_RGB32,
                QVideoFrame::Format_ARGB32};
    }

    bool present(const QVideoFrame &frame) override
    {
        if (!frame.isValid())
            return false;
        // image() maps the frame and converts it; the frame keeps its decoder
        // buffer only while we hold it.
        const QImage picture = frame.image();
        // A format image() cannot convert gives a null picture; the frame is refused and the last
        // picture stays on screen.
        if (picture.isNull())
            return false;
        m_item->showPicture(picture);
        return true;
    }

private:
    VideoFrameItem *m_item;
};

} // namespace

VideoFrameItem::VideoFrameItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_surface(new PictureSurface(this))
{
    setFlag(ItemHasContents, true);
}

VideoFrameItem::~VideoFrameItem()
{
    bind(nullptr, nullptr);
}

void VideoFrameItem::setSource(QObject *source)
{
    if (source == m_source)
        return;
    // The old source is given a null surface before the new source gets this one, so the old
    // source stops presenting here.
    bind(m_source, nullptr);
    m_source = source;
    bind(m_source, m_surface);
    if (!source) {
        // With no source the picture is cleared, so the next paint removes the node instead of
        // keeping a stale frame.
        m_picture = QImage();
        m_pictureChanged = true;
        update();
    }
    emit sourceChanged();
}

void VideoFrameItem::bind(QObject *source, QAbstractVideoSurface *surface)
{
    // The same property VideoOutput sets: the source then presents to us.
    if (source)
        source->setProperty("videoSurface", QVariant::fromValue(surface));
}

void VideoFrameItem::showPicture(const QImage &picture)
{
    m_picture = picture;
    m_pictureChanged = true;
    update();
}

QSGNode *VideoFrameItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGSimpleTextureNode *>(oldNode);
    // With nothing to draw, no window to make a texture in, or an empty item, the node is deleted;
    // returning null takes it out of the scene graph.
    if (m_picture.isNull() || !window() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QSGSimpleTextureNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A new node has no texture yet, so the current picture is uploaded again even if an
        // earlier, deleted node already had it.
        m_pictureChanged = true;
    }
    if (m_pictureChanged) {
        node->setTexture(window()->createTextureFromImage(m_picture));
        m_pictureChanged = false;
    }
    // The rect is set on every paint so the picture follows resizes, stretched over the whole
    // item.
    node->setRect(boundingRect());
    return node;
}

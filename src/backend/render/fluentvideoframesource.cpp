/*
 * Presents decoded frames to Qt Multimedia surfaces and keeps a reference to the newest frame, so
 * a surface bound later, or a source primed from this one, shows a picture at once. Binding a
 * surface records this source as its owner in the process-wide table and takes the surface away
 * from any earlier owner; presentFrame skips surfaces that another source owns. ensureSurface
 * starts or restarts a surface in YUV420P whenever the frame size changes. Each frame reaches a
 * surface wrapped in a YuvPlanarVideoBuffer. Destroying a source removes its table entries and
 * stops its active surfaces.
 */
#include "render/fluentvideoframesource.h"

#include "render/yuvplanarvideobuffer.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QVideoFrame>

extern "C" {
#include <libavutil/frame.h>
}

namespace {
// Which source may present to a surface. Held only for single look-ups and
// updates, never while a surface runs: its operations may call back into us.
QHash<QAbstractVideoSurface *, FluentVideoFrameSource *> g_surfaceOwners;
QMutex g_surfaceOwnerMutex;

QSize lastFrameSize(const AVFrame *frame)
{
    // Before any frame arrives the width is 0, and the size falls back to a 720×1280 portrait.
    return frame && frame->width > 0 ? QSize(frame->width, frame->height) : QSize(720, 1280);
}
} // namespace

FluentVideoFrameSource::FluentVideoFrameSource(QObject *parent)
    : QObject(parent)
    , m_lastFrame(av_frame_alloc())
{
}

FluentVideoFrameSource::~FluentVideoFrameSource()
{
    // The loop below works on a copy, so it is unaffected if stopping a surface calls back into
    // this source.
    const auto surfaces = m_surfaces;
    {
        QMutexLocker lock(&g_surfaceOwnerMutex);
        // Only this source's entries are erased; surfaces owned by other sources keep their
        // owners.
        for (auto it = g_surfaceOwners.begin(); it != g_surfaceOwners.end();) {
            if (it.value() == this)
                it = g_surfaceOwners.erase(it);
            else
                ++it;
        }
    }
    for (const QPointer<QAbstractVideoSurface> &surface : surfaces) {
        if (surface && surface->isActive())
            surface->stop();
    }
    av_frame_free(&m_lastFrame);
}

FluentVideoFrameSource *FluentVideoFrameSource::ownerOf(QAbstractVideoSurface *surface)
{
    QMutexLocker lock(&g_surfaceOwnerMutex);
    return g_surfaceOwners.value(surface, nullptr);
}

QList<QAbstractVideoSurface *> FluentVideoFrameSource::surfaces() const
{
    QList<QAbstractVideoSurface *> list;
    for (const auto &surface : m_surfaces)
        list << surface.data();
    return list;
}

QAbstractVideoSurface *FluentVideoFrameSource::videoSurface() const
{
    return m_surfaces.isEmpty() ? nullptr : m_surfaces.last().data();
}

void FluentVideoFrameSource::setVideoSurface(QAbstractVideoSurface *surface)
{
    if (surface) {
        FluentVideoFrameSource *previous = nullptr;
        {
            QMutexLocker lock(&g_surfaceOwnerMutex);
            // The table is updated and the lock released before the earlier owner is told, because
            // detachSurface takes the same lock again.
            previous = g_surfaceOwners.value(surface, nullptr);
            if (previous != this)
                g_surfaceOwners.insert(surface, this);
        }
        if (previous && previous != this) {
            qInfo() << "[frameSource] surface ownership moved" << surface << "from" << previous << "to" << this;
            // stop is false here because the surface now belongs to this source and must keep
            // running.
            previous->detachSurface(surface, false);
        }
        // Binding a surface that is already bound changes nothing and emits no signal.
        if (m_surfaces.contains(surface))
            return;
        m_surfaces.append(surface);
        emit videoSurfaceChanged();
        // A width of 1 or more means a frame is held, so the new surface shows it without waiting
        // for the next decode.
        if (m_lastFrame->width >= 1)
            presentFrame(m_lastFrame);
        return;
    }

    // The view let go without saying which surface: drop the ones that are gone
    // or stopped, else the latest binding.
    QList<QAbstractVideoSurface *> leaving;
    // For example, with [A destroyed, B stopped, C active], the null entry is removed and B is
    // detached. With only active surfaces [B, C], the latest one, C, is detached.
    bool sawMissing = false;
    for (const auto &bound : m_surfaces) {
        if (!bound)
            sawMissing = true;
        else if (!bound->isActive())
            leaving << bound.data();
    }
    if (leaving.isEmpty() && !sawMissing && !m_surfaces.isEmpty())
        leaving << m_surfaces.last().data();
    int detached = 0;
    if (sawMissing) {
        // All null entries together count as one unbinding in the log.
        m_surfaces.removeAll(QPointer<QAbstractVideoSurface>());
        ++detached;
    }
    for (QAbstractVideoSurface *s : leaving) {
        detachSurface(s, true);
        ++detached;
    }
    if (detached > 0)
        qInfo() << "[frameSource] unbound" << detached << "surface(s) from" << this;
}

void FluentVideoFrameSource::detachSurface(QAbstractVideoSurface *surface, bool stop)
{
    if (!surface)
        return;
    // Whether the surface was bound is checked before removal, so videoSurfaceChanged fires only
    // when the list really changed.
    const bool wasBound = m_surfaces.contains(surface);
    m_surfaces.removeAll(surface);
    m_formats.remove(surface);
    {
        QMutexLocker lock(&g_surfaceOwnerMutex);
        // The owner entry is removed only while this source still holds it, so a surface another
        // source has taken stays with that source.
        if (g_surfaceOwners.value(surface, nullptr) == this)
            g_surfaceOwners.remove(surface);
    }
    if (stop && surface->isActive())
        surface->stop();
    if (wasBound)
        emit videoSurfaceChanged();
}

void FluentVideoFrameSource::ensureSurface(QAbstractVideoSurface *surface, const QSize &size)
{
    if (!surface || size.isEmpty())
        return;
    const QVideoSurfaceFormat stored = m_formats.value(surface);
    // The stored format is reused only if its size matches and the surface is still running;
    // otherwise the surface is stopped and started again.
    if (stored.isValid() && stored.frameSize() == size && surface->isActive())
        return;
    if (surface->isActive())
        surface->stop();
    const QVideoSurfaceFormat wanted(size, QVideoFrame::Format_YUV420P, QAbstractVideoBuffer::NoHandle);
    // The surface may answer with a format other than the one asked for. The accepted format is
    // the one stored.
    const QVideoSurfaceFormat format = surface->nearestFormat(wanted);
    if (surface->start(format)) {
        m_formats.insert(surface, format);
    } else {
        qWarning() << "[frameSource] surface start failed" << size << format.pixelFormat();
        // Forgetting the format on failure makes the next frame try to start the surface again.
        m_formats.remove(surface);
    }
}

void FluentVideoFrameSource::recvFrame(const AVFrame *frame)
{
    if (!frame)
        return;
    const QSize size(frame->width, frame->height);
    if (size != m_frameSize) {
        m_frameSize = size;
        emit frameSizeChanged(size);
    }
    // Unreferencing m_lastFrame and then referencing it into itself would read a frame already
    // released, so that case is skipped. Any other frame is shared by reference, not copied.
    if (frame != m_lastFrame) {
        av_frame_unref(m_lastFrame);
        av_frame_ref(m_lastFrame, frame);
    }
    presentFrame(m_lastFrame);
}

void FluentVideoFrameSource::presentFrame(const AVFrame *frame)
{
    if (!frame || frame->width < 1 || frame->height < 1 || m_surfaces.isEmpty())
        return;
    const QSize size(frame->width, frame->height);
    // The loop runs over a copy because presenting to a surface may call back and change the list.
    const auto surfaces = m_surfaces;
    for (const QPointer<QAbstractVideoSurface> &surface : surfaces) {
        if (!surface)
            continue;
        {
            QMutexLocker lock(&g_surfaceOwnerMutex);
            // An absent entry defaults to this source, so only a surface claimed by another source
            // is skipped.
            if (g_surfaceOwners.value(surface.data(), this) != this)
                continue;
        }
        ensureSurface(surface, size);
        // A surface that failed to start in ensureSurface is skipped for this frame.
        if (!surface->isActive())
            continue;
        QVideoFrame videoFrame(new YuvPlanarVideoBuffer(frame), size, QVideoFrame::Format_YUV420P);
        if (!surface->present(videoFrame))
            qWarning() << "[frameSource] present failed" << size;
    }
}

void FluentVideoFrameSource::clearFrame()
{
    // With the width back at 0, binding a surface presents nothing and getLastFrame reports
    // 720×1280. No frameSizeChanged is emitted.
    av_frame_unref(m_lastFrame);
    m_frameSize = QSize();
}

QSize FluentVideoFrameSource::getLastFrame(bool)
{
    // The argument is ignored.
    return lastFrameSize(m_lastFrame);
}

void FluentVideoFrameSource::primeFrom(FluentVideoFrameSource *other)
{
    // Priming from itself or from a source with no frame does nothing. Otherwise the other
    // source's frame goes through recvFrame, so the size signal and presentation happen as for a
    // decoded frame.
    if (!other || other == this || other->m_lastFrame->width <= 0)
        return;
    recvFrame(other->m_lastFrame);
}

/*
 * Wraps a decoded frame as a Qt planar video buffer by holding its own reference to the frame, so
 * the decoder's memory lives as long as the buffer, and mapping only hands out the frame's plane
 * pointers.
 */
#include "render/yuvplanarvideobuffer.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

YuvPlanarVideoBuffer::YuvPlanarVideoBuffer(const AVFrame *frame)
    : QAbstractPlanarVideoBuffer(NoHandle)
{
    if (frame) {
        m_frame = av_frame_alloc();
        // If the reference cannot be taken the frame is freed and left null, and map() then
        // returns zero planes.
        if (m_frame && av_frame_ref(m_frame, frame) < 0)
            av_frame_free(&m_frame);
    }
}

YuvPlanarVideoBuffer::~YuvPlanarVideoBuffer()
{
    av_frame_free(&m_frame);
}

int YuvPlanarVideoBuffer::map(MapMode mode, int *numBytes, int bytesPerLine[4], uchar *data[4])
{
    if (mode != ReadOnly || !m_frame)
        return 0;
    // The decoder's planes are not contiguous: hand out each plane's own pointer and stride.
    for (int i = 0; i < 4; ++i) {
        data[i] = m_frame->data[i];
        bytesPerLine[i] = m_frame->linesize[i];
    }
    if (numBytes)
        *numBytes = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, m_frame->width, m_frame->height, 1);
    return 3;
}

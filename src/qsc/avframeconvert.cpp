/*
 * Wraps one swscale context: source and destination size and format are set first, init builds the
 * context once from them, convert scales whole frames with it, and deInit (also run by the
 * destructor) drops it.
 */
#include "avframeconvert.h"

#include <QDebug>

namespace qsc {

AVFrameConvert::~AVFrameConvert()
{
    deInit();
}

void AVFrameConvert::setSrcFrameInfo(int srcWidth, int srcHeight, AVPixelFormat srcFormat)
{
    m_srcWidth = srcWidth;
    m_srcHeight = srcHeight;
    m_srcFormat = srcFormat;
    qDebug() << "Convert::src frame info " << srcWidth << "x" << srcHeight;
}

void AVFrameConvert::getSrcFrameInfo(int &srcWidth, int &srcHeight, AVPixelFormat &srcFormat) const
{
    srcWidth = m_srcWidth;
    srcHeight = m_srcHeight;
    srcFormat = m_srcFormat;
}

void AVFrameConvert::setDstFrameInfo(int dstWidth, int dstHeight, AVPixelFormat dstFormat)
{
    m_dstWidth = dstWidth;
    m_dstHeight = dstHeight;
    m_dstFormat = dstFormat;
}

void AVFrameConvert::getDstFrameInfo(int &dstWidth, int &dstHeight, AVPixelFormat &dstFormat) const
{
    dstWidth = m_dstWidth;
    dstHeight = m_dstHeight;
    dstFormat = m_dstFormat;
}

bool AVFrameConvert::init()
{
    // An existing context is kept even if the frame info changed since; call deInit before init to
    // rebuild it from new settings.
    if (m_convertCtx)
        return true;
    // Bicubic scaling; sws_getContext returns null for sizes or formats it cannot handle, which
    // makes init return false.
    m_convertCtx.reset(sws_getContext(m_srcWidth, m_srcHeight, m_srcFormat, m_dstWidth, m_dstHeight,
                                      m_dstFormat, SWS_BICUBIC, nullptr, nullptr, nullptr));
    return m_convertCtx != nullptr;
}

bool AVFrameConvert::isInit() const
{
    return m_convertCtx != nullptr;
}

void AVFrameConvert::deInit()
{
    m_convertCtx.reset();
}

bool AVFrameConvert::convert(const AVFrame *srcFrame, AVFrame *dstFrame)
{
    // Without a context from init, or with a null frame, nothing is converted.
    if (!m_convertCtx || !srcFrame || !dstFrame)
        return false;
    // Scales rows 0 to the stored source height into the destination planes; success means at
    // least one output row was written.
    const int rows = sws_scale(m_convertCtx.get(), srcFrame->data, srcFrame->linesize, 0, m_srcHeight,
                               dstFrame->data, dstFrame->linesize);
    return rows > 0;
}

} // namespace qsc

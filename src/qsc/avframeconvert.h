// AVFrameConvert: converts a decoded frame to another size or pixel format
// (32-bit RGB for screenshots) with one cached scaling context.
#pragma once

#include "ffmpegptr.h"

namespace qsc {

class AVFrameConvert
{
public:
    AVFrameConvert() = default;
    ~AVFrameConvert();

    void setSrcFrameInfo(int srcWidth, int srcHeight, AVPixelFormat srcFormat);
    void getSrcFrameInfo(int &srcWidth, int &srcHeight, AVPixelFormat &srcFormat) const;
    void setDstFrameInfo(int dstWidth, int dstHeight, AVPixelFormat dstFormat);
    void getDstFrameInfo(int &dstWidth, int &dstHeight, AVPixelFormat &dstFormat) const;

    bool init();
    bool isInit() const;
    void deInit();
    bool convert(const AVFrame *srcFrame, AVFrame *dstFrame);

private:
    int m_srcWidth = 0;
    int m_srcHeight = 0;
    AVPixelFormat m_srcFormat = AV_PIX_FMT_NONE;
    int m_dstWidth = 0;
    int m_dstHeight = 0;
    AVPixelFormat m_dstFormat = AV_PIX_FMT_NONE;
    SwsContextPtr m_convertCtx;
};

} // namespace qsc

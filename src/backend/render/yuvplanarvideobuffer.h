// A decoded YUV 4:2:0 frame presented to Qt Multimedia without copying: the
// buffer holds one reference to the frame and maps its own planes.
#pragma once

#include <QAbstractPlanarVideoBuffer>

struct AVFrame;

class YuvPlanarVideoBuffer : public QAbstractPlanarVideoBuffer
{
public:
    // Takes a new reference to `frame`; released when the buffer is destroyed.
    explicit YuvPlanarVideoBuffer(const AVFrame *frame);
    ~YuvPlanarVideoBuffer() override;

    MapMode mapMode() const override { return ReadOnly; }
    int map(MapMode mode, int *numBytes, int bytesPerLine[4], uchar *data[4]) override;
    void unmap() override {}

private:
    AVFrame *m_frame = nullptr;
};

// IDecoder: what a session needs from its video decoder. Packets come in on
// the demuxer thread; frames and frame rates go out on the decoder's thread.
#pragma once

#include <QObject>
#include <QSize>

#include <functional>

struct AVPacket;

namespace qsc {

class IDecoder : public QObject
{
    Q_OBJECT
public:
    using RgbCallback = std::function<void(int width, int height, uint8_t *dataRGB32)>;

    explicit IDecoder(QObject *parent = nullptr);
    ~IDecoder() override;

public slots:
    virtual bool open() = 0;
    virtual void close() = 0;
    // Demuxer thread.
    virtual bool push(const AVPacket *packet) = 0;
    // The newest frame as 32-bit RGB (screenshots); no call when there is none.
    virtual void peekFrame(RgbCallback onFrame) = 0;
    virtual void onVideoSessionChanged(const QSize &size) = 0;
    virtual void setRenderExpiredFrames(bool renderExpiredFrames) = 0;

signals:
    void updateFPS(unsigned int fps);
};

} // namespace qsc

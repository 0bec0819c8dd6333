// H264TestSource: encodes small synthetic pictures with FFmpeg's H.264
// encoder, so tests can feed real configuration packets and frames to the
// demuxer and decoder.
#pragma once

#include <QByteArray>
#include <QVector>

struct AVCodecContext;

class H264TestSource
{
public:
    struct Packet {
        QByteArray data;
        qint64 pts = 0;
        bool key = false;
    };

    H264TestSource() = default;
    ~H264TestSource();
    H264TestSource(const H264TestSource &) = delete;
    H264TestSource &operator=(const H264TestSource &) = delete;

    // Global headers: the SPS/PPS come separately as config(), like the
    // phone's server sends them.
    bool open(int width, int height);
    QByteArray config() const { return m_config; }
    // Encodes `count` uniform pictures with luma `luma`; pts in microseconds.
    QVector<Packet> encode(int count, int luma = 128);

private:
    AVCodecContext *m_ctx = nullptr;
    QByteArray m_config;
    qint64 m_nextPts = 0;
};

// One packet of the video socket's stream: 12-byte header then payload.
QByteArray streamPacket(quint64 ptsAndFlags, const QByteArray &payload);
QByteArray streamHeader(quint64 ptsAndFlags, quint32 length);

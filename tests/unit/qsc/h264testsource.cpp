/*
 * Drives FFmpeg's H.264 encoder to produce real test input. open() sets up YUV420P pictures with
 * global headers, so the parameter sets land in the codec's extradata and are kept as the config
 * bytes. encode() fills frames with flat grey plus a moving bright bar, sends them, and drains the
 * packets the encoder has ready. The context and next pts persist between encode() calls, so later
 * batches continue the same stream. streamHeader and streamPacket build the socket framing: a
 * big-endian 64-bit pts-and-flags word, a big-endian 32-bit length, then the payload.
 */
#include "h264testsource.h"

#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

H264TestSource::~H264TestSource()
{
    avcodec_free_context(&m_ctx);
}

bool H264TestSource::open(int width, int height)
{
    // Prefers libx264 by name, then falls back to whatever H.264 encoder the build registers.
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec)
        return false;
    m_ctx = avcodec_alloc_context3(codec);
    m_ctx->width = width;
    m_ctx->height = height;
    m_ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    // The time base is microseconds at 30 fps, so each picture advances pts by 1000000 / 30, about
    // 33333.
    m_ctx->time_base = AVRational{1, 1000000};
    m_ctx->framerate = AVRational{30, 1};
    m_ctx->gop_size = 30;
    // Without B-frames there is no reordering, so output packets keep the order in which pictures
    // were sent.
    m_ctx->max_b_frames = 0;
    m_ctx->thread_count = 1;
    // With a global header the SPS/PPS go to extradata rather than being repeated in key frames,
    // which is what config() returns.
    m_ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(m_ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(m_ctx->priv_data, "tune", "zerolatency", 0);
    if (avcodec_open2(m_ctx, codec, nullptr) < 0)
        return false;
    m_config = QByteArray(reinterpret_cast<const char *>(m_ctx->extradata), m_ctx->extradata_size);
    // Fails when the encoder left no extradata, because tests need a separate configuration
    // packet.
    return !m_config.isEmpty();
}

QVector<H264TestSource::Packet> H264TestSource::encode(int count, int luma)
{
    QVector<Packet> packets;
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    frame->format = m_ctx->pix_fmt;
    frame->width = m_ctx->width;
    frame->height = m_ctx->height;
    av_frame_get_buffer(frame, 0);
    // avcodec_receive_packet returns nonzero once the encoder wants more input, which ends the
    // loop for this picture.
    auto drain = [&]() {
        while (avcodec_receive_packet(m_ctx, packet) == 0) {
            packets.append({QByteArray(reinterpret_cast<const char *>(packet->data), packet->size),
                            packet->pts, (packet->flags & AV_PKT_FLAG_KEY) != 0});
            av_packet_unref(packet);
        }
    };
    for (int i = 0; i < count; ++i) {
        av_frame_make_writable(frame);
        for (int y = 0; y < frame->height; ++y) {
            // A small moving bar keeps every picture different.
            uint8_t *row = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < frame->width; ++x)
                row[x] = static_cast<uint8_t>(x / 8 == (i % (frame->width / 8)) && y < 8 ? 235 : luma);
        }
        // Both chroma planes are half size (4:2:0) and set to the neutral value 128, so every
        // picture is grey.
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < frame->height / 2; ++y)
                memset(frame->data[plane] + y * frame->linesize[plane], 128, frame->width / 2);
        frame->pts = m_nextPts;
        m_nextPts += 33333;
        avcodec_send_frame(m_ctx, frame);
        drain();
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    return packets;
}

QByteArray streamHeader(quint64 ptsAndFlags, quint32 length)
{
    uchar header[12];
    // Bytes 0 to 7 hold the pts with its flag bits and bytes 8 to 11 hold the payload length, both
    // big-endian.
    qToBigEndian<quint64>(ptsAndFlags, header);
    qToBigEndian<quint32>(length, header + 8);
    return QByteArray(reinterpret_cast<const char *>(header), 12);
}

QByteArray streamPacket(quint64 ptsAndFlags, const QByteArray &payload)
{
    return streamHeader(ptsAndFlags, static_cast<quint32>(payload.size())) + payload;
}

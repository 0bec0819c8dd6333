#include "recorder.h"

#include <QDebug>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <cstring>

namespace qsc {

namespace {

// The phone's timestamps are microseconds.
constexpr AVRational kPhoneTimeBase = {1, 1000000};
// The last frame's duration when no second frame ever came.
constexpr int64_t kFallbackDurationUs = 33333;

QString avErrorText(int averror)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof(text));
    return QString::fromUtf8(text);
}

} // namespace

Recorder::Format Recorder::formatFromName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    return n == QLatin1String("mkv") || n == QLatin1String("matroska") ? Format::Matroska : Format::Mp4;
}

QString Recorder::suffix(Format format)
{
    return format == Format::Matroska ? QStringLiteral(".mkv") : QStringLiteral(".mp4");
}

Recorder::Recorder(const QString &path, Format format, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_format(format)
    , m_held(av_packet_alloc())
{
}

Recorder::~Recorder()
{
    finish();
    av_packet_free(&m_held);
}

bool Recorder::open()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    if (m_ctx || m_closed)
        return m_ctx != nullptr;
    const QByteArray path = m_path.toUtf8();
    const char *muxer = m_format == Format::Matroska ? "matroska" : "mp4";
    int ret = avformat_alloc_output_context2(&m_ctx, nullptr, muxer, path.constData());
    if (ret < 0 || !m_ctx) {
        m_errorCode = ret < 0 ? ret : AVERROR(ENOMEM);
        m_error = avErrorText(m_errorCode);
        m_ctx = nullptr;
        m_closed = true;
        return false;
    }
    ret = avio_open(&m_ctx->pb, path.constData(), AVIO_FLAG_WRITE);
    if (ret < 0) {
        m_errorCode = ret;
        m_error = avErrorText(ret);
        avformat_free_context(m_ctx);
        m_ctx = nullptr;
        m_closed = true;
        return false;
    }
    return true;
}

void Recorder::writeConfig(const uint8_t *data, int size, const QSize &frameSize)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    if (m_closed || size <= 0)
        return;
    // Once the file has begun, a new configuration travels in band, glued to
    // its key frame (a rotation): the header keeps the first one.
    if (!m_headerWritten) {
        m_config = QByteArray(reinterpret_cast<const char *>(data), size);
        m_frameSize = frameSize;
    }
}

void Recorder::writeVideo(const AVPacket *packet)
{
    int failure = 0;
    QString detail;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (m_closed || !m_ctx || packet->pts == AV_NOPTS_VALUE)
            return;
        if (!m_headerWritten) {
            // A file starts with a picture a player can show on its own.
            if (!(packet->flags & AV_PKT_FLAG_KEY) || m_config.isEmpty())
                return;
            if (!startFile())
                goto reported;
            m_firstPts = packet->pts;
        }
        if (m_held->size > 0) {
            if (packet->pts <= m_held->pts) {
                // A muxer refuses timestamps that go back; one such frame is dropped.
                qWarning().noquote() << "[record] frame with pts" << packet->pts << "after" << m_held->pts
                                     << "dropped from" << m_path;
                return;
            }
            if (!writeHeld(packet->pts - m_held->pts))
                goto reported;
        }
        if (av_packet_ref(m_held, packet) < 0)
            fail(AVERROR(ENOMEM), QStringLiteral("packet copy"));
    reported:
        if (m_failed && !m_failureReported) {
            m_failureReported = true;
            failure = m_errorCode;
            detail = m_error;
        }
    }
    if (failure != 0)
        emit failed(failure, detail);
}

bool Recorder::startFile()
{
    AVStream *stream = avformat_new_stream(m_ctx, nullptr);
    if (!stream) {
        fail(AVERROR(ENOMEM), QStringLiteral("new stream"));
        return false;
    }
    stream->time_base = kPhoneTimeBase;
    AVCodecParameters *par = stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AV_CODEC_ID_H264;
    par->format = AV_PIX_FMT_YUV420P;
    par->width = m_frameSize.width();
    par->height = m_frameSize.height();
    par->extradata = static_cast<uint8_t *>(av_mallocz(size_t(m_config.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata) {
        fail(AVERROR(ENOMEM), QStringLiteral("extradata"));
        return false;
    }
    std::memcpy(par->extradata, m_config.constData(), size_t(m_config.size()));
    par->extradata_size = m_config.size();

    AVDictionary *options = nullptr;
    const QByteArray fragment = QByteArray::number(qint64(kFragmentMs) * 1000);
    if (m_format == Format::Mp4) {
        // An empty moov up front and a fragment at each key frame or second:
        // every fragment on disk is playable without the trailer.
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set(&options, "frag_duration", fragment.constData(), 0);
    } else {
        av_dict_set(&options, "cluster_time_limit", QByteArray::number(kFragmentMs).constData(), 0);
    }
    // Each fragment reaches the file as soon as the muxer lets it go.
    m_ctx->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    m_ctx->flush_packets = 1;
    const int ret = avformat_write_header(m_ctx, &options);
    av_dict_free(&options);
    if (ret < 0) {
        fail(ret, QStringLiteral("header"));
        return false;
    }
    m_headerWritten = true;
    return true;
}

bool Recorder::writeHeld(int64_t duration)
{
    AVStream *stream = m_ctx->streams[0];
    m_held->stream_index = 0;
    m_held->pts -= m_firstPts;
    m_held->dts = m_held->pts;
    m_held->duration = duration;
    m_held->pos = -1;
    av_packet_rescale_ts(m_held, kPhoneTimeBase, stream->time_base);
    int ret = av_write_frame(m_ctx, m_held);
    av_packet_unref(m_held);
    if (ret >= 0 && m_ctx->pb && m_ctx->pb->error < 0)
        ret = m_ctx->pb->error;
    if (ret < 0) {
        fail(ret, QStringLiteral("frame"));
        return false;
    }
    m_lastDuration = duration;
    ++m_frames;
    return true;
}

bool Recorder::finish()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    if (m_closed)
        return m_headerWritten && !m_failed;
    if (m_headerWritten && m_held->size > 0)
        writeHeld(m_lastDuration > 0 ? m_lastDuration : kFallbackDurationUs);
    if (m_failed)
        return false;
    closeFile(m_headerWritten);
    return m_headerWritten && !m_failed;
}

void Recorder::fail(int averror, const QString &what)
{
    m_failed = true;
    m_errorCode = averror;
    m_error = what + QStringLiteral(": ") + avErrorText(averror);
    qWarning().noquote() << "[record] writing" << m_path << "failed at" << m_error;
    closeFile(false);
}

void Recorder::closeFile(bool trailer)
{
    m_closed = true;
    av_packet_unref(m_held);
    if (!m_ctx)
        return;
    if (trailer) {
        int ret = av_write_trailer(m_ctx);
        if (ret >= 0 && m_ctx->pb && m_ctx->pb->error < 0)
            ret = m_ctx->pb->error;
        if (ret < 0 && !m_failed) {
            m_failed = true;
            m_errorCode = ret;
            m_error = QStringLiteral("trailer: ") + avErrorText(ret);
        }
    }
    avio_closep(&m_ctx->pb);
    avformat_free_context(m_ctx);
    m_ctx = nullptr;
    // A file that never got a picture holds nothing worth keeping.
    if (!m_headerWritten)
        QFile::remove(m_path);
}

int Recorder::errorCode() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_errorCode;
}

QString Recorder::error() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_error;
}

int Recorder::framesWritten() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_frames;
}

bool Recorder::started() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_headerWritten;
}

} // namespace qsc

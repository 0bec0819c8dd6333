/*
 * Writes one session's H.264 frames, and sound encoded to AAC when it is enabled, into an MP4 or
 * Matroska file. open creates the output context and file. writeConfig keeps the configuration,
 * and writeVideo starts the file at the first key frame that has one. After that each frame is
 * held until the next one arrives, so that its duration is known. Sound goes through writeAudio
 * into a queue that a thread of its own drains: it converts the samples to planar float, places
 * them by timestamp (filling short gaps with silence) and encodes them from an audio FIFO. m_mutex
 * guards the muxer state that both threads share, and m_queueMutex guards the queue. Any failure
 * closes the file and is reported once through failed; finish writes what is held and closes the
 * file.
 */
#include "recorder.h"

#include <QDebug>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace qsc {

namespace {

// The phone's timestamps are microseconds.
constexpr AVRational kPhoneTimeBase = {1, 1000000};
// The last frame's duration when no second frame ever came.
constexpr int64_t kFallbackDurationUs = 33333;
// Used to bring encoder packet times into microseconds, the unit of the held frame's times.
constexpr AVRational kUs = {1, 1000000};
// Interleaved 16-bit samples: two bytes for each channel of one sample frame.
constexpr int kAudioBytesPerSample = 2 * Recorder::kAudioChannels;
constexpr int64_t kAudioBitRate = 128000;
// Sound the recorder's thread has not taken yet: beyond two seconds the
// oldest goes (the machine cannot keep up; the pictures matter more).
constexpr int64_t kMaxQueuedBytes = 2 * Recorder::kAudioRate * kAudioBytesPerSample;
// A pause in the sound longer than this is silence in the file, so that what
// follows keeps its place against the pictures; longer than the cap, the
// sound simply starts again where it is.
constexpr int64_t kAudioGapSamples = Recorder::kAudioRate / 10;
// Ten seconds of samples.
constexpr int64_t kMaxSilenceSamples = 10 * Recorder::kAudioRate;
// A picture that stays (a still screen sends none) is written once the sound
// is this far past it: the interleaving must not wait for the next picture.
constexpr int64_t kHeldMaxUs = 500000;

// av_strerror fills the zeroed buffer with a terminated message.
QString avErrorText(int averror)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof(text));
    return QString::fromUtf8(text);
}

} // namespace

Recorder::Format Recorder::formatFromName(const QString &name)
{
    // Anything but mkv or matroska, empty included, gives MP4; for example " MKV " gives Matroska.
    const QString n = name.trimmed().toLower();
    return n == QLatin1String("mkv") || n == QLatin1String("matroska") ? Format::Matroska : Format::Mp4;
}

QString Recorder::suffix(Format format)
{
    return format == Format::Matroska ? QStringLiteral(".mkv") : QStringLiteral(".mp4");
}

// One packet, reused for every held frame and freed in the destructor.
Recorder::Recorder(const QString &path, Format format, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_format(format)
    , m_held(av_packet_alloc())
{
}

Recorder::~Recorder()
{
    // finish joins the sound thread and closes the file before m_held is freed.
    finish();
    av_packet_free(&m_held);
}

bool Recorder::open()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    // A repeat call reports whether a context exists; after a failure or close it returns false
    // and does not try again.
    if (m_ctx || m_closed)
        return m_ctx != nullptr;
    const QByteArray path = m_path.toUtf8();
    const char *muxer = m_format == Format::Matroska ? "matroska" : "mp4";
    int ret = avformat_alloc_output_context2(&m_ctx, nullptr, muxer, path.constData());
    if (ret < 0 || !m_ctx) {
        // A null context with no error code is reported as ENOMEM.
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
    // An empty configuration is ignored, so the last real one stays.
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
        // Nothing is written before open succeeds, after close, or for a frame with no timestamp.
        if (m_closed || !m_ctx || packet->pts == AV_NOPTS_VALUE)
            return;
        writeFrameLocked(packet);
        // The failure is taken under the lock but emitted after it, so a slot may call error() or
        // errorCode(), which take the same lock.
        takeFailure(&failure, &detail);
    }
    if (failure != 0)
        emit failed(failure, detail);
}

void Recorder::writeFrameLocked(const AVPacket *packet)
{
    // Frames before the first key frame that has a configuration are dropped.
    if (!m_headerWritten) {
        // A file starts with a picture a player can show on its own.
        if (!(packet->flags & AV_PKT_FLAG_KEY) || m_config.isEmpty())
            return;
        if (!startFile())
            return;
        // The file's timeline starts at this frame: a first key frame at pts 5,000,000 µs is
        // written at 0.
        m_firstPts = packet->pts;
    } else if (packet->pts <= m_lastPts) {
        // A muxer refuses timestamps that go back; one such frame is dropped.
        qWarning().noquote() << "[record] frame with pts" << packet->pts << "after" << m_lastPts << "dropped from"
                             << m_path;
        return;
    }
    // Example: held pts 1,000,000 and new pts 1,033,333 write the held frame with duration 33,333
    // µs. On failure the file is already closed.
    if (m_held->size > 0 && !writeHeld(packet->pts - m_held->pts))
        return;
    // m_held takes its own reference to the packet's data, so it can be written after this call
    // returns.
    if (av_packet_ref(m_held, packet) < 0) {
        fail(AVERROR(ENOMEM), QStringLiteral("packet copy"));
        return;
    }
    m_lastPts = packet->pts;
}

void Recorder::takeFailure(int *failure, QString *detail)
{
    // m_failureReported keeps a failure to one emission, whichever thread met it first.
    if (m_failed && !m_failureReported) {
        m_failureReported = true;
        *failure = m_errorCode;
        *detail = m_error;
    }
}

bool Recorder::startFile()
{
    // The video stream is created first and gets index 0, which writeHeld relies on.
    AVStream *stream = avformat_new_stream(m_ctx, nullptr);
    if (!stream) {
        fail(AVERROR(ENOMEM), QStringLiteral("new stream"));
        return false;
    }
    // The muxer may change the time base when it writes the header, which is why writeHeld
    // rescales from microseconds.
    stream->time_base = kPhoneTimeBase;
    AVCodecParameters *par = stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AV_CODEC_ID_H264;
    par->format = AV_PIX_FMT_YUV420P;
    par->width = m_frameSize.width();
    par->height = m_frameSize.height();
    // The padding stays zeroed, as FFmpeg expects after extradata.
    par->extradata = static_cast<uint8_t *>(av_mallocz(size_t(m_config.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata) {
        fail(AVERROR(ENOMEM), QStringLiteral("extradata"));
        return false;
    }
    std::memcpy(par->extradata, m_config.constData(), size_t(m_config.size()));
    par->extradata_size = m_config.size();

    AVDictionary *options = nullptr;
    // frag_duration takes microseconds; Matroska's cluster_time_limit below takes milliseconds.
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
    // The sound stream has to exist before the header is written; with no AAC encoder,
    // addAudioStream still returns true and the file goes on without sound.
    if (m_audio && !addAudioStream()) {
        av_dict_free(&options);
        return false;
    }
    const int ret = avformat_write_header(m_ctx, &options);
    av_dict_free(&options);
    if (ret < 0) {
        fail(ret, QStringLiteral("header"));
        return false;
    }
    // From here on, writeConfig leaves the stored configuration alone.
    m_headerWritten = true;
    return true;
}

bool Recorder::addAudioStream()
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        qWarning().noquote() << "[record] no AAC encoder: the sound is left out of" << m_path;
        m_audio = false;
        return true;
    }
    m_encoder = avcodec_alloc_context3(codec);
    m_audioFrame = av_frame_alloc();
    m_audioPacket = av_packet_alloc();
    if (!m_encoder || !m_audioFrame || !m_audioPacket) {
        fail(AVERROR(ENOMEM), QStringLiteral("sound encoder"));
        return false;
    }
    m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_encoder->sample_rate = kAudioRate;
    av_channel_layout_default(&m_encoder->ch_layout, kAudioChannels);
    m_encoder->bit_rate = kAudioBitRate;
    m_encoder->time_base = {1, kAudioRate};
    // With a global header, the encoder's configuration goes into the stream parameters instead of
    // into each packet.
    if (m_ctx->oformat->flags & AVFMT_GLOBALHEADER)
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int ret = avcodec_open2(m_encoder, codec, nullptr);
    if (ret < 0) {
        fail(ret, QStringLiteral("sound encoder"));
        return false;
    }
    AVStream *stream = avformat_new_stream(m_ctx, nullptr);
    if (!stream) {
        fail(AVERROR(ENOMEM), QStringLiteral("sound stream"));
        return false;
    }
    stream->time_base = m_encoder->time_base;
    ret = avcodec_parameters_from_context(stream->codecpar, m_encoder);
    if (ret < 0) {
        fail(ret, QStringLiteral("sound stream"));
        return false;
    }
    m_audioIndex = stream->index;
    // The FIFO starts with room for four encoder frames; writes into it grow it as needed.
    m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, kAudioChannels, m_encoder->frame_size * 4);
    m_audioFrame->nb_samples = m_encoder->frame_size;
    m_audioFrame->format = AV_SAMPLE_FMT_FLTP;
    m_audioFrame->sample_rate = kAudioRate;
    av_channel_layout_copy(&m_audioFrame->ch_layout, &m_encoder->ch_layout);
    if (!m_fifo || av_frame_get_buffer(m_audioFrame, 0) < 0) {
        fail(AVERROR(ENOMEM), QStringLiteral("sound buffers"));
        return false;
    }
    // Packets of both tracks are interleaved by time; one that waits on a
    // silent other track is let go after a fragment's length.
    m_ctx->max_interleave_delta = int64_t(kFragmentMs) * 1000;
    return true;
}

bool Recorder::writePacket(AVPacket *packet)
{
    // Interleaving is needed only when there is a sound track; with video alone, packets go
    // straight to the muxer.
    int ret = m_audioIndex >= 0 ? av_interleaved_write_frame(m_ctx, packet) : av_write_frame(m_ctx, packet);
    // Either way the packet ends empty, so m_held->size of 0 afterwards means no frame is held.
    av_packet_unref(packet);
    // An I/O error may show only on the I/O context even when the write call itself succeeded.
    if (ret >= 0 && m_ctx->pb && m_ctx->pb->error < 0)
        ret = m_ctx->pb->error;
    if (ret < 0) {
        fail(ret, packet == m_held ? QStringLiteral("frame") : QStringLiteral("sound"));
        return false;
    }
    return true;
}

bool Recorder::writeHeld(int64_t duration)
{
    AVStream *stream = m_ctx->streams[0];
    m_held->stream_index = 0;
    // Relative to the file's first frame, still in microseconds until the rescale below.
    m_held->pts -= m_firstPts;
    m_held->dts = m_held->pts;
    m_held->duration = duration;
    m_held->pos = -1;
    av_packet_rescale_ts(m_held, kPhoneTimeBase, stream->time_base);
    if (!writePacket(m_held))
        return false;
    // Kept as the last frame's duration at finish.
    m_lastDuration = duration;
    ++m_frames;
    return true;
}

void Recorder::enableAudio()
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        // Sound can be turned on only before the header, because its stream must exist when the
        // header is written.
        if (m_audio || m_headerWritten || m_closed)
            return;
        m_audio = true;
    }
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        m_queueOpen = true;
    }
    // The thread is started outside both locks; stopAudioThread joins it.
    m_audioThread = std::thread([this] { audioLoop(); });
}

bool Recorder::hasAudio() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_audio;
}

void Recorder::writeAudio(int64_t ptsUs, const QByteArray &pcm)
{
    std::lock_guard<std::mutex> locker(m_queueMutex);
    // Sound is ignored before enableAudio, after stop, and when a block is smaller than one sample
    // frame.
    if (!m_queueOpen || m_queueStop || pcm.size() < kAudioBytesPerSample)
        return;
    m_queue.push_back({ptsUs, pcm});
    m_queuedBytes += pcm.size();
    // The oldest blocks go until the queue is under two seconds, but the newest block stays even
    // if it alone is larger.
    while (m_queuedBytes > kMaxQueuedBytes && m_queue.size() > 1) {
        m_queuedBytes -= m_queue.front().pcm.size();
        m_queue.pop_front();
        if (!m_queueOverflowLogged) {
            m_queueOverflowLogged = true;
            qWarning().noquote() << "[record] sound falls behind; the oldest is left out of" << m_path;
        }
    }
    m_queueWake.notify_one();
}

void Recorder::audioLoop()
{
    for (;;) {
        std::deque<Sound> batch;
        {
            std::unique_lock<std::mutex> locker(m_queueMutex);
            // Wakes on new sound or on stop; at stop, what is still queued is drained before the
            // loop returns.
            m_queueWake.wait(locker, [this] { return m_queueStop || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            // The swap empties the whole queue at once, so writeAudio is not held up while the
            // batch is encoded.
            batch.swap(m_queue);
            m_queuedBytes = 0;
        }
        int failure = 0;
        QString detail;
        {
            std::lock_guard<std::mutex> locker(m_mutex);
            for (const Sound &sound : batch)
                encodeAudio(sound.ptsUs, sound.pcm);
            takeFailure(&failure, &detail);
        }
        if (failure != 0)
            emit failed(failure, detail);
    }
}

void Recorder::stopAudioThread()
{
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        m_queueStop = true;
    }
    m_queueWake.notify_all();
    // Not joinable when enableAudio never started the thread.
    if (m_audioThread.joinable())
        m_audioThread.join();
}

void Recorder::encodeAudio(int64_t ptsUs, const QByteArray &pcm)
{
    if (m_closed || m_failed || !m_headerWritten || m_audioIndex < 0)
        return;
    // Sound and pictures share the phone's microsecond clock, so both are measured from the first
    // picture.
    const int64_t relUs = ptsUs - m_firstPts;
    if (relUs < 0)
        return; // from before the file's first picture
    const int count = pcm.size() / kAudioBytesPerSample;
    const int64_t at = av_rescale(relUs, kAudioRate, 1000000);
    // The first block placed fixes the FIFO's sample timeline.
    if (m_fifoStart < 0)
        m_fifoStart = at;
    // end is the sample index just past everything handed to the FIFO so far.
    const int64_t end = m_fifoStart + av_audio_fifo_size(m_fifo);
    // A block ending more than a second of samples before end is dropped; a smaller overlap is
    // simply appended.
    if (at + count < end - kAudioRate)
        return; // sound repeated from long before
    std::vector<float> left;
    std::vector<float> right;
    // A gap of up to kMaxSilenceSamples is filled with silence; a longer one flushes the FIFO and
    // restarts it at the block's own position.
    if (at > end + kAudioGapSamples) {
        if (at - end > kMaxSilenceSamples) {
            // Far ahead: what is queued goes out, the sound restarts where it is.
            if (!encodeQueuedFrames(true))
                return;
            m_fifoStart = at;
        } else {
            // Example: end 10,000 and at 14,000 give 4,000 zero samples on each channel before the
            // block.
            left.assign(size_t(at - end), 0.0f);
            right.assign(size_t(at - end), 0.0f);
            void *planes[] = {left.data(), right.data()};
            av_audio_fifo_write(m_fifo, planes, int(left.size()));
        }
    }
    left.resize(size_t(count));
    right.resize(size_t(count));
    const auto *samples = reinterpret_cast<const uchar *>(pcm.constData());
    for (int i = 0; i < count; ++i) {
        // Each sample frame is four bytes, left then right as little-endian 16-bit; dividing by
        // 32768 maps them into -1 to just under 1.
        left[size_t(i)] = float(qFromLittleEndian<qint16>(samples + 4 * i)) / 32768.0f;
        right[size_t(i)] = float(qFromLittleEndian<qint16>(samples + 4 * i + 2)) / 32768.0f;
    }
    void *planes[] = {left.data(), right.data()};
    // A short write fails the recording, which closes the file.
    if (av_audio_fifo_write(m_fifo, planes, count) < count) {
        fail(AVERROR(ENOMEM), QStringLiteral("sound buffer"));
        return;
    }
    encodeQueuedFrames(false);
}

bool Recorder::encodeQueuedFrames(bool flush)
{
    const int frameSize = m_encoder->frame_size;
    auto drain = [this]() {
        while (avcodec_receive_packet(m_encoder, m_audioPacket) == 0) {
            // The encoder's priming makes its first packet start before zero,
            // which Matroska cannot hold: the sound is written that much later
            // (1024 samples, 21 ms).
            m_audioPacket->pts += m_encoder->initial_padding;
            m_audioPacket->dts += m_encoder->initial_padding;
            const int64_t atUs = av_rescale_q(m_audioPacket->pts, m_encoder->time_base, kUs);
            // A held picture is written once the sound is half a second past it, its duration
            // reaching to the sound: held at 2,000,000 µs with sound at 2,600,000 µs gives 600,000
            // µs.
            if (m_held->size > 0 && m_held->pts - m_firstPts + kHeldMaxUs < atUs &&
                !writeHeld(atUs - (m_held->pts - m_firstPts)))
                return false; // the file is closed, the sound's buffers gone
            m_audioPacket->stream_index = m_audioIndex;
            av_packet_rescale_ts(m_audioPacket, m_encoder->time_base, m_ctx->streams[m_audioIndex]->time_base);
            if (!writePacket(m_audioPacket))
                return false;
        }
        return true;
    };
    // Only full encoder frames are taken, unless flushing, when the last partial one goes too.
    while (av_audio_fifo_size(m_fifo) >= frameSize || (flush && av_audio_fifo_size(m_fifo) > 0)) {
        const int n = std::min(frameSize, av_audio_fifo_size(m_fifo));
        if (av_frame_make_writable(m_audioFrame) < 0) {
            fail(AVERROR(ENOMEM), QStringLiteral("sound frame"));
            return false;
        }
        m_audioFrame->nb_samples = n;
        av_audio_fifo_read(m_fifo, reinterpret_cast<void **>(m_audioFrame->data), n);
        // pts counts samples, which is the encoder's 1/kAudioRate time base.
        m_audioFrame->pts = m_fifoStart;
        m_fifoStart += n;
        const int ret = avcodec_send_frame(m_encoder, m_audioFrame);
        if (ret < 0) {
            fail(ret, QStringLiteral("sound encoder"));
            return false;
        }
        m_samples += n;
        if (!drain())
            return false;
    }
    if (flush) {
        // A null frame asks the encoder for the packets it still holds.
        avcodec_send_frame(m_encoder, nullptr);
        return drain();
    }
    return true;
}

bool Recorder::finish()
{
    // The sound thread takes the lock below; what it has queued is written first.
    stopAudioThread();
    std::lock_guard<std::mutex> locker(m_mutex);
    // Already closed by a failure or an earlier finish: only the result is reported.
    if (m_closed)
        return m_headerWritten && !m_failed;
    if (m_headerWritten && m_held->size > 0)
        writeHeld(m_lastDuration > 0 ? m_lastDuration : kFallbackDurationUs);
    if (m_headerWritten && m_audioIndex >= 0 && !m_failed)
        encodeQueuedFrames(true);
    if (m_failed)
        return false;
    // The trailer is written only for a file that has a header; closeFile removes a file without
    // one.
    closeFile(m_headerWritten);
    return m_headerWritten && !m_failed;
}

void Recorder::fail(int averror, const QString &what)
{
    m_failed = true;
    m_errorCode = averror;
    m_error = what + QStringLiteral(": ") + avErrorText(averror);
    qWarning().noquote() << "[record] writing" << m_path << "failed at" << m_error;
    // Closing on the first failure makes every later write return early, because m_closed is set.
    closeFile(false);
}

void Recorder::freeAudio()
{
    avcodec_free_context(&m_encoder);
    if (m_fifo) {
        av_audio_fifo_free(m_fifo);
        m_fifo = nullptr;
    }
    av_frame_free(&m_audioFrame);
    av_packet_free(&m_audioPacket);
}

void Recorder::closeFile(bool trailer)
{
    // Set first, so writeVideo and encodeAudio stop even when there is no context.
    m_closed = true;
    av_packet_unref(m_held);
    if (!m_ctx) {
        freeAudio();
        return;
    }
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
    // The file is closed before its context is freed.
    avio_closep(&m_ctx->pb);
    avformat_free_context(m_ctx);
    m_ctx = nullptr;
    freeAudio();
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

int64_t Recorder::audioSamplesWritten() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_samples;
}

bool Recorder::started() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_headerWritten;
}

} // namespace qsc

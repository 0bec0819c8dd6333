// Writes one session's H.264 packets into a file as they arrive (fragmented
// MP4 or Matroska through libavformat): nothing is decoded or encoded and the
// phone's timestamps are kept, so the file a crash leaves behind still plays
// up to its last fragment. open() and finish() run on the caller's thread,
// the packets come from the demuxer thread; one mutex guards both. A stream's
// raw sound, when asked for, is the one thing encoded (AAC, which both
// containers take): on a thread of the recorder's own, so whoever hands the
// sound over never waits on the encoder or the disk.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

struct AVAudioFifo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace qsc {

class Recorder : public QObject
{
    Q_OBJECT

public:
    enum class Format { Mp4, Matroska };
    // "mkv" and "matroska" name Matroska; anything else is MP4, the default.
    static Format formatFromName(const QString &name);
    // ".mp4" or ".mkv".
    static QString suffix(Format format);
    // A fragment (MP4) or cluster (Matroska) at most this long: what a kill can lose.
    static constexpr int kFragmentMs = 1000;

    Recorder(const QString &path, Format format, QObject *parent = nullptr);
    ~Recorder() override;

    // The stream's raw sound: 48 kHz, two channels, signed 16-bit little-endian.
    static constexpr int kAudioRate = 48000;
    static constexpr int kAudioChannels = 2;

    // Creates the file; false with error() when it cannot be written.
    bool open();
    // Before the first frame: the file gets a sound track, fed by writeAudio.
    void enableAudio();
    bool hasAudio() const;
    // Any thread: one packet of raw sound on the phone's clock (microseconds,
    // the video's clock). Queued, encoded and written on the recorder's thread;
    // sound from before the file's first picture is left out.
    void writeAudio(int64_t ptsUs, const QByteArray &pcm);
    // Demuxer thread: the stream's configuration (SPS/PPS) and size, before
    // the first frame and again whenever they change.
    void writeConfig(const uint8_t *data, int size, const QSize &frameSize);
    // Demuxer thread: one whole frame. Nothing is written before the first
    // key frame that follows a configuration.
    void writeVideo(const AVPacket *packet);
    // Writes the frame still held and closes the file; later packets are
    // dropped. False when the file was never started or is incomplete.
    bool finish();

    QString path() const { return m_path; }
    Format format() const { return m_format; }
    // FFmpeg's error code of the failure (0: none) and its text.
    int errorCode() const;
    QString error() const;
    int framesWritten() const;
    // Sound samples (per channel) encoded into the file so far.
    int64_t audioSamplesWritten() const;
    bool started() const;

signals:
    // Emitted once, on the thread that wrote, when the file cannot go on
    // (disk full, folder gone, container error); the file is closed by then.
    void failed(int averror, const QString &detail);

private:
    bool startFile();
    void writeFrameLocked(const AVPacket *packet);
    void takeFailure(int *failure, QString *detail);
    bool writeHeld(int64_t duration);
    bool writePacket(AVPacket *packet);
    bool addAudioStream();
    void audioLoop();
    void stopAudioThread();
    void encodeAudio(int64_t ptsUs, const QByteArray &pcm);
    bool encodeQueuedFrames(bool flush);
    void fail(int averror, const QString &what);
    void closeFile(bool trailer);
    void freeAudio();

    const QString m_path;
    const Format m_format;
    mutable std::mutex m_mutex;
    AVFormatContext *m_ctx = nullptr;
    AVPacket *m_held = nullptr; // written once the next frame gives its duration
    QByteArray m_config;
    QSize m_frameSize;
    int64_t m_firstPts = -1;
    int64_t m_lastPts = INT64_MIN; // the latest frame taken
    int64_t m_lastDuration = 0;
    int m_frames = 0;
    bool m_headerWritten = false;
    bool m_closed = false;
    bool m_failed = false;
    bool m_failureReported = false;
    int m_errorCode = 0;
    QString m_error;

    struct Sound
    {
        int64_t ptsUs;
        QByteArray pcm;
    };
    // Sound, under m_mutex.
    bool m_audio = false;
    int m_audioIndex = -1;
    AVCodecContext *m_encoder = nullptr;
    AVAudioFifo *m_fifo = nullptr;
    AVFrame *m_audioFrame = nullptr;
    AVPacket *m_audioPacket = nullptr;
    int64_t m_fifoStart = -1; // the sample position of the fifo's first sample
    int64_t m_samples = 0;
    // The queue to the sound thread, under m_queueMutex.
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::deque<Sound> m_queue;
    int64_t m_queuedBytes = 0;
    bool m_queueOpen = false;
    bool m_queueStop = false;
    bool m_queueOverflowLogged = false;
    std::thread m_audioThread;
};

} // namespace qsc

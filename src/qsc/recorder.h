// Writes one session's H.264 packets into a file as they arrive (fragmented
// MP4 or Matroska through libavformat): nothing is decoded or encoded and the
// phone's timestamps are kept, so the file a crash leaves behind still plays
// up to its last fragment. open() and finish() run on the caller's thread,
// the packets come from the demuxer thread; one mutex guards both.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <mutex>

struct AVFormatContext;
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

    // Creates the file; false with error() when it cannot be written.
    bool open();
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
    bool started() const;

signals:
    // Emitted once, on the thread that wrote, when the file cannot go on
    // (disk full, folder gone, container error); the file is closed by then.
    void failed(int averror, const QString &detail);

private:
    bool startFile();
    bool writeHeld(int64_t duration);
    void fail(int averror, const QString &what);
    void closeFile(bool trailer);

    const QString m_path;
    const Format m_format;
    mutable std::mutex m_mutex;
    AVFormatContext *m_ctx = nullptr;
    AVPacket *m_held = nullptr; // written once the next frame gives its duration
    QByteArray m_config;
    QSize m_frameSize;
    int64_t m_firstPts = -1;
    int64_t m_lastDuration = 0;
    int m_frames = 0;
    bool m_headerWritten = false;
    bool m_closed = false;
    bool m_failed = false;
    bool m_failureReported = false;
    int m_errorCode = 0;
    QString m_error;
};

} // namespace qsc

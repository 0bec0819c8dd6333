#pragma once
// H.264 through libavcodec's libx264 (ultrafast, zerolatency, one thread), and the
// replay store: a loop of packets encoded once (or loaded from a file) and sent
// unchanged to every phone that asks for that size, so dozens of phones cost
// almost nothing.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

struct EncodedPacket
{
    QByteArray data;
    bool key = false;
};

class H264Encoder
{
public:
    H264Encoder();
    ~H264Encoder();
    H264Encoder(const H264Encoder &) = delete;
    H264Encoder &operator=(const H264Encoder &) = delete;

    // gop 0: the encoder's own key-frame interval (fps * 10). preset: x264's.
    bool open(const QSize &size, int fps, int bitRate, const QString &profile, int gop, QString *error,
              const QString &preset = QStringLiteral("ultrafast"));
    void close();
    bool isOpen() const;
    QSize size() const { return m_size; }
    QByteArray extradata() const; // SPS and PPS, Annex B
    void forceKeyFrame() { m_forceKey = true; }
    // Encodes one RGB32 picture of the encoder's size.
    QVector<EncodedPacket> encode(const QImage &image);
    QVector<EncodedPacket> flush();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QSize m_size;
    bool m_forceKey = false;
};

class Screen;

// What a replay loop shows. Plain: a moving bar (cheap, about 0.1 Mbit/s).
// Texture: a scrolling page of fine detail over a noisy video area, encoded
// like a phone's encoder would (deblocking; CABAC in main profile), so the
// rate control reaches the asked bit rate.
struct ReplayContent
{
    QString kind = QStringLiteral("plain");
    int bitRate = 2000000;
};

class ReplayStore
{
public:
    using Content = ReplayContent;
    struct Loop
    {
        QSize size;
        int fps = 0;
        QByteArray config;
        QVector<EncodedPacket> frames; // frames[0] is a key frame
    };
    // The loop for this size and rate: encoded the first time, then shared.
    // contentKind: empty for the store's own content. bitRate: the session's
    // asked rate, which an encoded loop does not exceed (0: the content's).
    // maxSize: the session's max_size (0: none).
    const Loop *get(const QSize &size, int fps, const QString &profile, QString *error,
                    const QString &contentKind = QString(), int bitRate = 0, int maxSize = 0);
    void setContent(const Content &content) { m_content = content; }
    // A loaded file then serves only sessions whose max_size is 0 or reaches its shorter side.
    void setScaleFile(bool on) { m_scaleFile = on; }
    // A loaded file serves every size (its own size is announced).
    bool load(const QString &path, QString *error);
    bool hasFile() const { return m_file.fps > 0; }
    static bool save(const Loop &loop, const QString &path, QString *error);
    static bool encodeLoop(const QSize &size, int fps, int seconds, const QString &profile, Loop *out, QString *error,
                           const Content &content = Content());

private:
    QHash<QString, Loop> m_loops;
    Content m_content;
    Loop m_file;
    bool m_scaleFile = false;
};

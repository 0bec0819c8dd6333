// The recorder fed H.264 packets as the demuxer hands them over (the
// configuration apart, then whole frames): what reaches the file, what it
// waits for, what it refuses, and a disk that fills up; and the folder and
// names recordings get.
#include "recorder.h"
#include "recording/recordingfiles.h"
#include "recording/recordingmanager.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// Encodes a short H.264 stream with libx264 once, then hands it to qsc::Recorder packet by packet
// with microsecond timestamps, and checks each written file by running ffprobe on it. encode
// produces the configuration and the frames with their key flags. feed always sends the
// configuration first, then a range of frames whose timestamps come from the frame index. tone
// makes raw PCM for the sound test. Every recorder test shares the stream encoded in initTestCase
// and a temporary folder, and the last two tests check the pure functions that pick the default
// folder and build file names.
constexpr int kFps = 25;
// 40000 µs per frame at 25 fps; feed and the checks derive every timestamp from it, so frame i
// lies i × 40 ms after frame 0.
constexpr int64_t kFrameUs = 1000000 / kFps;

// frames and keys are appended together in encode, so keys[i] always tells whether frames[i] is a
// key frame.
struct Encoded
{
    // The encoder's extradata, taken as the stream's configuration.
    QByteArray config;
    QVector<QByteArray> frames;
    QVector<bool> keys;
};

// `count` frames of a small moving picture, a key frame every `gop`.
Encoded encode(int count, int gop)
{
    Encoded out;
    // An empty Encoded comes back when libx264 is absent or fails to open, and initTestCase then
    // fails on its size check.
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return out;
    AVCodecContext *c = avcodec_alloc_context3(codec);
    c->width = 64;
    c->height = 48;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = {1, kFps};
    c->gop_size = gop;
    // Without B-frames packets leave in display order, which lets feed give each one pts equal to
    // dts.
    c->max_b_frames = 0;
    // Asks the encoder to put its stream headers in extradata, which becomes config, rather than
    // only inside the frames.
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    // keyint and min-keyint both equal gop and scenecut is off, so key frames fall exactly on
    // multiples of gop: with gop 10, frames 0, 10, 20, 30 and 40.
    av_opt_set(c->priv_data, "x264-params", qPrintable(QStringLiteral("keyint=%1:min-keyint=%1:scenecut=0").arg(gop)),
               0);
    if (avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return out;
    }
    // Copied out before the context that owns extradata is freed below.
    out.config = QByteArray(reinterpret_cast<const char *>(c->extradata), c->extradata_size);
    AVFrame *frame = av_frame_alloc();
    frame->format = c->pix_fmt;
    frame->width = c->width;
    frame->height = c->height;
    av_frame_get_buffer(frame, 0);
    AVPacket *packet = av_packet_alloc();
    // One pass more than count: the last pass sends nullptr, which flushes the encoder so it hands
    // over the frames it still holds.
    for (int i = 0; i <= count; ++i) {
        if (i < count) {
            av_frame_make_writable(frame);
            for (int y = 0; y < c->height; ++y)
                for (int x = 0; x < c->width; ++x)
                    frame->data[0][y * frame->linesize[0] + x] = uint8_t(x + y + i * 3);
            // Chroma planes are half height in 4:2:0; 128 is neutral colour, leaving a grey
            // picture.
            std::memset(frame->data[1], 128, size_t(frame->linesize[1] * c->height / 2));
            std::memset(frame->data[2], 128, size_t(frame->linesize[2] * c->height / 2));
            // In time_base units of one frame each.
            frame->pts = i;
        }
        avcodec_send_frame(c, i < count ? frame : nullptr);
        while (avcodec_receive_packet(c, packet) == 0) {
            out.frames << QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
            out.keys << bool(packet->flags & AV_PKT_FLAG_KEY);
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    return out;
}

// Frame i always gets pts = dts = firstPtsUs + i × kFrameUs, whatever `from` is: with from 3 and
// firstPtsUs 123456789, the first packet sent has 123576789. `to` is exclusive, and the
// configuration is written again on every call.
void feed(qsc::Recorder &recorder, const Encoded &e, int from, int to, int64_t firstPtsUs)
{
    recorder.writeConfig(reinterpret_cast<const uint8_t *>(e.config.constData()), e.config.size(), QSize(64, 48));
    AVPacket *packet = av_packet_alloc();
    for (int i = from; i < to; ++i) {
        av_new_packet(packet, e.frames.at(i).size());
        std::memcpy(packet->data, e.frames.at(i).constData(), size_t(e.frames.at(i).size()));
        packet->pts = packet->dts = firstPtsUs + int64_t(i) * kFrameUs;
        if (e.keys.at(i))
            packet->flags |= AV_PKT_FLAG_KEY;
        recorder.writeVideo(packet);
        // Unreffing resets the packet, its flags included, so one frame's key flag does not carry
        // over to the next.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
}

// One 20 ms packet of the stream's raw sound (48 kHz stereo s16le), a tone.
QByteArray tone(int64_t firstSample)
{
    // 960 samples make 20 ms at 48 kHz; each takes 4 bytes, two 16-bit channels.
    constexpr int kSamples = 960;
    QByteArray pcm(kSamples * 4, Qt::Uninitialized);
    auto *out = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < kSamples; ++i) {
        // The phase comes from the absolute sample index, so consecutive packets join without a
        // jump in the wave.
        const auto v = qint16(3000 * std::sin(2 * M_PI * 440 * double(firstSample + i) / 48000));
        // The same sample goes to both channels, stored little-endian to match s16le.
        out[2 * i] = out[2 * i + 1] = qToLittleEndian(v);
    }
    return pcm;
}

// "pts_time,flags" of each packet of the stream ("v:0", "a:0").
QStringList probePackets(const QString &path, const QString &stream = QStringLiteral("v:0"),
                         const QString &entries = QStringLiteral("packet=pts_time,flags"))
{
    // csv=p=0 drops the section name, so each returned line holds only the requested fields,
    // comma-separated.
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), stream,
             QStringLiteral("-show_entries"), entries, QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    // A run longer than 20 s, a failing ffprobe or one that cannot start gives an empty list,
    // which makes the callers' count checks fail.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// The encoded stream and the temporary folder live as long as the test object, so every test
// reuses them.
class TestRecorder : public QObject
{
    Q_OBJECT

    Encoded m_stream;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // 50 frames with a key frame every 10, at 0, 10, 20, 30 and 40.
        m_stream = encode(50, 10);
        QVERIFY2(m_stream.frames.size() == 50 && !m_stream.config.isEmpty(), "libx264 encodes the test stream");
        // Confirms the key frame layout that the expected counts in the rows below rely on.
        QVERIFY(m_stream.keys.at(0) && m_stream.keys.at(10) && !m_stream.keys.at(3));
    }

    // Rows: the container, where feeding starts (a recording attached mid-GOP
    // waits for the next key frame), and the frames that must reach the file.
    void writesFromTheFirstKeyFrame_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        QTest::newRow("mp4 from a key frame") << "mp4" << 0 << 50;
        // Starting at 3 skips frames 3 to 9 and keeps 10 to 49, 40 frames; starting at 13 keeps 20
        // to 49, 30 frames.
        QTest::newRow("mp4 mid-GOP") << "mp4" << 3 << 40;
        QTest::newRow("mkv from a key frame") << "mkv" << 0 << 50;
        QTest::newRow("mkv mid-GOP") << "mkv" << 13 << 30;
    }
    void writesFromTheFirstKeyFrame()
    {
        QFETCH(QString, format);
        QFETCH(int, from);
        QFETCH(int, expected);
        const qsc::Recorder::Format f = qsc::Recorder::formatFromName(format);
        const QString path =
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + qsc::Recorder::suffix(f));
        qsc::Recorder recorder(path, f);
        QVERIFY(recorder.open());
        // A phone's clock: far from zero, which the file starts at.
        feed(recorder, m_stream, from, 50, 123456789);
        QVERIFY(recorder.finish());
        QCOMPARE(recorder.framesWritten(), expected);
        const QStringList packets = probePackets(path);
        QCOMPARE(packets.size(), expected);
        // The first packet in the file is at zero even though it was fed at 123 s or more, and it
        // is the key frame the recorder waited for.
        QVERIFY2(packets.first().startsWith(QLatin1String("0.000")), qPrintable(packets.first()));
        QVERIFY2(packets.first().contains(QLatin1Char('K')), qPrintable(packets.first()));
        // The phone's spacing is kept (Matroska in milliseconds).
        const double last = packets.last().section(QLatin1Char(','), 0, 0).toDouble();
        // The last packet should sit at (expected − 1) × 40 ms, e.g. 39 × 0.04 = 1.56 s for 40
        // frames; 1.5 ms of margin allows for Matroska's rounding.
        QVERIFY2(qAbs(last - double(expected - 1) * kFrameUs / 1e6) < 0.0015, qPrintable(packets.last()));
    }

    // Timestamps that go back are dropped, not written (the muxer would fail the file).
    void dropsFramesThatGoBack()
    {
        const QString path = m_dir.filePath(QStringLiteral("back.mp4"));
        qsc::Recorder recorder(path, qsc::Recorder::Format::Mp4);
        QVERIFY(recorder.open());
        feed(recorder, m_stream, 0, 10, 1000000);
        // Frames 5 to 7 come again with timestamps lower than frame 9's, already written; the
        // total of 20 shows that all three were dropped.
        feed(recorder, m_stream, 5, 8, 1000000); // repeats
        feed(recorder, m_stream, 10, 20, 1000000);
        QVERIFY(recorder.finish());
        QCOMPARE(recorder.framesWritten(), 20);
        QCOMPARE(probePackets(path).size(), 20);
    }

    // A window's recording carries the phone's sound beside the pictures. Rows:
    // the container, and a pause of the pictures (a still screen sends none)
    // after the tenth frame. Sound from before the first picture is left out;
    // the rest is in the file, in time with the pictures, without holes.
    void soundBesideThePictures_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("stillMs");
        QTest::newRow("mp4") << "mp4" << 0;
        QTest::newRow("mkv") << "mkv" << 0;
        QTest::newRow("mp4 still screen") << "mp4" << 2500;
        QTest::newRow("mkv still screen") << "mkv" << 2500;
    }
    void soundBesideThePictures()
    {
        QFETCH(QString, format);
        QFETCH(int, stillMs);
        const qsc::Recorder::Format f = qsc::Recorder::formatFromName(format);
        const QString path = m_dir.filePath(QStringLiteral("sound_%1_%2%3").arg(format).arg(stillMs).arg(
            qsc::Recorder::suffix(f)));
        qsc::Recorder recorder(path, f);
        QVERIFY(recorder.open());
        recorder.enableAudio();
        QVERIFY(recorder.hasAudio());
        // The first picture comes 50 s into the phone's clock.
        constexpr int64_t kStartUs = 50000000;
        // From frame 10 on, every frame is shifted by stillMs: with 2500, frame 10 lands at 50 +
        // 0.4 + 2.5 = 52.9 s, leaving 2.5 s with sound but no pictures.
        auto framePts = [&](int i) { return kStartUs + int64_t(i) * kFrameUs + (i >= 10 ? stillMs * 1000 : 0); };
        // Sound runs to one frame past the last picture: 49 × 40 + 40 = 2000 ms after the start,
        // or 4500 ms with the pause.
        const int64_t endUs = framePts(49) + kFrameUs;
        // The phone's sound, 20 ms a packet, from 300 ms before the first picture.
        int64_t soundUs = kStartUs - 300000;
        // Index of the next packet's first sample, advanced by 960 per packet, so the tone's phase
        // stays continuous.
        int64_t sample = 0;
        // At about a phone's pace: the recorder keeps at most two seconds queued.
        auto sendSound = [&](int64_t ptsUs, int64_t first) {
            recorder.writeAudio(ptsUs, tone(first));
            // A 20 ms sleep after every fifth packet, that is per 100 ms of sound, slows the
            // sending.
            if (first % (960 * 5) == 0)
                QThread::msleep(20);
        };
        recorder.writeConfig(reinterpret_cast<const uint8_t *>(m_stream.config.constData()), m_stream.config.size(),
                             QSize(64, 48));
        AVPacket *packet = av_packet_alloc();
        for (int i = 0; i < 50; ++i) {
            // Before each picture, all sound up to its timestamp is sent, so the first 300 ms, 15
            // packets, arrives before any picture and has to be left out.
            for (; soundUs < framePts(i); soundUs += 20000, sample += 960)
                sendSound(soundUs, sample);
            av_new_packet(packet, m_stream.frames.at(i).size());
            std::memcpy(packet->data, m_stream.frames.at(i).constData(), size_t(m_stream.frames.at(i).size()));
            packet->pts = packet->dts = framePts(i);
            if (m_stream.keys.at(i))
                packet->flags |= AV_PKT_FLAG_KEY;
            recorder.writeVideo(packet);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        // Sound continues to endUs after the last picture.
        for (; soundUs < endUs; soundUs += 20000, sample += 960)
            sendSound(soundUs, sample);
        QVERIFY(recorder.finish());
        QCOMPARE(recorder.framesWritten(), 50);
        // 2.0 s, or 4.5 s with the pause.
        const double spanS = double(endUs - kStartUs) / 1e6;
        // Every sample from the first picture on, none from before.
        QVERIFY2(qAbs(double(recorder.audioSamplesWritten()) / 48000 - spanS) < 0.025,
                 qPrintable(QString::number(recorder.audioSamplesWritten())));

        const QStringList video = probePackets(path);
        QCOMPARE(video.size(), 50);
        QVERIFY(video.first().startsWith(QLatin1String("0.000")) && video.first().contains(QLatin1Char('K')));
        const QStringList sound = probePackets(path, QStringLiteral("a:0"), QStringLiteral("packet=pts_time"));
        QVERIFY2(sound.size() > 10, qPrintable(path));
        // The first sound packet sits within 30 ms of the first picture at zero.
        QVERIFY2(sound.first().toDouble() < 0.03, qPrintable(sound.first()));
        double previous = -1;
        for (const QString &line : sound) {
            const double t = line.toDouble();
            // 1024 samples a packet: 21 ms apart (Matroska rounds to 1 ms).
            if (previous >= 0)
                QVERIFY2(t - previous > 0.019 && t - previous < 0.024,
                         qPrintable(QStringLiteral("%1 after %2").arg(t).arg(previous)));
            previous = t;
        }
        // The last sound packet must sit within 60 ms of the span's end.
        QVERIFY2(qAbs(previous - spanS) < 0.06, qPrintable(QStringLiteral("%1 for %2").arg(previous).arg(spanS)));
        const QStringList codec =
            probePackets(path, QStringLiteral("a:0"), QStringLiteral("stream=codec_name,sample_rate,channels"));
        // The sound is stored as AAC at 48 kHz in two channels.
        QCOMPARE(codec.value(0), QStringLiteral("aac,48000,2"));
    }

    // Stopped before any key frame: no file is left, and finish says so.
    void nothingWithoutAKeyFrame()
    {
        const QString path = m_dir.filePath(QStringLiteral("empty.mp4"));
        qsc::Recorder recorder(path, qsc::Recorder::Format::Mp4);
        QVERIFY(recorder.open());
        // Frames 1 to 8 lie between the key frames at 0 and 10, so none of them may start the
        // file.
        feed(recorder, m_stream, 1, 9, 0);
        QVERIFY(!recorder.finish());
        // started stays false when no frame was written.
        QVERIFY(!recorder.started());
        QVERIFY(!QFile::exists(path));
    }

    // A folder that is not there fails at open; a full disk fails while
    // writing, once, with the code the user's text is made from.
    void failures()
    {
        // None of the nested folders exists, so open itself fails.
        qsc::Recorder missing(m_dir.filePath(QStringLiteral("no/such/folder/x.mp4")), qsc::Recorder::Format::Mp4);
        QVERIFY(!missing.open());
        // FFmpeg's negative errno form of "no such file or directory".
        QCOMPARE(missing.errorCode(), AVERROR(ENOENT));
        // failureText turns that code into the folder-missing text shown to the user.
        QCOMPARE(recording::RecordingManager::failureText(missing.errorCode(), missing.error()),
                 recording::RecordingManager::tr("文件夹不存在"));

        // /dev/full opens like a file, but every write to it fails with ENOSPC, so the failure
        // shows only while frames are written.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        qsc::Recorder full(QStringLiteral("/dev/full"), qsc::Recorder::Format::Mp4);
        QSignalSpy failed(&full, &qsc::Recorder::failed);
        QVERIFY(full.open());
        feed(full, m_stream, 0, 50, 0);
        // One signal for all 50 frames fed, carrying ENOSPC as its first argument.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toInt(), AVERROR(ENOSPC));
        // After the failure, finish reports that no good file was made.
        QVERIFY(!full.finish());
        // The same code gives the disk-full text.
        QCOMPARE(recording::RecordingManager::failureText(full.errorCode(), full.error()),
                 recording::RecordingManager::tr("磁盘已满"));
    }

    void defaultFolder_data()
    {
        QTest::addColumn<QString>("movies");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("videos folder") << "/home/u/Videos"
                                       << "/home/u"
                                       << "/home/u/Videos/VarelGroupControl";
        // Without a videos folder, the Videos folder under home is still the base; without home
        // either, the recordings folder under the third argument is used.
        QTest::newRow("no videos folder") << ""
                                          << "/home/u"
                                          << "/home/u/Videos/VarelGroupControl";
        QTest::newRow("no home") << ""
                                 << ""
                                 << "/opt/prog/recordings";
    }
    void defaultFolder()
    {
        QFETCH(QString, movies);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        // defaultFolderFor takes the platform's videos folder, the home folder and the program's
        // folder as plain strings, so no real system folder is read.
        QCOMPARE(recording::defaultFolderFor(movies, home, QStringLiteral("/opt/prog")), expected);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("expected");
        QTest::newRow("usb phone") << "emulator-5554" << 1 << "emulator-5554_20261217_093005_042.mp4";
        // Characters that cannot sit in a file name, such as dots, colons and '@', become
        // underscores; the time carries milliseconds, part 1 adds nothing and part 3 adds "_3".
        QTest::newRow("network phone") << "127.0.0.1:5555" << 1 << "127_0_0_1_5555_20261217_093005_042.mp4";
        QTest::newRow("after a restart") << "abc" << 3 << "abc_20261217_093005_042_3.mp4";
        QTest::newRow("another PC's phone") << "abc@10.0.0.2:5037" << 1 << "abc_10_0_0_2_5037_20261217_093005_042.mp4";
    }
    void fileNames()
    {
        QFETCH(QString, serial);
        QFETCH(int, part);
        QFETCH(QString, expected);
        // A fixed moment keeps the expected names exact.
        const QDateTime when(QDate(2026, 12, 17), QTime(9, 30, 5, 42));
        QCOMPARE(recording::fileName(serial, when, part, QStringLiteral(".mp4")), expected);
    }
};

// The recorder needs no GUI application object.
QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"

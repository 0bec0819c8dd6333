// Demuxer fed crafted byte streams through a real socket pair: configuration
// merging, key-frame marks, session packets, and every way a stream can end.
#include "bufferutil.h"
#include "demuxer.h"
#include "h264testsource.h"
#include "socketpair.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

#include <mutex>

extern "C" {
#include <libavutil/mem.h>
}

using qsc::Demuxer;

namespace {

// One packet as the recorder saw it; the bytes are copied out while the slot runs.
struct SeenPacket {
    QByteArray data;
    qint64 pts = 0;
    bool key = false;
};

// Collects what the demuxer emits. Packets arrive on the demuxer thread
// (direct connections, as the session makes them); the rest is queued.
class Recorder : public QObject
{
    Q_OBJECT
public:
    explicit Recorder(Demuxer &demuxer)
    {
        // Direct connections run on the demuxer thread while the packet is live, so the two lists
        // are guarded by the mutex.
        connect(&demuxer, &Demuxer::getFrame, this, [this](AVPacket *p) { add(m_frames, p); },
                Qt::DirectConnection);
        connect(&demuxer, &Demuxer::getConfigFrame, this, [this](AVPacket *p) { add(m_configs, p); },
                Qt::DirectConnection);
        // Queued connections mean sessions and stops change only on the test thread, during QTRY
        // event processing, so they need no lock.
        connect(&demuxer, &Demuxer::sessionChanged, this,
                [this](const QSize &size, bool resized) { sessions << qMakePair(size, resized); },
                Qt::QueuedConnection);
        connect(&demuxer, &Demuxer::onStreamStop, this, [this]() { ++stops; }, Qt::QueuedConnection);
    }
    QList<SeenPacket> frames() const
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_frames;
    }
    QList<SeenPacket> configs() const
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_configs;
    }
    QList<QPair<QSize, bool>> sessions;
    int stops = 0;

private:
    void add(QList<SeenPacket> &list, AVPacket *p)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        list.append({QByteArray(reinterpret_cast<const char *>(p->data), p->size), p->pts,
                     (p->flags & AV_PKT_FLAG_KEY) != 0});
    }
    mutable std::mutex m_mutex;
    QList<SeenPacket> m_frames;
    QList<SeenPacket> m_configs;
};

// Captures critical messages so a test can prove one was NOT logged.
QStringList g_criticals;
// Guards g_criticals, because messages can be logged from the demuxer thread.
std::mutex g_criticalsMutex;
QtMessageHandler g_previous = nullptr;
void captureHandler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if (type == QtCriticalMsg) {
        std::lock_guard<std::mutex> l(g_criticalsMutex);
        g_criticals << msg;
    }
    // Every message, critical or not, is still passed on to the earlier handler, so ignoreMessage
    // expectations keep working.
    g_previous(type, ctx, msg);
}

constexpr quint64 kConfig = Demuxer::kFlagConfig;
constexpr quint64 kKey = Demuxer::kFlagKeyFrame;

// Twelve bytes, like a frame header: 0x80 at byte 0, the resized flag at byte 3, then big-endian
// width at byte 4 and height at byte 8.
QByteArray sessionPacket(qint32 width, qint32 height, bool resized)
{
    QByteArray out(12, '\0');
    out[0] = char(0x80);
    out[3] = resized ? 1 : 0;
    qToBigEndian<qint32>(width, out.data() + 4);
    qToBigEndian<qint32>(height, out.data() + 8);
    return out;
}

} // namespace

class TestDemuxer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void configMergedIntoNextFrame_data();
    void configMergedIntoNextFrame();
    void keyFrameMark_data();
    void keyFrameMark();
    void sessionPackets_data();
    void sessionPackets();
    void streamEnds_data();
    void streamEnds();
    void outOfStepStreamEndsSession_data();
    void outOfStepStreamEndsSession();
    void stopDecodeWakesBlockedRead();
    void startWithoutSocketFails();
    void bufferUtilRoundTrip();

private:
    // Members are built in order: the pair, the demuxer, then the recorder connected to it. The
    // destructor body stops decoding before any of them is torn down.
    struct Run {
        VideoSocketPair pair;
        Demuxer demuxer;
        Recorder recorder{demuxer};
        ~Run() { demuxer.stopDecode(); }
    };
    bool startRun(Run &run, const QSize &frameSize = QSize(320, 240));

    H264TestSource m_source;
    QVector<H264TestSource::Packet> m_packets;
};

void TestDemuxer::initTestCase()
{
    QVERIFY(Demuxer::init());
    QVERIFY(m_source.open(320, 240));
    // Every row relies on packet 0 being a key frame and packet 1 not being one, so both are
    // checked once here.
    m_packets = m_source.encode(3);
    QCOMPARE(m_packets.size(), 3);
    QVERIFY(m_packets[0].key);
    QVERIFY(!m_packets[1].key);
    // Installed once for the whole run; streamEnds clears the list at the start of each of its
    // rows.
    g_previous = qInstallMessageHandler(captureHandler);
}

bool TestDemuxer::startRun(Run &run, const QSize &frameSize)
{
    if (!run.pair.open())
        return false;
    run.demuxer.installVideoSocket(run.pair.video);
    run.demuxer.setFrameSize(frameSize);
    return run.demuxer.startDecode();
}

void TestDemuxer::configMergedIntoNextFrame_data()
{
    QTest::addColumn<int>("configs");
    QTest::newRow("one config before the key frame") << 1;
    QTest::newRow("two configs in a row accumulate") << 2;
}

void TestDemuxer::configMergedIntoNextFrame()
{
    QFETCH(int, configs);
    Run run;
    QVERIFY(startRun(run));
    const QByteArray config = m_source.config();
    const QByteArray second = QByteArray::fromHex("0000000109f0");  // an access unit delimiter
    QByteArray stream = streamPacket(kConfig, config);
    if (configs == 2)
        stream += streamPacket(kConfig, second);
    // pts 1000 with the key flag combined in the same 64-bit word.
    stream += streamPacket(kKey | 1000, m_packets[0].data);
    // No flag bits, so this is a plain pts.
    stream += streamPacket(34333, m_packets[1].data);
    run.pair.send(stream);

    QTRY_COMPARE(run.recorder.frames().size(), 2);
    const auto cfgs = run.recorder.configs();
    QCOMPARE(cfgs.size(), configs);
    QCOMPARE(cfgs[0].data, config);
    if (configs == 2)
        QCOMPARE(cfgs[1].data, second);
    const auto frames = run.recorder.frames();
    // Configurations join in arrival order and form the prefix of the next frame only.
    const QByteArray prefix = configs == 2 ? config + second : config;
    QCOMPARE(frames[0].data, prefix + m_packets[0].data);
    QCOMPARE(frames[0].pts, qint64(1000));
    QVERIFY(frames[0].key);
    // The configuration is used up: the next frame comes alone.
    QCOMPARE(frames[1].data, m_packets[1].data);
    QCOMPARE(frames[1].pts, qint64(34333));
    QVERIFY(!frames[1].key);

    // Closing the phone's end finishes the stream with exactly one stop.
    run.pair.phone.disconnectFromHost();
    QTRY_COMPARE(run.recorder.stops, 1);
}

void TestDemuxer::keyFrameMark_data()
{
    QTest::addColumn<int>("packet");  // index into the encoded packets: 0 is an IDR picture
    QTest::addColumn<bool>("bit61");
    QTest::addColumn<bool>("key");
    QTest::newRow("IDR without the bit: parser marks it") << 0 << false << true;
    // The flag alone makes a P frame key, so a frame is key when either the flag is set or parsing
    // finds a key picture.
    QTest::newRow("P frame with the bit") << 1 << true << true;
    QTest::newRow("P frame without the bit") << 1 << false << false;
}

void TestDemuxer::keyFrameMark()
{
    QFETCH(int, packet);
    QFETCH(bool, bit61);
    QFETCH(bool, key);
    Run run;
    QVERIFY(startRun(run));
    run.pair.send(streamPacket(kConfig, m_source.config())
                  + streamPacket((bit61 ? kKey : 0) | 5, m_packets[packet].data));
    QTRY_COMPARE(run.recorder.frames().size(), 1);
    QCOMPARE(run.recorder.frames()[0].key, key);
}

void TestDemuxer::sessionPackets_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("resized");
    QTest::addColumn<bool>("streamGoesOn");
    QTest::newRow("new size, client resized") << 1280 << 720 << true << true;
    QTest::newRow("new size") << 720 << 1280 << false << true;
    // For non-positive sizes the demuxer logs a critical, emits no session, delivers none of the
    // packets after it, and stops.
    QTest::newRow("zero width") << 0 << 720 << false << false;
    QTest::newRow("negative height") << 720 << -5 << false << false;
}

void TestDemuxer::sessionPackets()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, resized);
    QFETCH(bool, streamGoesOn);
    Run run;
    QVERIFY(startRun(run));
    if (!streamGoesOn)
        QTest::ignoreMessage(QtCriticalMsg, "Invalid video session size");
    run.pair.send(sessionPacket(width, height, resized) + streamPacket(kConfig, m_source.config())
                  + streamPacket(kKey | 1, m_packets[0].data));
    if (streamGoesOn) {
        QTRY_COMPARE(run.recorder.frames().size(), 1);
        QTRY_COMPARE(run.recorder.sessions.size(), 1);
        QCOMPARE(run.recorder.sessions[0].first, QSize(width, height));
        QCOMPARE(run.recorder.sessions[0].second, resized);
        QCOMPARE(run.recorder.stops, 0);
    } else {
        QTRY_COMPARE(run.recorder.stops, 1);
        QVERIFY(run.recorder.sessions.isEmpty());
        QVERIFY(run.recorder.frames().isEmpty());
        // After an invalid session the thread finishes on its own.
        QVERIFY(run.demuxer.wait(5000));
    }
}

void TestDemuxer::streamEnds_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("critical");  // expected critical message, or empty
    QTest::addColumn<int>("frames");

    const QByteArray frame = streamPacket(kConfig, m_source.config()) + streamPacket(kKey | 1, m_packets[0].data);
    // Seven stray bytes follow a whole frame: the frame is delivered and the partial header is
    // not.
    QTest::newRow("header cut short") << frame + QByteArray(7, '\0') << QString() << 1;
    // The header promises 1000 bytes, but only 500 arrive before the close.
    QTest::newRow("payload cut short") << streamHeader(kKey | 2, 1000) + QByteArray(500, 'x') << QString() << 0;
    QTest::newRow("config cut short: nothing merged or delivered")
        << streamHeader(kConfig, 40) + QByteArray(20, 'c') << QString() << 0;
    // Lengths only a lying phone sends: refused before anything is allocated
    // (FFmpeg's allocation limit is lowered for these rows to show it).
    QTest::newRow("huge length, few bytes") << streamHeader(kKey | 3, 0x7ffff000) + QByteArray(100, 'x')
                                            << QString() << 0;
    QTest::newRow("length beyond any packet") << streamHeader(kKey | 3, 0xffffffff) << QString() << 0;
}

void TestDemuxer::streamEnds()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, critical);
    QFETCH(int, frames);
    {
        std::lock_guard<std::mutex> l(g_criticalsMutex);
        g_criticals.clear();
    }
    // Lowered to 64 << 20, which is 64 MiB, for this row; it is set back to INT_MAX after the
    // demuxer has finished.
    av_max_alloc(64 << 20);
    Run run;
    QVERIFY(startRun(run));
    if (!critical.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, qPrintable(critical));
    // Every ending in this slot logs "End of frames" at debug level.
    QTest::ignoreMessage(QtDebugMsg, "End of frames");
    run.pair.send(stream);
    run.pair.phone.disconnectFromHost();
    QTRY_COMPARE(run.recorder.stops, 1);
    QVERIFY(run.demuxer.wait(5000));
    av_max_alloc(INT_MAX);
    QCOMPARE(run.recorder.frames().size(), frames);
    std::lock_guard<std::mutex> l(g_criticalsMutex);
    // Exact match: an unexpected critical fails the row even when none is expected.
    QCOMPARE(g_criticals, critical.isEmpty() ? QStringList() : QStringList{critical});
}

void TestDemuxer::outOfStepStreamEndsSession_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("warning"); // expected, or empty when the stream is sound
    QTest::addColumn<int>("frames");

    const quint32 limit = Demuxer::kMaxPacketSize;
    // A packet of exactly kMaxPacketSize is still read and delivered.
    QTest::newRow("packet at the limit is read whole")
        << streamPacket(kKey | 1, QByteArray(int(limit), '\0')) << QString() << 1;
    // One byte over the limit: the session ends on the header, with the phone's socket still open.
    QTest::newRow("packet over the limit")
        << streamHeader(kKey | 1, limit + 1) + QByteArray(100, 'x')
        << QStringLiteral("Video packet of %1 bytes is over the %2-byte limit: the stream is out of step, "
                          "ending the session")
               .arg(limit + 1)
               .arg(limit)
        << 0;
    // Four 300 KiB configurations with no frame between them pile up before the key frame arrives.
    const QByteArray config(300 * 1024, 'c');
    QByteArray piled;
    for (int i = 0; i < 4; ++i)
        piled += streamPacket(kConfig, config);
    QTest::newRow("configuration piling up without a frame")
        << piled + streamPacket(kKey | 2, m_packets[0].data)
        << QStringLiteral("Configuration packets piled up past %1 bytes without a frame: the stream is out of "
                          "step, ending the session")
               .arg(Demuxer::kMaxPendingConfig)
        << 0;
}

void TestDemuxer::outOfStepStreamEndsSession()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, warning);
    QFETCH(int, frames);
    Run run;
    QVERIFY(startRun(run));
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QTest::ignoreMessage(QtDebugMsg, "End of frames");
    run.pair.send(stream);
    // A sound stream ends only when the phone closes it; an out-of-step stream ends by itself.
    if (warning.isEmpty()) {
        QTRY_COMPARE(run.recorder.frames().size(), frames);
        run.pair.phone.disconnectFromHost();
    }
    // An out-of-step stream ends the session while the phone's socket is still open.
    QTRY_COMPARE(run.recorder.stops, 1);
    QVERIFY(run.demuxer.wait(5000));
    QCOMPARE(run.recorder.frames().size(), frames);
}

void TestDemuxer::stopDecodeWakesBlockedRead()
{
    // The phone keeps the connection open and silent: stopping must not hang.
    Run run;
    QVERIFY(startRun(run));
    // The header announces 100 bytes but only 10 are sent, so the read blocks waiting for the
    // rest.
    run.pair.send(streamHeader(kKey | 1, 100) + QByteArray(10, 'x'));
    QTest::qWait(100);
    QVERIFY(run.demuxer.isRunning());
    // Must return with the thread already finished, as the next line checks.
    run.demuxer.stopDecode();
    QVERIFY(run.demuxer.isFinished());
    QTRY_COMPARE(run.recorder.stops, 1);
}

void TestDemuxer::startWithoutSocketFails()
{
    Demuxer demuxer;
    // With no video socket installed, starting is refused.
    QVERIFY(!demuxer.startDecode());
}

void TestDemuxer::bufferUtilRoundTrip()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    qsc::BufferUtil::write16(buffer, 0xBEEF);
    qsc::BufferUtil::write32(buffer, 0x01020304);
    qsc::BufferUtil::write64(buffer, Q_UINT64_C(0x1122334455667788));
    // Big-endian: most significant byte first, with no padding between values.
    QCOMPARE(bytes.toHex(), QByteArray("beef010203041122334455667788"));
    buffer.seek(0);
    QCOMPARE(qsc::BufferUtil::read16(buffer), quint16(0xBEEF));
    QCOMPARE(qsc::BufferUtil::read32(buffer), quint32(0x01020304));
    QCOMPARE(qsc::BufferUtil::read64(buffer), Q_UINT64_C(0x1122334455667788));
}

QTEST_GUILESS_MAIN(TestDemuxer)
#include "tst_demuxer.moc"

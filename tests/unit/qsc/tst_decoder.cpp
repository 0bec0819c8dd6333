// Decoder, VideoBuffer, FpsCounter and AVFrameConvert with real H.264 from
// FFmpeg's encoder: frames of the encoded size, the two-frame exchange in
// dropping and waiting modes, snapshots, and the thread-count setting.
#include "decoder.h"
#include "fpscounter.h"
#include "h264testsource.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
}

using qsc::Decoder;

namespace {

// The decoder wants whole packets with FFmpeg's input padding.
struct OwnedPacket {
    AVPacket *packet = av_packet_alloc();
    OwnedPacket(const QByteArray &data, qint64 pts, bool key)
    {
        av_new_packet(packet, data.size());
        memcpy(packet->data, data.constData(), size_t(data.size()));
        packet->pts = packet->dts = pts;
        if (key)
            packet->flags |= AV_PKT_FLAG_KEY;
    }
    ~OwnedPacket() { av_packet_free(&packet); }
};

struct Delivered {
    int width = 0;
    int height = 0;
    qint64 pts = 0;
};

} // namespace

class TestDecoder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { qDeleteAll(m_owned); }
    void threadCount_data();
    void threadCount();
    void decodesFramesOfEncodedSize();
    void dropModeBusyConsumer();
    void waitingModeBlocksUntilReleased_data();
    void waitingModeBlocksUntilReleased();
    void snapshot();
    void pushWithoutOpenFails();
    void fpsCounterReportsTakenFrames();

private:
    // A fresh stream each time, starting with its key frame.
    QVector<OwnedPacket *> packets(int count);

    QList<OwnedPacket *> m_owned;
};

void TestDecoder::initTestCase()
{
    H264TestSource source;
    QVERIFY(source.open(320, 240));
}

QVector<OwnedPacket *> TestDecoder::packets(int count)
{
    QVector<OwnedPacket *> out;
    H264TestSource source;
    if (!source.open(320, 240))
        return out;
    const auto encoded = source.encode(count);
    for (int i = 0; i < encoded.size(); ++i) {
        // As the demuxer delivers it: configuration glued in front of the first frame.
        const QByteArray data = (i == 0 ? source.config() : QByteArray()) + encoded[i].data;
        auto *p = new OwnedPacket(data, encoded[i].pts, encoded[i].key);
        m_owned << p;
        out << p;
    }
    return out;
}

void TestDecoder::threadCount_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("threads");
    QTest::newRow("unset") << QByteArray() << 2;
    QTest::newRow("0") << QByteArray("0") << 2;
    QTest::newRow("9") << QByteArray("9") << 2;
    QTest::newRow("not a number") << QByteArray("four") << 2;
    QTest::newRow("negative") << QByteArray("-3") << 2;
    QTest::newRow("1") << QByteArray("1") << 1;
    QTest::newRow("8") << QByteArray("8") << 8;
}

void TestDecoder::threadCount()
{
    QFETCH(QByteArray, value);
    QFETCH(int, threads);
    QCOMPARE(Decoder::parseThreadCount(value), threads);
}

void TestDecoder::decodesFramesOfEncodedSize()
{
    QList<Delivered> delivered;
    Decoder decoder([&delivered](AVFrame *f) { delivered.append({f->width, f->height, f->pts}); });
    QVERIFY(decoder.open());
    const auto input = packets(5);
    for (OwnedPacket *p : input) {
        QVERIFY(decoder.push(p->packet));
        // The consumer keeps up: every frame is delivered.
        QTRY_COMPARE(delivered.size(), input.indexOf(p) + 1);
    }
    for (const Delivered &d : delivered) {
        QCOMPARE(d.width, 320);
        QCOMPARE(d.height, 240);
    }
    QCOMPARE(decoder.videoBuffer()->fpsCounter().totalSkipped(), quint64(0));
    QCOMPARE(decoder.videoBuffer()->fpsCounter().totalRendered(), quint64(5));
    decoder.close();
}

void TestDecoder::dropModeBusyConsumer()
{
    QList<Delivered> delivered;
    Decoder decoder([&delivered](AVFrame *f) { delivered.append({f->width, f->height, f->pts}); });
    QVERIFY(decoder.open());
    const auto input = packets(3);
    // This thread is the busy user-interface thread: no events run while three
    // frames are decoded, and none of the pushes waits for it.
    for (OwnedPacket *p : input)
        QVERIFY(decoder.push(p->packet));
    QTest::qWait(200);
    QCOMPARE(delivered.size(), 1);
    QCOMPARE(delivered[0].pts, input.last()->packet->pts);
    QCOMPARE(decoder.videoBuffer()->fpsCounter().totalSkipped(), quint64(2));
    QCOMPARE(decoder.videoBuffer()->fpsCounter().totalRendered(), quint64(1));
}

void TestDecoder::waitingModeBlocksUntilReleased_data()
{
    QTest::addColumn<bool>("byClose");
    QTest::newRow("released by consuming") << false;
    QTest::newRow("released by close") << true;
}

void TestDecoder::waitingModeBlocksUntilReleased()
{
    QFETCH(bool, byClose);
    QAtomicInt deliveredCount;
    Decoder decoder([&deliveredCount](AVFrame *) { deliveredCount.ref(); });
    decoder.setRenderExpiredFrames(true);
    QVERIFY(decoder.open());
    const auto input = packets(3);

    // The demuxer thread's part: push until done (or until close ends it).
    // A std::thread, so its end is visible to ThreadSanitizer through join.
    QAtomicInt pushed;
    std::atomic<bool> done{false};
    std::thread demuxer([&]() {
        for (OwnedPacket *p : input) {
            if (!decoder.push(p->packet))
                break;
            pushed.ref();
        }
        done.store(true, std::memory_order_release);
    });
    struct Joiner {
        Decoder &decoder;
        std::thread &thread;
        ~Joiner()
        {
            decoder.close();  // never leave the thread blocked behind a failed check
            thread.join();
        }
    } joiner{decoder, demuxer};

    // The first frame goes straight through; the second waits for it to be
    // taken. No events run here, so nobody takes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QVERIFY2(!done.load(), "the decoder must wait for the consumer");
    QCOMPARE(pushed.loadAcquire(), 1);
    QCOMPARE(deliveredCount.loadAcquire(), 0);

    if (byClose) {
        decoder.close();
        for (int i = 0; i < 500 && !done.load(std::memory_order_acquire); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QVERIFY2(done.load(std::memory_order_acquire), "close must release the waiting decoder");
    } else {
        // Each delivery lets one more frame through.
        QTRY_VERIFY_WITH_TIMEOUT(done.load(std::memory_order_acquire), 5000);
        QCOMPARE(pushed.loadAcquire(), 3);
        QTRY_COMPARE(deliveredCount.loadAcquire(), 3);
        QCOMPARE(decoder.videoBuffer()->fpsCounter().totalSkipped(), quint64(0));
    }
}

void TestDecoder::snapshot()
{
    int deliveries = 0;
    Decoder decoder([&deliveries](AVFrame *) { ++deliveries; });
    QVERIFY(decoder.open());

    bool called = false;
    decoder.peekFrame([&called](int, int, uint8_t *) { called = true; });
    QVERIFY2(!called, "no frame yet: no snapshot");

    const auto input = packets(1);
    QVERIFY(decoder.push(input[0]->packet));
    QTRY_COMPARE(deliveries, 1);  // the buffer lock was left free

    int width = 0, height = 0;
    QByteArray pixel;
    decoder.peekFrame([&](int w, int h, uint8_t *bgra) {
        width = w;
        height = h;
        const int x = 160, y = 120;  // inside the uniform mid-grey area
        pixel = QByteArray(reinterpret_cast<const char *>(bgra + (y * w + x) * 4), 4);
    });
    QCOMPARE(width, 320);
    QCOMPARE(height, 240);
    for (int c = 0; c < 3; ++c)
        QVERIFY2(qAbs(int(uchar(pixel[c])) - 130) < 16, qPrintable(pixel.toHex()));
}

void TestDecoder::pushWithoutOpenFails()
{
    Decoder decoder([](AVFrame *) {});
    const auto input = packets(1);
    QVERIFY(!decoder.push(input[0]->packet));
    QVERIFY(decoder.open());
    decoder.close();
    QVERIFY(!decoder.push(input[0]->packet));
}

void TestDecoder::fpsCounterReportsTakenFrames()
{
    qsc::FpsCounter counter;
    QSignalSpy spy(&counter, &qsc::FpsCounter::updateFPS);
    counter.start();
    for (int i = 0; i < 3; ++i)
        counter.addRenderedFrame();
    counter.addSkippedFrame();
    QVERIFY(spy.wait(3000));
    QCOMPARE(spy.at(0).at(0).toUInt(), 3u);
    QCOMPARE(counter.lastSkipped(), 1u);
    // The next second starts from zero.
    QVERIFY(spy.wait(3000));
    QCOMPARE(spy.at(1).at(0).toUInt(), 0u);
    counter.stop();
    QVERIFY(!counter.isStarted());
}

QTEST_GUILESS_MAIN(TestDecoder)
#include "tst_decoder.moc"

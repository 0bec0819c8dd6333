// What a thumbnail session's decoder costs the console: the threads it
// starts, and frames handed over on the shared tick rather than each waking
// the session thread; decoders that go while frames wait are never called.
#include "decoder.h"
#include "h264testsource.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

using qsc::Decoder;

namespace {

int threadsOfProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A key frame with its configuration in front, as the demuxer delivers a stream's first packet.
struct FirstPacket
{
    AVPacket *packet = av_packet_alloc();
    bool make()
    {
        H264TestSource source;
        if (!source.open(320, 240))
            return false;
        const auto encoded = source.encode(1);
        if (encoded.isEmpty())
            return false;
        const QByteArray data = source.config() + encoded[0].data;
        if (av_new_packet(packet, int(data.size())) != 0)
            return false;
        memcpy(packet->data, data.constData(), size_t(data.size()));
        packet->pts = packet->dts = encoded[0].pts;
        packet->flags |= AV_PKT_FLAG_KEY;
        return true;
    }
    ~FirstPacket() { av_packet_free(&packet); }
};

} // namespace

class TestThumbnailDecoding : public QObject
{
    Q_OBJECT

private slots:
    void threadsStarted_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("atMost");
        // A thumbnail's decoder: nothing besides the stream thread it runs on.
        QTest::newRow("one") << 1 << 0 << 0;
        // The grid's: slice workers.
        QTest::newRow("two") << 2 << 1 << 2;
    }
    void threadsStarted()
    {
        QFETCH(int, count);
        QFETCH(int, atLeast);
        QFETCH(int, atMost);
        if (!QDir(QStringLiteral("/proc/self/task")).exists())
            QSKIP("threads are counted in /proc");
        Decoder decoder([](AVFrame *) {});
        decoder.setThreadCount(count);
        const int before = threadsOfProcess();
        QVERIFY(decoder.open());
        const int started = threadsOfProcess() - before;
        QVERIFY2(started >= atLeast && started <= atMost, qPrintable(QString::number(started)));
        decoder.close();
    }

    void framesHandedOver_data()
    {
        QTest::addColumn<bool>("gather");
        QTest::newRow("one by one") << false;
        QTest::newRow("gathered") << true;
    }
    // Several sessions' first frames: every one reaches its callback; gathered,
    // none of them posts an event of its own.
    void framesHandedOver()
    {
        QFETCH(bool, gather);
        constexpr int kDecoders = 6;
        FirstPacket first;
        QVERIFY(first.make());
        std::vector<int> delivered(kDecoders, 0);
        std::vector<std::unique_ptr<Decoder>> decoders;
        std::vector<std::unique_ptr<QSignalSpy>> posted;
        for (int i = 0; i < kDecoders; ++i) {
            decoders.push_back(std::make_unique<Decoder>([&delivered, i](AVFrame *f) {
                if (f)
                    ++delivered[size_t(i)];
            }));
            decoders.back()->setGatherFrames(gather);
            decoders.back()->setThreadCount(1);
            QVERIFY(decoders.back()->open());
            posted.push_back(std::make_unique<QSignalSpy>(decoders.back().get(), &Decoder::newFrame));
        }
        for (auto &d : decoders)
            QVERIFY(d->push(first.packet));
        QTRY_VERIFY_WITH_TIMEOUT(std::count(delivered.begin(), delivered.end(), 1) == kDecoders, 5000);
        for (int i = 0; i < kDecoders; ++i)
            QCOMPARE(posted[size_t(i)]->count(), gather ? 0 : 1);
        // Nothing more comes of them.
        QTest::qWait(3 * Decoder::kGatherMs);
        QCOMPARE(std::count(delivered.begin(), delivered.end(), 1), long(kDecoders));
    }

    // A gathering session that ends with a frame waiting, and the last one
    // leaving: the others' frames still arrive, the gone ones are never called.
    void decodersGoWhileFramesWait()
    {
        FirstPacket first;
        QVERIFY(first.make());
        int keptDelivered = 0;
        std::vector<int> goneDelivered(3, 0);
        Decoder kept([&keptDelivered](AVFrame *) { ++keptDelivered; });
        kept.setGatherFrames(true);
        QVERIFY(kept.open());
        {
            std::vector<std::unique_ptr<Decoder>> gone;
            for (int i = 0; i < 3; ++i) {
                gone.push_back(
                    std::make_unique<Decoder>([&goneDelivered, i](AVFrame *) { ++goneDelivered[size_t(i)]; }));
                gone.back()->setGatherFrames(true);
                QVERIFY(gone.back()->open());
                QVERIFY(gone.back()->push(first.packet));
            }
            QVERIFY(kept.push(first.packet));
            // Gone before the event loop runs: their frames are still waiting.
        }
        QTRY_COMPARE_WITH_TIMEOUT(keptDelivered, 1, 5000);
        QTest::qWait(2 * Decoder::kGatherMs);
        QCOMPARE(std::count(goneDelivered.begin(), goneDelivered.end(), 0), 3L);

        // The last gathering decoder gone, a new one still gets its frames.
        kept.setGatherFrames(false);
        int laterDelivered = 0;
        Decoder later([&laterDelivered](AVFrame *) { ++laterDelivered; });
        later.setGatherFrames(true);
        QVERIFY(later.open());
        QVERIFY(later.push(first.packet));
        QTRY_COMPARE_WITH_TIMEOUT(laterDelivered, 1, 5000);
    }
};

QTEST_GUILESS_MAIN(TestThumbnailDecoding)
#include "tst_thumbnaildecoding.moc"

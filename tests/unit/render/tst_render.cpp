// Renderers and frame sources with test surfaces: surface ownership, unbinding,
// restarts on size change, zero-copy presentation, the rate window, and the
// audio backlog with a device stand-in.
#include "render/audioplayer.h"
#include "render/fluentvideoframesource.h"
#include "render/qmlvideorenderer.h"

#include <QAbstractVideoSurface>
#include <QBuffer>
#include <QVideoSurfaceFormat>
#include <QtTest>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// Records starts, stops and the plane pointers it was given.
class TestSurface : public QAbstractVideoSurface
{
public:
    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        return type == QAbstractVideoBuffer::NoHandle ? QList<QVideoFrame::PixelFormat>{QVideoFrame::Format_YUV420P}
                                                      : QList<QVideoFrame::PixelFormat>{};
    }
    bool start(const QVideoSurfaceFormat &format) override
    {
        // Each start records the size asked for, so tests can check the order of restarts.
        ++starts;
        startedSizes << format.frameSize();
        return QAbstractVideoSurface::start(format);
    }
    void stop() override
    {
        ++stops;
        QAbstractVideoSurface::stop();
    }
    bool present(const QVideoFrame &frame) override
    {
        // A copy is mapped because present receives a const frame.
        QVideoFrame f(frame);
        if (!f.map(QAbstractVideoBuffer::ReadOnly))
            return false;
        // One entry per presented frame; its size counts presentations.
        presented << f.bits(0);
        planes = f.planeCount();
        strides = {f.bytesPerLine(0), f.bytesPerLine(1), f.bytesPerLine(2)};
        planePointers = {f.bits(0), f.bits(1), f.bits(2)};
        f.unmap();
        return true;
    }
    int starts = 0;
    int stops = 0;
    int planes = 0;
    QList<QSize> startedSizes;
    QList<const uchar *> presented;
    QList<int> strides;
    QList<const uchar *> planePointers;
};

// av_frame_free also releases the buffers that av_frame_get_buffer allocated.
struct FrameDeleter {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Chroma planes are (w + 1) / 2 by (h + 1) / 2, e.g. 5 by 5 for 10 × 10. With 32-byte alignment,
// linesize can exceed the width, so rows are filled one at a time.
FramePtr makeFrame(int w, int h, uint8_t luma = 128)
{
    FramePtr f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f.get(), 32);
    for (int y = 0; y < h; ++y)
        memset(f->data[0] + y * f->linesize[0], luma, size_t(w));
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < (h + 1) / 2; ++y)
            memset(f->data[p] + y * f->linesize[p], 128, size_t((w + 1) / 2));
    return f;
}

// A device that accepts only so many bytes per write call.
class LimitedDevice : public QIODevice
{
public:
    // Opened write-only here, so writes work without a separate open.
    explicit LimitedDevice(qint64 perCall) : m_perCall(perCall) { open(WriteOnly); }
    QByteArray written;
    // A budget across calls rather than per call: each write uses it up, so once 1000 bytes are
    // taken, writes return 0 until the test raises it.
    qint64 m_perCall;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        const qint64 n = qMin(len, m_perCall);
        m_perCall -= n;
        written.append(data, int(n));
        return n;
    }
};

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

private slots:
    void presentsWithoutCopying()
    {
        FluentVideoFrameSource source;
        TestSurface surface;
        source.setVideoSurface(&surface);
        FramePtr frame = makeFrame(64, 48);
        source.recvFrame(frame.get());
        // The first frame starts the surface once, at its size.
        QCOMPARE(surface.starts, 1);
        QCOMPARE(surface.planes, 3);
        // The mapped planes are the decoded frame's own memory.
        QCOMPARE(surface.planePointers, (QList<const uchar *>{frame->data[0], frame->data[1], frame->data[2]}));
        QCOMPARE(surface.strides, (QList<int>{frame->linesize[0], frame->linesize[1], frame->linesize[2]}));
    }

    void sizeChangeRestartsEachSurfaceOnce()
    {
        FluentVideoFrameSource source;
        TestSurface a, b;
        source.setVideoSurface(&a);
        source.setVideoSurface(&b);
        QSignalSpy sizeChanged(&source, &FluentVideoFrameSource::frameSizeChanged);
        FramePtr portrait = makeFrame(108, 234), landscape = makeFrame(234, 108);
        for (int i = 0; i < 3; ++i)
            source.recvFrame(portrait.get());
        for (int i = 0; i < 3; ++i)
            source.recvFrame(landscape.get());
        // Three portrait frames, then three landscape ones: each size emits once and restarts both
        // surfaces. The first start needs no stop, which gives 2 starts, 1 stop and 6 presents per
        // surface.
        QCOMPARE(sizeChanged.size(), 2);
        for (TestSurface *s : {&a, &b}) {
            QCOMPARE(s->starts, 2);
            QCOMPARE(s->stops, 1);
            QCOMPARE(s->startedSizes, (QList<QSize>{QSize(108, 234), QSize(234, 108)}));
            QCOMPARE(s->presented.size(), 6);
        }
    }

    void ownershipMovesBetweenSources()
    {
        FluentVideoFrameSource first, second;
        TestSurface surface;
        first.setVideoSurface(&surface);
        FramePtr frame = makeFrame(32, 32);
        first.recvFrame(frame.get());
        QCOMPARE(surface.presented.size(), 1);
        // Moving the surface must log this info line; ignoreMessage also keeps it out of the test
        // output.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[frameSource\\] surface ownership moved")));
        second.setVideoSurface(&surface);
        // The first source lets go of it without stopping it.
        QCOMPARE(surface.stops, 0);
        QVERIFY(first.surfaces().isEmpty());
        QCOMPARE(FluentVideoFrameSource::ownerOf(&surface), &second);
        // The first source no longer holds the surface, so this frame reaches nothing.
        first.recvFrame(frame.get());
        QCOMPARE(surface.presented.size(), 1); // the first no longer presents to it
        second.recvFrame(frame.get());
        QCOMPARE(surface.presented.size(), 2);
    }

    void unbindingDetachesTheLastActiveSurface()
    {
        FluentVideoFrameSource source;
        TestSurface a, b;
        source.setVideoSurface(&a);
        source.setVideoSurface(&b);
        FramePtr frame = makeFrame(16, 16);
        source.recvFrame(frame.get());
        QVERIFY(a.isActive() && b.isActive());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[frameSource\\] unbound 1 surface\\(s\\) from")));
        // Unbinding detaches only the surface bound last, b, and leaves a bound and active.
        source.setVideoSurface(nullptr);
        QCOMPARE(source.surfaces(), (QList<QAbstractVideoSurface *>{&a}));
        QVERIFY(a.isActive());
        QVERIFY(!b.isActive());
        QCOMPARE(FluentVideoFrameSource::ownerOf(&b), nullptr);
    }

    void destroyedSurfaceIsForgotten()
    {
        FluentVideoFrameSource source;
        auto *surface = new TestSurface;
        source.setVideoSurface(surface);
        FramePtr frame = makeFrame(16, 16);
        source.recvFrame(frame.get());
        delete surface;
        // The destroyed surface has left the source's list, so this frame goes nowhere.
        source.recvFrame(frame.get()); // must not touch the dead surface
        source.setVideoSurface(nullptr);
        QVERIFY(source.surfaces().isEmpty());
    }

    void rendererDefaults()
    {
        QmlVideoRenderer renderer;
        // 720 / 1280, the default frame size reported below.
        QCOMPARE(renderer.widthHeightRatio(), 0.5625);
        QCOMPARE(renderer.getLastFrame(), QSize(720, 1280));
        QVERIFY(!renderer.frameSizeQml().isValid());
        QVERIFY(renderer.currentImage().isNull());
        QVERIFY(!renderer.flags().testFlag(QQuickItem::ItemHasContents));
        // A size with zero width is not stored.
        renderer.setPreviewPixelSize(QSize(0, 10));
        QVERIFY(!renderer.previewPixelSize().isValid());
    }

    void rendererIgnoresEmptyFrames()
    {
        QmlVideoRenderer renderer;
        QSignalSpy ratio(&renderer, &QmlVideoRenderer::widthHeightRatioChanged);
        QSignalSpy fps(&renderer, &QmlVideoRenderer::fpsChanged);
        qint64 now = 1000;
        renderer.setClock([&] { return now; });
        // A frame with zero width must change nothing and must not start the rate window.
        AVFrame empty{};
        empty.width = 0;
        empty.height = 100;
        renderer.onFrameRef(&empty);
        renderer.onFrame(0, 100, nullptr, nullptr, nullptr, 0, 0, 0);
        QVERIFY(!renderer.frameSize().isValid());
        QCOMPARE(ratio.size(), 0);
        // The clock jumps 4 s; had the empty frame opened the window, this frame would close it
        // and emit fps.
        now = 5000;
        FramePtr frame = makeFrame(10, 10);
        renderer.onFrameRef(frame.get());
        QCOMPARE(fps.size(), 0); // the empty frame did not start the window
    }

    void rateWindow_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("spanMs");
        QTest::addColumn<int>("fps");
        // Frames spaced evenly from first to last over the span must give one fpsChanged with this
        // value.
        QTest::newRow("59 in 2000") << 59 << 2000 << 29;
        QTest::newRow("30 in 2100") << 30 << 2100 << 14;
    }
    void rateWindow()
    {
        QFETCH(int, frames);
        QFETCH(int, spanMs);
        QFETCH(int, fps);
        QmlVideoRenderer renderer;
        qint64 now = 100000;
        renderer.setClock([&] { return now; });
        QSignalSpy spy(&renderer, &QmlVideoRenderer::fpsChanged);
        FramePtr frame = makeFrame(8, 8);
        renderer.setRenderingEnabled(false); // counted whether or not rendering is on
        for (int i = 0; i < frames; ++i) {
            // With 59 frames over 2000 ms, the step is about 34.5 ms (integer division), the first
            // at 100000 and the last at 102000.
            now = 100000 + qint64(spanMs) * i / (frames - 1);
            renderer.onFrameRef(frame.get());
        }
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toInt(), fps);
    }

    void ratioAndDisabledRendering()
    {
        QmlVideoRenderer renderer;
        TestSurface surface;
        renderer.frameSource()->setVideoSurface(&surface);
        QSignalSpy ratio(&renderer, &QmlVideoRenderer::widthHeightRatioChanged);
        // Dark 108 × 234 at luma 16 and bright 234 × 108 at luma 235, so orientation and
        // brightness both tell the two apart.
        FramePtr dark = makeFrame(1080 / 10, 2340 / 10, 16), bright = makeFrame(2340 / 10, 1080 / 10, 235);
        renderer.onFrameRef(dark.get());
        renderer.onFrame(dark->width, dark->height, nullptr, nullptr, nullptr, 0, 0, 0);
        renderer.onFrameRef(bright.get());
        // Two changes, the first frame and the turn to landscape; the onFrame call with the same
        // size adds none.
        QCOMPARE(ratio.size(), 2);
        QCOMPARE(ratio.last().first().toReal(), 234.0 / 108.0);

        renderer.setRenderingEnabled(false);
        // With rendering off, the dark frame neither replaces the bright picture nor reaches the
        // surface.
        renderer.onFrameRef(dark.get());
        // The old picture stays for screenshots and on screen.
        const QImage image = renderer.currentImage();
        QCOMPARE(image.size(), QSize(234, 108));
        QVERIFY(qGray(image.pixel(10, 10)) > 200);
        QCOMPARE(surface.presented.size(), 2);
        QCOMPARE(renderer.getLastFrame(), QSize(234, 108));
        // Clearing drops the picture and brings back the default 720 × 1280.
        renderer.clearFrame();
        QVERIFY(renderer.currentImage().isNull());
        QCOMPARE(renderer.getLastFrame(), QSize(720, 1280));
    }

    void primeShowsTheGridPictureAtOnce()
    {
        QmlVideoRenderer grid, single;
        FramePtr frame = makeFrame(20, 40);
        grid.onFrameRef(frame.get());
        TestSurface surface;
        single.frameSource()->setVideoSurface(&surface);
        // The grid's last frame is presented at once, before single receives any frame of its own.
        single.primeFrom(&grid);
        QCOMPARE(surface.presented.size(), 1);
        QCOMPARE(single.frameSource()->frameSize(), QSize(20, 40));
    }

    void injectWithoutSessionDoesNothing()
    {
        QmlVideoRenderer renderer;
        // Nothing to assert: the test passes if these calls return with no session behind them.
        renderer.injectTouch(0, 1, 1); // no key
        renderer.setSerial(QStringLiteral("nobody"));
        renderer.injectTouch(0, 1, 1);
        renderer.injectKey(Qt::Key_A);
        renderer.injectText(QStringLiteral("x"));
    }

    void audioBacklog()
    {
        AudioPlayer player;
        // Before a device is set, PCM is not kept.
        player.pushPcm(QByteArray(100, 'a')); // before start: dropped
        QCOMPARE(player.backlogSize(), 0);
        LimitedDevice device(1000);
        player.startWithDevice(&device);
        // Bytes follow i % 251, so a slice taken at the wrong offset cannot match the expected
        // one.
        QByteArray big(250000, 'x');
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i % 251);
        player.pushPcm(big);
        QCOMPARE(player.backlogSize(), AudioPlayer::kBacklogLimit);

        // The device takes 1000 bytes: the rest goes first at the next tick, ahead of newer packets.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[audio\\] write stalled at 1000")));
        // The device takes 1000 bytes and then refuses the rest, which logs the stall.
        player.flushBuffered();
        // Only the first 1000 of the kept bytes went out.
        QCOMPARE(device.written, big.right(AudioPlayer::kBacklogLimit).left(1000));
        player.pushPcm(QByteArray(10, 'n'));
        // Raising the budget lets the next flush write everything.
        device.m_perCall = 1 << 20;
        player.flushBuffered();
        // The stalled remainder goes out first, then the 10 newer bytes, in order.
        QCOMPARE(device.written.size(), AudioPlayer::kBacklogLimit + 10);
        QVERIFY(device.written.endsWith(QByteArray(10, 'n')));
        QVERIFY(device.written.left(AudioPlayer::kBacklogLimit) == big.right(AudioPlayer::kBacklogLimit));

        player.stop();
        // After stop, PCM is dropped again and nothing is held.
        player.pushPcm(QByteArray(10, 'z')); // after stop: dropped
        QCOMPARE(player.backlogSize(), 0);
        QVERIFY(!player.isRunning());
    }

    void audioWithoutSoundCard()
    {
        // Without a usable output the player warns once and stays silent.
        AudioPlayer player;
        // Tries the machine's default output, so the test only goes on where none is usable.
        player.start();
        if (player.isRunning())
            QSKIP("this machine has a working audio output");
        player.pushPcm(QByteArray(10, 'a'));
        QCOMPARE(player.backlogSize(), 0);
    }
};

QTEST_MAIN(TestRender)
#include "tst_render.moc"

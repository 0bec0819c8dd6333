// Mirroring many simulated phones, measured against this machine's own limit
// in one run: the same packets decoded by a bare libavcodec loop (parser +
// send/receive, one context and thread per stream, paced at the stream's
// rate), then by the console's session core (real adb, demuxer, decoder,
// frame buffer, observer). Also the memory per session and the group-input
// fan-out from a host to N targets. Prints Markdown tables.
#include "deviceobserver.h"
#include "deviceparams.h"
#include "idevice.h"
#include "idevicemanage.h"
#include "mirrorworld.h"
#include "phonesimfixture.h"
#include "qmldevicecontroller.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Runs the event loop for `ms` without spinning: the measured CPU is the work's own.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

struct Loop {
    int fps = 15;
    QSize size;
    QByteArray config;
    QVector<QByteArray> frames;
};

bool loadLoop(const QString &path, Loop *loop)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    auto u32 = [&](int off) { return int(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(all.constData() + off))); };
    if (!all.startsWith("PSIMREC1"))
        return false;
    loop->size = QSize(u32(8), u32(12));
    loop->fps = u32(16);
    const int clen = u32(20);
    loop->config = all.mid(24, clen);
    for (int pos = 24 + clen; pos + 8 <= all.size();) {
        const int len = u32(pos + 4);
        loop->frames << all.mid(pos + 8, len);
        pos += 8 + len;
    }
    return !loop->frames.isEmpty();
}

struct BareResult {
    double cpuPerFrameMs = 0;
    long frames = 0;
    long late = 0;
};

// One thread and one decoder per stream, each packet decoded at its tick.
BareResult bareDecode(const Loop &loop, int streams, double seconds)
{
    std::atomic<long> frames{0}, late{0};
    const double cpu0 = cpuSeconds();
    std::vector<std::thread> threads;
    for (int s = 0; s < streams; ++s) {
        threads.emplace_back([&, s] {
            const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
            AVCodecContext *ctx = avcodec_alloc_context3(codec);
            ctx->thread_count = 1;
            avcodec_open2(ctx, codec, nullptr);
            AVCodecParserContext *parser = av_parser_init(AV_CODEC_ID_H264);
            AVPacket *pkt = av_packet_alloc();
            AVFrame *frame = av_frame_alloc();
            const qint64 intervalNs = 1000000000LL / loop.fps;
            QElapsedTimer clock;
            clock.start();
            const qint64 offset = intervalNs * s / qMax(1, streams); // streams are not in phase
            for (long i = 0;; ++i) {
                const qint64 due = offset + i * intervalNs;
                if (due > qint64(seconds * 1e9))
                    break;
                const qint64 wait = due - clock.nsecsElapsed();
                if (wait > 0)
                    std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
                QByteArray data = loop.frames.at(int(i % loop.frames.size()));
                if (i % loop.frames.size() == 0)
                    data.prepend(loop.config);
                data.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
                const uint8_t *in = reinterpret_cast<const uint8_t *>(data.constData());
                int left = data.size() - AV_INPUT_BUFFER_PADDING_SIZE;
                while (left > 0) {
                    uint8_t *out = nullptr;
                    int outSize = 0;
                    const int used = av_parser_parse2(parser, ctx, &out, &outSize, in, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
                    in += used;
                    left -= used;
                    if (outSize > 0) {
                        pkt->data = out;
                        pkt->size = outSize;
                        if (avcodec_send_packet(ctx, pkt) == 0) {
                            while (avcodec_receive_frame(ctx, frame) == 0) {
                                ++frames;
                                if (clock.nsecsElapsed() - due > intervalNs)
                                    ++late;
                            }
                        }
                    }
                }
            }
            av_frame_free(&frame);
            av_packet_free(&pkt);
            av_parser_close(parser);
            avcodec_free_context(&ctx);
        });
    }
    for (auto &t : threads)
        t.join();
    BareResult r;
    r.frames = frames;
    r.late = late;
    r.cpuPerFrameMs = frames > 0 ? (cpuSeconds() - cpu0) * 1000.0 / double(frames) : 0;
    return r;
}

class CountingObserver : public qsc::DeviceObserver
{
public:
    void onFrame(int, int, uint8_t *, uint8_t *, uint8_t *, int, int, int) override { ++frames; }
    long frames = 0;
};

struct ConsoleResult {
    double cpuPerFrameMs = 0;
    long delivered = 0;
    long sent = 0;
    int connected = 0;
    long rssBeforeKb = 0;
    long rssAfterKb = 0;
};

ConsoleResult consoleDecode(const QString &loopFile, int phones, double seconds)
{
    ConsoleResult r;
    testsupport::PhoneSimFixture::Options o;
    o.phones = phones;
    o.replay = loopFile;
    o.startTimeoutMs = 120000;
    testsupport::PhoneSimFixture sim(o);
    if (!sim.start()) {
        std::fprintf(stderr, "phonesim: %s\n", qPrintable(sim.errorString()));
        return r;
    }
    const QProcessEnvironment env = sim.adbEnvironment();
    for (const QString &key : env.keys())
        qputenv(qPrintable(key), env.value(key).toLocal8Bit());
    r.rssBeforeKb = rssKb();
    qsc::IDeviceManage &manage = qsc::IDeviceManage::getInstance();
    std::vector<std::unique_ptr<CountingObserver>> observers;
    QObject context;
    QObject::connect(&manage, &qsc::IDeviceManage::deviceConnected, &context,
                     [&](bool ok, const QString &key) {
                         if (!ok)
                             return;
                         ++r.connected;
                         observers.push_back(std::make_unique<CountingObserver>());
                         if (QPointer<qsc::IDevice> d = manage.getDevice(key))
                             d->registerDeviceObserver(observers.back().get());
                     });
    for (int i = 0; i < phones; ++i) {
        qsc::DeviceParams p;
        p.serial = sim.serial(i);
        p.serverLocalPath = QStringLiteral(VAREL_SERVER_FILE);
        p.localPort = quint16(testsupport::PhoneSimFixture::freeTcpPort());
        p.maxSize = 0;
        p.maxFps = 15;
        p.logLevel = QStringLiteral("warn");
        p.scid = 0x100 + i;
        manage.connectDevice(p);
    }
    QElapsedTimer wait;
    wait.start();
    while (r.connected < phones && wait.elapsed() < 60000)
        runFor(100);
    runFor(2000);

    long base = 0;
    for (auto &o : observers)
        base += o->frames;
    const int packetsBefore = sim.eventCount(-1, QStringLiteral("video_packet"));
    const double cpu0 = cpuSeconds();
    runFor(int(seconds * 1000));
    const double cpu = cpuSeconds() - cpu0;
    long total = 0;
    for (auto &o : observers)
        total += o->frames;
    r.delivered = total - base;
    r.sent = sim.eventCount(-1, QStringLiteral("video_packet")) - packetsBefore;
    r.cpuPerFrameMs = r.delivered > 0 ? cpu * 1000.0 / double(r.delivered) : 0;
    r.rssAfterKb = rssKb();
    manage.disconnectAllDevice();
    QCoreApplication::processEvents();
    return r;
}

// Host input to N targets: the time of one host press/release pair through the
// host's controller, which writes the copies to every target's control socket
// before it returns (no random delay).
void fanOut(const QList<int> &targetCounts)
{
    std::printf("\n| targets | host event → last target socket p50 (ms) | p99 (ms) |\n|---|---|---|\n");
    for (int targets : targetCounts) {
        MirrorWorld world;
        testsupport::PhoneSimFixture::Options o;
        o.phones = targets + 1;
        o.size = QSize(720, 1280);
        o.replay = QStringLiteral("auto");
        o.startTimeoutMs = 120000;
        if (!world.start(o)) {
            std::printf("| %d | start failed | |\n", targets);
            continue;
        }
        for (int i = 0; i <= targets; ++i)
            world.mirror->startMirror(world.sim->serial(i), false);
        for (int i = 0; i <= targets; ++i)
            world.waitForState(i, QmlDevice::Mirroring, 60000);
        for (int i = 1; i <= targets; ++i)
            world.device(i)->setSelect(true);
        world.device(0)->setHostControl(true);
        auto *host = qobject_cast<QmlDeviceController *>(world.device(0)->deviceControllerViewModel());
        QVector<double> samples;
        for (int n = 0; n < 200; ++n) {
            QElapsedTimer t;
            t.start();
            host->mouseEvent(QSize(360, 640), QmlDeviceController::MouseButtonPress, QPointF(180, 320), Qt::LeftButton,
                             Qt::LeftButton, 0);
            samples << t.nsecsElapsed() / 1e6;
            host->mouseEvent(QSize(360, 640), QmlDeviceController::MouseButtonRelease, QPointF(180, 320),
                             Qt::LeftButton, Qt::NoButton, 0);
            runFor(5);
        }
        std::sort(samples.begin(), samples.end());
        std::printf("| %d | %.3f | %.3f |\n", targets, samples.at(samples.size() / 2), samples.at(samples.size() * 99 / 100));
        world.stop();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption phonesOpt("phones", "Stream counts.", "LIST", "1,4,16,32,48");
    const QCommandLineOption secondsOpt("seconds", "Measured seconds per count.", "S", "8");
    const QCommandLineOption profileOpt("profile", "H.264 profile.", "NAME", "baseline");
    const QCommandLineOption fanOpt("fanout", "Target counts for the fan-out table.", "LIST", "10,50");
    parser.addOptions({phonesOpt, secondsOpt, profileOpt, fanOpt});
    parser.process(app);
    const double seconds = parser.value(secondsOpt).toDouble();

    QTemporaryDir work;
    const QString loopFile = work.filePath(QStringLiteral("loop.psim"));
    QProcess record;
    record.start(QStringLiteral(PHONESIM_PATH), {QStringLiteral("--record"), loopFile, QStringLiteral("--size"),
                                                 QStringLiteral("720x1280"), QStringLiteral("--fps"), QStringLiteral("15"),
                                                 QStringLiteral("--profile"), parser.value(profileOpt)});
    record.waitForFinished(120000);
    Loop loop;
    if (!loadLoop(loopFile, &loop)) {
        std::fprintf(stderr, "could not record a replay loop\n");
        return 1;
    }
    qint64 bytes = 0;
    for (const QByteArray &f : loop.frames)
        bytes += f.size();
    std::printf("Stream: %dx%d, %d fps, %s profile, %.2f Mbit/s; decoder threads per session: %s\n\n",
                loop.size.width(), loop.size.height(), loop.fps, qPrintable(parser.value(profileOpt)),
                double(bytes) * 8 * loop.fps / loop.frames.size() / 1e6,
                qPrintable(qEnvironmentVariable("VAREL_DECODER_THREADS", QStringLiteral("2"))));
    std::printf("| streams | bare CPU/frame (ms) | bare late | console CPU/frame (ms) | console/bare | sent | delivered | "
                "not delivered | RSS per session (MB) |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const QString &n : parser.value(phonesOpt).split(QLatin1Char(','))) {
        const int streams = n.toInt();
        const BareResult bare = bareDecode(loop, streams, seconds);
        const ConsoleResult console = consoleDecode(loopFile, streams, seconds);
        const double perSessionMb = console.connected > 0
                                        ? double(console.rssAfterKb - console.rssBeforeKb) / 1024.0 / console.connected
                                        : 0;
        std::printf("| %d | %.3f | %ld/%ld | %.3f | %.2f | %ld | %ld | %ld | %.1f |\n", streams, bare.cpuPerFrameMs,
                    bare.late, bare.frames, console.cpuPerFrameMs,
                    bare.cpuPerFrameMs > 0 ? console.cpuPerFrameMs / bare.cpuPerFrameMs : 0.0, console.sent,
                    console.delivered, qMax(0L, console.sent - console.delivered), perSessionMb);
        std::fflush(stdout);
    }
    QList<int> fan;
    for (const QString &n : parser.value(fanOpt).split(QLatin1Char(','), Qt::SkipEmptyParts))
        fan << n.toInt();
    fanOut(fan);
    return 0;
}

// Mirroring many simulated phones, measured against this machine's own limit
// in one run: the same packets decoded by a bare libavcodec loop (parser +
// send/receive, one context and thread per stream, paced at the stream's
// rate), in turn with the console's session core (real adb, demuxer, decoder,
// frame buffer, renderer, a video surface) in slices of a few seconds. Frame latency from the phone's
// socket write to the surface, memory per session, and the group-input
// fan-out from a host to N targets. Prints Markdown tables.
#include "controller.h"
#include "controlmsg.h"
#include "deviceobserver.h"
#include "deviceparams.h"
#include "fluentvideoframesource.h"
#include "idevice.h"
#include "idevicemanage.h"
#include "mirrorworld.h"
#include "phonesimfixture.h"
#include "qmldevicecontroller.h"
#include "qmlvideorenderer.h"

#include <QAbstractVideoSurface>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcess>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <unistd.h>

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

// CLOCK_MONOTONIC, the clock phonesim writes as "mono" in its events.
qint64 monoUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double threadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU (the scheduler's own run time, not tick samples) of this process's live
// threads: the main thread, or those whose name starts with `prefix`.
double threadsCpuMs(const QByteArray &prefix)
{
    double ms = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const bool wanted = prefix.isEmpty() ? tid == self : comm.readAll().startsWith(prefix);
        if (wanted)
            ms += stat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return ms;
}

// CPU seconds of this process's descendants (the simulated phones, the adb
// server), which share the machine with the console.
double descendantsCpuSeconds()
{
    const long hz = sysconf(_SC_CLK_TCK);
    QHash<qint64, qint64> parent;
    QHash<qint64, double> cpu;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 id = pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = f.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            continue;
        parent.insert(id, fields.at(1).toLongLong());
        cpu.insert(id, (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(hz));
    }
    const qint64 self = QCoreApplication::applicationPid();
    double total = 0;
    for (auto it = parent.constBegin(); it != parent.constEnd(); ++it) {
        for (qint64 p = it.value(); p > 1; p = parent.value(p, 0)) {
            if (p == self) {
                total += cpu.value(it.key());
                break;
            }
        }
    }
    return total;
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

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

struct Percentiles {
    double p50 = 0, p99 = 0, max = 0;
    int count = 0;
};

Percentiles percentiles(std::vector<double> v)
{
    Percentiles p;
    if (v.empty())
        return p;
    std::sort(v.begin(), v.end());
    p.count = int(v.size());
    p.p50 = v[v.size() / 2];
    p.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    p.max = v.back();
    return p;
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
    std::vector<double> decodeMs;  // wall time of send + receive, per frame
    double decodeCpuMs = 0;        // thread CPU of send + receive, per frame
    double threadCpuMs = 0;        // whole decoding threads' CPU, per frame
    double decodeUs = 0;           // totals behind the per-frame figures
    double threadsUs = 0;

    void add(const BareResult &o)
    {
        frames += o.frames;
        late += o.late;
        decodeMs.insert(decodeMs.end(), o.decodeMs.begin(), o.decodeMs.end());
        decodeUs += o.decodeUs;
        threadsUs += o.threadsUs;
        updatePerFrame();
    }
    void updatePerFrame()
    {
        cpuPerFrameMs = threadCpuMs = frames > 0 ? threadsUs / 1000.0 / double(frames) : 0;
        decodeCpuMs = frames > 0 ? decodeUs / 1000.0 / double(frames) : 0;
    }
};

// One decoder per stream, each packet decoded at its tick, on a thread per
// stream. The packets arrive whole, as the console's demuxer has them: the
// configuration once before the first frame, the parser told that frames are
// complete. The decoders live across runs, so a run can be a short slice
// between the console's.
class BareDecoders
{
public:
    BareDecoders(const Loop &loop, int streams) : m_loop(loop)
    {
        m_streams.resize(size_t(streams));
        std::vector<std::thread> threads;
        for (Stream &st : m_streams) {
            threads.emplace_back([this, &st] {
                const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
                st.ctx = avcodec_alloc_context3(codec);
                st.ctx->thread_count = 1;
                avcodec_open2(st.ctx, codec, nullptr);
                st.parser = av_parser_init(AV_CODEC_ID_H264);
                st.parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
                st.pkt = av_packet_alloc();
                st.frame = av_frame_alloc();
                // One pass of the loop unpaced first: the console's figures are
                // taken after its sessions run too, so neither side pays the
                // decoder's first allocations and its first key frame.
                double unused = 0;
                for (long i = 0; i < m_loop.frames.size(); ++i)
                    decode(st, i, unused, [](qint64) {});
                st.next = m_loop.frames.size();
            });
        }
        for (auto &t : threads)
            t.join();
    }
    ~BareDecoders()
    {
        for (Stream &st : m_streams) {
            av_frame_free(&st.frame);
            av_packet_free(&st.pkt);
            av_parser_close(st.parser);
            avcodec_free_context(&st.ctx);
        }
    }
    BareDecoders(const BareDecoders &) = delete;
    BareDecoders &operator=(const BareDecoders &) = delete;

    // Decodes every stream at its rate for `seconds`.
    BareResult run(double seconds)
    {
        std::atomic<long> frames{0}, late{0};
        std::mutex samplesMutex;
        BareResult r;
        const int streams = int(m_streams.size());
        std::vector<std::thread> threads;
        for (int s = 0; s < streams; ++s) {
            threads.emplace_back([&, s] {
                Stream &st = m_streams[size_t(s)];
                std::vector<double> samples;
                double cpuUs = 0;
                const qint64 intervalNs = 1000000000LL / m_loop.fps;
                const double threadStartUs = threadCpuUs();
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
                    decode(st, st.next++, cpuUs, [&](qint64 t0) {
                        samples.push_back(double(monoUs() * 1000 - t0) / 1e6);
                        ++frames;
                        if (clock.nsecsElapsed() - due > intervalNs)
                            ++late;
                    });
                }
                const double threadUs = threadCpuUs() - threadStartUs;
                std::lock_guard<std::mutex> lock(samplesMutex);
                r.decodeMs.insert(r.decodeMs.end(), samples.begin(), samples.end());
                r.decodeUs += cpuUs;
                r.threadsUs += threadUs;
            });
        }
        for (auto &t : threads)
            t.join();
        r.frames = frames;
        r.late = late;
        r.updatePerFrame();
        return r;
    }

private:
    struct Stream {
        AVCodecContext *ctx = nullptr;
        AVCodecParserContext *parser = nullptr;
        AVPacket *pkt = nullptr;
        AVFrame *frame = nullptr;
        long next = 0;
    };

    // Feeds packet i; onFrame per frame out, with the time its decode began (monotonic ns).
    void decode(Stream &st, long i, double &cpuUs, const std::function<void(qint64 startNs)> &onFrame)
    {
        QByteArray data = m_loop.frames.at(int(i % m_loop.frames.size()));
        if (i == 0)
            data.prepend(m_loop.config);
        data.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
        const uint8_t *in = reinterpret_cast<const uint8_t *>(data.constData());
        int left = data.size() - AV_INPUT_BUFFER_PADDING_SIZE;
        while (left > 0) {
            uint8_t *out = nullptr;
            int outSize = 0;
            const int used = av_parser_parse2(st.parser, st.ctx, &out, &outSize, in, left, AV_NOPTS_VALUE,
                                              AV_NOPTS_VALUE, 0);
            in += used;
            left -= used;
            if (outSize <= 0)
                continue;
            st.pkt->data = out;
            st.pkt->size = outSize;
            const qint64 t0 = monoUs() * 1000;
            const double c0 = threadCpuUs();
            if (avcodec_send_packet(st.ctx, st.pkt) == 0) {
                while (avcodec_receive_frame(st.ctx, st.frame) == 0) {
                    cpuUs += threadCpuUs() - c0;
                    onFrame(t0);
                }
            }
        }
    }

    const Loop &m_loop;
    std::vector<Stream> m_streams;
};

// Stands in for a VideoOutput's surface: takes every frame and notes when.
class TimingSurface : public QAbstractVideoSurface
{
public:
    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType) const override
    {
        return {QVideoFrame::Format_YUV420P};
    }
    bool present(const QVideoFrame &) override
    {
        ++presented;
        lastUs = monoUs();
        return true;
    }
    long presented = 0;
    qint64 lastUs = 0;
};

// The session's observer: the console's own renderer with a surface bound to its
// frame source; notes each frame's timestamp with the time it reached the surface.
class RendererProbe : public qsc::DeviceObserver
{
public:
    explicit RendererProbe(int phone) : phone(phone)
    {
        renderer.frameSource()->setVideoSurface(&surface);
    }
    ~RendererProbe() override { renderer.frameSource()->setVideoSurface(nullptr); }
    void onFrame(int w, int h, uint8_t *y, uint8_t *u, uint8_t *v, int ly, int lu, int lv) override
    {
        renderer.onFrame(w, h, y, u, v, ly, lu, lv);
    }
    void onFrameRef(AVFrame *frame) override
    {
        const long before = surface.presented;
        renderer.onFrameRef(frame);
        if (surface.presented > before)
            shown.emplace_back(frame->pts, surface.lastUs);
    }
    void updateFPS(unsigned int fps) override { renderer.updateFPS(fps); }

    int phone;
    QmlVideoRenderer renderer;
    TimingSurface surface;
    std::vector<std::pair<qint64, qint64>> shown;  // pts, surface time (monotonic µs)
};

QList<QJsonObject> readEvents(const QString &path, const QStringList &kinds)
{
    QList<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        bool wanted = false;
        for (const QString &k : kinds)
            wanted = wanted || line.contains(QByteArray("\"kind\":\"") + k.toLatin1() + '"');
        if (wanted)
            out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

struct ConsoleResult {
    double cpuPerFrameMs = 0;
    double demuxerCpuMs = 0;  // demuxer threads (read, parse, decode), per frame
    double mainCpuMs = 0;     // the session (user-interface) thread, per frame
    double othersCores = 0;   // phonesim and the adb server, in cores
    double consoleCores = 0;
    long sent = 0;
    long delivered = 0;
    long skipped = 0;
    long late = 0;
    int connected = 0;
    double connectS = 0;     // first connection asked → every session connected
    long startupBehind = 0;  // frames skipped or late between the first connection and the window
    double caughtUpS = 0;    // all connected → the last frame sent that was still behind
    long rssBeforeKb = 0;
    long rssAfterKb = 0;
    std::vector<double> latencyMs;   // phone's last byte written → surface
    std::vector<double> qtBufferMs;  // packet handed to the socket → written
    std::vector<std::pair<qint64, qint64>> windows;  // measured console slices (monotonic µs)
    std::vector<double> consoleSlicesMs, bareSlicesMs;  // CPU per frame of each slice
};

// `rounds` console slices over `seconds` in all, each between two bare slices
// of the same length, whose figures are added to *bareOut.
ConsoleResult consoleDecode(const QString &loopFile, const Loop &loop, int phones, double seconds, int rounds,
                            BareResult *bareOut)
{
    ConsoleResult r;
    testsupport::PhoneSimFixture::Options o;
    o.phones = phones;
    o.replay = loopFile;
    const int controlPort = testsupport::PhoneSimFixture::freeTcpPort();
    o.extraArgs << QStringLiteral("--log-video-sent") << QStringLiteral("--control-port")
                << QString::number(controlPort);
    o.startTimeoutMs = 180000;
    testsupport::PhoneSimFixture sim(o);
    if (!sim.start()) {
        std::fprintf(stderr, "phonesim: %s\n", qPrintable(sim.errorString()));
        return r;
    }
    const QProcessEnvironment env = sim.adbEnvironment();
    for (const QString &key : env.keys())
        qputenv(qPrintable(key), env.value(key).toLocal8Bit());
    r.rssBeforeKb = rssKb();
    const qint64 tStart = monoUs();
    qsc::IDeviceManage &manage = qsc::IDeviceManage::getInstance();
    std::vector<std::unique_ptr<RendererProbe>> probes;
    QObject context;
    QObject::connect(&manage, &qsc::IDeviceManage::deviceConnected, &context,
                     [&](bool ok, const QString &key) {
                         if (!ok)
                             return;
                         QPointer<qsc::IDevice> d = manage.getDevice(key);
                         if (!d)
                             return;
                         ++r.connected;
                         probes.push_back(std::make_unique<RendererProbe>(sim.phoneIndex(d->getSerial())));
                         d->registerDeviceObserver(probes.back().get());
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
    while (r.connected < phones && wait.elapsed() < 90000)
        runFor(100);
    r.connectS = (monoUs() - tStart) / 1e6;
    const qint64 tConnected = monoUs();
    runFor(2000);

    // Slices, bare and console in turn: bare, console, bare, ..., bare. This
    // machine's speed drifts by up to a fifth within a minute, more than the
    // difference measured; slices a few seconds apart see the same machine.
    // The phones hold their video while the bare loop runs, so the console
    // idles then; held streams go on at their own phase.
    QTcpSocket control;
    control.connectToHost(QHostAddress::LocalHost, quint16(controlPort));
    if (!control.waitForConnected(5000)) {
        std::fprintf(stderr, "phonesim: no control connection\n");
        return r;
    }
    auto holdPhones = [&control](bool hold) {
        control.write(hold ? "video all hold\n" : "video all go\n");
        control.waitForBytesWritten(1000);
    };
    const double slice = seconds / rounds;
    // Taken before the bare decoders, which share the process.
    r.rssAfterKb = rssKb();
    holdPhones(true);
    BareDecoders bare(loop, phones);
    // The first slice after the console's start runs up to half slower on
    // either side; both sides have theirs before the measured ones.
    bare.run(1.0);
    double cpu = 0, demux = 0, mainMs = 0, others = 0;
    long presented = 0;
    const qint64 tMeasure = monoUs();
    for (int round = 0;; ++round) {
        holdPhones(true);
        runFor(300);  // frames on their way reach their surfaces
        const BareResult b = bare.run(slice);
        r.bareSlicesMs.push_back(b.cpuPerFrameMs);
        bareOut->add(b);
        holdPhones(false);
        if (round == rounds)
            break;
        runFor(500);  // the phones' streams are back at their pace

        const qint64 t0 = monoUs();
        const double cpu0 = cpuSeconds();
        const double demux0 = threadsCpuMs("qsc::Demuxer"), main0 = threadsCpuMs(QByteArray());
        const double others0 = descendantsCpuSeconds();
        long slicePresented = 0;
        for (auto &p : probes)
            slicePresented -= p->surface.presented;
        runFor(int(slice * 1000));
        const double sliceCpu = cpuSeconds() - cpu0;
        cpu += sliceCpu;
        demux += threadsCpuMs("qsc::Demuxer") - demux0;
        mainMs += threadsCpuMs(QByteArray()) - main0;
        others += descendantsCpuSeconds() - others0;
        r.windows.emplace_back(t0, monoUs());
        for (auto &p : probes)
            slicePresented += p->surface.presented;
        presented += slicePresented;
        r.consoleSlicesMs.push_back(slicePresented > 0 ? sliceCpu * 1000.0 / double(slicePresented) : 0);
    }
    r.othersCores = others / (slice * rounds);
    r.consoleCores = cpu / (slice * rounds);
    r.cpuPerFrameMs = presented > 0 ? cpu * 1000.0 / double(presented) : 0;
    r.demuxerCpuMs = presented > 0 ? demux / double(presented) : 0;
    r.mainCpuMs = presented > 0 ? mainMs / double(presented) : 0;
    // Frames still on their way at the end would count as skipped.
    runFor(500);
    manage.disconnectAllDevice();
    QCoreApplication::processEvents();

    std::map<std::pair<int, qint64>, qint64> shownAt;
    for (auto &p : probes)
        for (const auto &s : p->shown)
            shownAt[{p->phone, s.first}] = s.second;
    const qint64 interval = 1000000 / 15;
    qint64 lastBehind = 0;
    // Frames sent before a session's observer was registered never reach it.
    std::map<int, qint64> firstShownPts;
    for (const auto &s : shownAt) {
        auto f = firstShownPts.find(s.first.first);
        if (f == firstShownPts.end() || s.first.second < f->second)
            firstShownPts[s.first.first] = s.first.second;
    }
    for (const QJsonObject &e : readEvents(sim.eventLogPath(), {QStringLiteral("video_packet_sent")})) {
        const qint64 sent = qint64(e.value(QStringLiteral("sent")).toDouble());
        const auto it = shownAt.find({e.value(QStringLiteral("phone")).toInt(),
                                      qint64(e.value(QStringLiteral("pts")).toDouble())});
        const bool behind = it == shownAt.end() || it->second - sent > interval;
        if (sent < tMeasure) {
            // Start-up: from the first connection to the first slice.
            const auto first = firstShownPts.find(e.value(QStringLiteral("phone")).toInt());
            const bool observed = first != firstShownPts.end()
                && qint64(e.value(QStringLiteral("pts")).toDouble()) >= first->second;
            if (sent >= tStart && observed && behind) {
                ++r.startupBehind;
                lastBehind = std::max(lastBehind, sent);
            }
            continue;
        }
        if (std::none_of(r.windows.begin(), r.windows.end(),
                         [sent](const std::pair<qint64, qint64> &w) { return sent >= w.first && sent <= w.second; }))
            continue;
        ++r.sent;
        r.qtBufferMs.push_back((sent - qint64(e.value(QStringLiteral("queued")).toDouble())) / 1000.0);
        if (it == shownAt.end()) {
            ++r.skipped;
            continue;
        }
        ++r.delivered;
        const qint64 latency = it->second - sent;
        r.latencyMs.push_back(latency / 1000.0);
        if (latency > interval)
            ++r.late;
    }
    r.caughtUpS = lastBehind > tConnected ? (lastBehind - tConnected) / 1e6 : 0;
    return r;
}

// Each console slice against the mean of the bare slices on either side of
// it; the median of those. A burst of the machine's slowness then moves one
// pair, not the figure.
double pairedRatio(const std::vector<double> &console, const std::vector<double> &bare)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < console.size() && i + 1 < bare.size(); ++i) {
        const double around = (bare[i] + bare[i + 1]) / 2;
        if (around > 0 && console[i] > 0)
            ratios.push_back(console[i] / around);
    }
    if (ratios.empty())
        return 0;
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    return n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

// The machine's own limit for the socket side of the fan-out: one 32-byte
// message (a touch's size) written to each of N loopback TCP connections, no
// Nagle, while another process drains them all, as the adb server does.
class BareFanOut
{
public:
    explicit BareFanOut(int targets)
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        ::bind(listener, reinterpret_cast<sockaddr *>(&addr), len);
        ::listen(listener, targets);
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        std::vector<int> peers;
        for (int i = 0; i < targets; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            ::connect(c, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
            m_senders.push_back(c);
            peers.push_back(::accept(listener, nullptr, nullptr));
        }
        ::close(listener);
        // The reader is a process of its own, as the adb server is: each write
        // wakes another process, not a thread of this one. It reads until every
        // connection ends (only poll, read and _exit after the fork).
        m_reader = ::fork();
        if (m_reader == 0) {
            for (int fd : m_senders)
                ::close(fd);
            std::vector<pollfd> fds;
            for (int p : peers)
                fds.push_back({p, POLLIN, 0});
            char buf[4096];
            for (size_t open = fds.size(); open > 0;) {
                if (::poll(fds.data(), fds.size(), -1) <= 0)
                    continue;
                for (pollfd &f : fds) {
                    if (f.fd >= 0 && (f.revents & (POLLIN | POLLHUP)) && ::read(f.fd, buf, sizeof(buf)) <= 0) {
                        f.fd = -1;
                        --open;
                    }
                }
            }
            ::_exit(0);
        }
        for (int fd : peers)
            ::close(fd);
    }
    ~BareFanOut()
    {
        for (int fd : m_senders)
            ::close(fd);
        if (m_reader > 0)
            ::waitpid(m_reader, nullptr, 0);
    }
    BareFanOut(const BareFanOut &) = delete;
    BareFanOut &operator=(const BareFanOut &) = delete;

    // One message to every connection; the time it took (ms).
    double writeAll() const
    {
        const char message[32] = {2};
        QElapsedTimer t;
        t.start();
        for (int c : m_senders)
            (void)::write(c, message, sizeof(message));
        return t.nsecsElapsed() / 1e6;
    }

private:
    std::vector<int> m_senders;
    pid_t m_reader = -1;
};

struct FanOutResult {
    Percentiles socket;   // host event → written on the last target's socket
    Percentiles cpu;      // the user-interface thread's own CPU time in that span
    Percentiles bare;     // the same number of bare socket writes, between the presses
    Percentiles bareIdle; // and once the phones and adb are stopped
    Percentiles viaAdb;   // a touch-sized message written straight to the targets' own control sockets
    Percentiles arrival;  // host event → decoded by the last simulated phone
    int lost = 0;
};

// Host input to N targets: one host press/release pair through the host's
// controller, which writes the copies to every target's control socket before
// it returns (no random delay); the phones' event logs tell when each copy
// arrived. `loaded` more phones mirror a rich stream meanwhile.
FanOutResult fanOut(int targets, int loaded)
{
    FanOutResult result;
    const int presses = 200;
    // Forked before the world starts, while this process is small.
    BareFanOut bare(targets);
    MirrorWorld world;
    testsupport::PhoneSimFixture::Options o;
    o.phones = targets + 1 + loaded;
    o.size = QSize(720, 1280);
    o.replay = QStringLiteral("auto");
    o.fps = 15;
    for (int i = targets + 1; i < o.phones; ++i)
        o.extraArgs << QStringLiteral("--phone-replay-content") << QStringLiteral("%1=texture").arg(i);
    o.startTimeoutMs = 180000;
    if (!world.start(o)) {
        result.lost = -1;
        return result;
    }
    for (int i = 0; i < o.phones; ++i)
        world.mirror->startMirror(world.sim->serial(i), false);
    // A session whose start failed under the start-up load is asked again
    // once, as a user would; the benchmark says so.
    int notMirroring = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        notMirroring = 0;
        for (int i = 0; i < o.phones; ++i) {
            if (world.waitForState(i, QmlDevice::Mirroring, 60000) || i > targets)
                continue;
            std::fprintf(stderr, "fan-out: phone %d is not mirroring (state %d)%s\n", i,
                         world.device(i) ? world.device(i)->deviceState() : -1, attempt == 0 ? "; asked again" : "");
            if (attempt == 0)
                world.mirror->startMirror(world.sim->serial(i), false);
            ++notMirroring;
        }
        if (notMirroring == 0)
            break;
    }
    if (notMirroring > 0) {
        world.stop();
        result.lost = -1;
        return result;
    }
    for (int i = 1; i <= targets; ++i)
        world.device(i)->setSelect(true);
    world.device(0)->setHostControl(true);
    auto *host = qobject_cast<QmlDeviceController *>(world.device(0)->deviceControllerViewModel());
    // The targets' control connections themselves (adb to the phone), for
    // writes that skip the console's input path (only its kernel write, which
    // keeps Qt's queue in order): a session's only plain QTcpSocket child is
    // its control socket.
    std::vector<QPointer<QTcpSocket>> controlSockets;
    for (int i = 1; i <= targets; ++i) {
        QPointer<qsc::IDevice> d = qsc::IDeviceManage::getInstance().getDevice(world.sim->serial(i));
        for (QTcpSocket *s : d ? d->findChildren<QTcpSocket *>() : QList<QTcpSocket *>()) {
            if (s->metaObject() == &QTcpSocket::staticMetaObject && s->state() == QAbstractSocket::ConnectedState)
                controlSockets.push_back(s);
        }
    }
    if (controlSockets.size() != size_t(targets)) {
        std::fprintf(stderr, "fan-out: found %zu control sockets for %d targets; no writes through adb\n",
                     controlSockets.size(), targets);
        controlSockets.clear();
    }
    // A move of a finger that is not down: the phones ignore it, and it is the
    // size of the console's touch.
    qsc::ControlMsg move(qsc::ControlMsg::CMT_INJECT_TOUCH);
    move.setInjectTouchMsgData(quint64(-1), qsc::AMOTION_EVENT_ACTION_MOVE, qsc::AMOTION_EVENT_BUTTON_PRIMARY,
                               qsc::AMOTION_EVENT_BUTTON_PRIMARY, QRect(0, 0, 720, 1280), 0.0f);
    const QByteArray moveBytes = move.serializeData();
    runFor(1000);
    std::vector<double> socket, cpu, bareTimes, viaAdb;
    std::vector<qint64> pressedAt;
    for (int n = 0; n < presses; ++n) {
        const qint64 at = monoUs();
        QElapsedTimer t;
        const double c0 = threadCpuUs();
        t.start();
        host->mouseEvent(QSize(360, 640), QmlDeviceController::MouseButtonPress, QPointF(180, 320), Qt::LeftButton,
                         Qt::LeftButton, 0);
        socket.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back((threadCpuUs() - c0) / 1000.0);
        pressedAt.push_back(at);
        host->mouseEvent(QSize(360, 640), QmlDeviceController::MouseButtonRelease, QPointF(180, 320),
                         Qt::LeftButton, Qt::NoButton, 0);
        runFor(5);
        // The machine's limit under the same load, half a press later.
        bareTimes.push_back(bare.writeAll());
        runFor(5);
    }
    runFor(1500);
    // The same rounds once more, written straight to the control sockets: what
    // adb and the phones cost the writer with none of the console's code.
    auto writeMoves = [&] {
        QElapsedTimer w;
        w.start();
        for (const QPointer<QTcpSocket> &s : controlSockets) {
            if (s)
                qsc::Controller::writeNow(s, moveBytes);
        }
        return w.nsecsElapsed() / 1e6;
    };
    for (int n = 0; n < presses && !controlSockets.empty(); ++n) {
        viaAdb.push_back(writeMoves());
        writeMoves(); // in place of the release
        runFor(10);
    }
    runFor(500);
    // The k-th touch-down each target logged is the k-th press.
    std::vector<std::vector<qint64>> downs(size_t(targets + 1));
    for (const QJsonObject &e : readEvents(world.sim->eventLogPath(), {QStringLiteral("control")})) {
        const int phone = e.value(QStringLiteral("phone")).toInt();
        if (phone < 1 || phone > targets || e.value(QStringLiteral("msg")).toString() != QLatin1String("inject_touch")
            || e.value(QStringLiteral("action")).toInt() != 0)
            continue;
        downs[size_t(phone)].push_back(qint64(e.value(QStringLiteral("mono")).toDouble()));
    }
    for (int phone = 1; phone <= targets; ++phone) {
        if (downs[size_t(phone)].size() < size_t(presses))
            std::fprintf(stderr, "fan-out: phone %d got %zu of %d presses (state %d)\n", phone,
                         downs[size_t(phone)].size(), presses, world.device(phone) ? world.device(phone)->deviceState() : -1);
    }
    std::vector<double> arrival;
    for (int n = 0; n < presses; ++n) {
        qint64 last = 0;
        bool all = true;
        for (int phone = 1; phone <= targets; ++phone) {
            if (size_t(n) >= downs[size_t(phone)].size()) {
                all = false;
                break;
            }
            last = std::max(last, downs[size_t(phone)][size_t(n)]);
        }
        if (!all) {
            ++result.lost;
            continue;
        }
        arrival.push_back((last - pressedAt[size_t(n)]) / 1000.0);
    }
    result.socket = percentiles(socket);
    result.cpu = percentiles(cpu);
    result.bare = percentiles(bareTimes);
    result.viaAdb = percentiles(viaAdb);
    result.arrival = percentiles(arrival);
    world.stop();
    bareTimes.clear();
    for (int n = 0; n < presses; ++n) {
        bareTimes.push_back(bare.writeAll());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.bareIdle = percentiles(bareTimes);
    return result;
}

bool record(const QString &file, const QString &profile, const QString &content)
{
    QProcess rec;
    rec.start(QStringLiteral(PHONESIM_PATH),
              {QStringLiteral("--record"), file, QStringLiteral("--size"), QStringLiteral("720x1280"),
               QStringLiteral("--fps"), QStringLiteral("15"), QStringLiteral("--profile"), profile,
               QStringLiteral("--replay-content"), content});
    return rec.waitForFinished(120000) && rec.exitCode() == 0;
}

QList<int> intList(const QString &text)
{
    QList<int> out;
    for (const QString &n : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << n.toInt();
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QGuiApplication app(argc, argv);
    const long rssIdleKb = rssKb();
    QCommandLineParser parser;
    const QCommandLineOption phonesOpt("phones", "Stream counts (baseline profile).", "LIST", "1,4,16,32,48,60");
    const QCommandLineOption mainPhonesOpt("main-phones", "Stream counts in main profile.", "LIST", "1,16,48");
    const QCommandLineOption secondsOpt("seconds", "Measured console seconds per count.", "S", "10");
    const QCommandLineOption roundsOpt("rounds", "Console slices per count, each between two bare ones.", "N", "5");
    const QCommandLineOption contentOpt("content", "Replay picture: texture (about 2 Mbit/s) or plain.", "KIND",
                                        "texture");
    const QCommandLineOption fanOpt("fanout", "Target counts for the fan-out table.", "LIST", "10,50,100");
    const QCommandLineOption loadOpt("fanout-load", "Phones mirroring a rich stream during the loaded fan-out.",
                                     "N", "40");
    parser.addOptions({phonesOpt, mainPhonesOpt, secondsOpt, roundsOpt, contentOpt, fanOpt, loadOpt});
    parser.process(app);
    const double seconds = parser.value(secondsOpt).toDouble();
    const int rounds = qMax(1, parser.value(roundsOpt).toInt());

    QTemporaryDir work;
    std::printf("CPU per frame: the whole process over its slices (bare: its decoding threads; console: every "
                "thread of the session core). Bare and console run in turn, %d console slices of %.1f s between "
                "%d bare ones, the phones' video held while the bare loop runs; slices = the lowest and highest slice; "
                "console/bare = the median over the console slices of each one against the mean of the bare "
                "slices on either side. "
                "Breakdown: bare decode = send + receive only, bare thread = the "
                "decoding thread; console demuxer = read + parse + decode threads, console UI = the session thread "
                "(delivery, renderer, surface).\n", rounds, seconds / rounds, rounds + 1);
    std::printf("Decoder threads per session: %s. Load average at start: %s\n",
                qPrintable(qEnvironmentVariable("VAREL_DECODER_THREADS", QStringLiteral("2"))),
                qPrintable(loadAverage()));
    struct Mem { int sessions; long rssKb; };
    std::vector<Mem> memory{{0, rssIdleKb}};
    struct Lat { QString profile; int n; Percentiles total, decode, qtBuffer; double decodeCpu; };
    std::vector<Lat> latencies;
    struct Start { QString profile; int n; double connectS; long behind; double caughtUpS; };
    std::vector<Start> starts;
    for (const QString &profile : {QStringLiteral("baseline"), QStringLiteral("main")}) {
        const QList<int> counts = intList(parser.value(profile == QLatin1String("main") ? mainPhonesOpt : phonesOpt));
        if (counts.isEmpty())
            continue;
        const QString loopFile = work.filePath(profile + QStringLiteral(".psim"));
        Loop loop;
        if (!record(loopFile, profile, parser.value(contentOpt)) || !loadLoop(loopFile, &loop)) {
            std::fprintf(stderr, "could not record a replay loop\n");
            return 1;
        }
        qint64 bytes = 0;
        for (const QByteArray &f : loop.frames)
            bytes += f.size();
        std::printf("\n### Decode: %dx%d, %d fps, %s profile, %.2f Mbit/s\n\n", loop.size.width(), loop.size.height(),
                    loop.fps, qPrintable(profile), double(bytes) * 8 * loop.fps / loop.frames.size() / 1e6);
        std::printf("| streams | bare CPU/frame (ms) | bare slices | console CPU/frame (ms) | console slices | console/bare | "
                    "bare late/decoded | console sent | delivered | skipped | late | bare decode / thread | "
                    "console demuxer / UI | console cores | phones+adb cores | load avg |\n"
                    "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
        std::fflush(stdout);
        for (int streams : counts) {
            BareResult bare;
            const ConsoleResult console = consoleDecode(loopFile, loop, streams, seconds, rounds, &bare);
            auto spread = [](const std::vector<double> &v) {
                if (v.empty())
                    return QStringLiteral("-");
                const auto mm = std::minmax_element(v.begin(), v.end());
                return QStringLiteral("%1–%2").arg(*mm.first, 0, 'f', 2).arg(*mm.second, 0, 'f', 2);
            };
            std::printf("| %d | %.3f | %s | %.3f | %s | %.2f | %ld/%ld | %ld | %ld | %ld | %ld | %.2f / %.2f | "
                        "%.2f / %.2f | %.2f | %.2f | %s |\n",
                        streams, bare.cpuPerFrameMs, qPrintable(spread(console.bareSlicesMs)), console.cpuPerFrameMs,
                        qPrintable(spread(console.consoleSlicesMs)),
                        pairedRatio(console.consoleSlicesMs, console.bareSlicesMs), bare.late,
                        bare.frames, console.sent, console.delivered, console.skipped, console.late, bare.decodeCpuMs,
                        bare.threadCpuMs, console.demuxerCpuMs, console.mainCpuMs,
                        console.consoleCores, console.othersCores,
                        qPrintable(loadAverage()));
            std::fflush(stdout);
            if (profile == QLatin1String("baseline") && console.connected > 0)
                memory.push_back({console.connected, console.rssAfterKb});
            latencies.push_back({profile, streams, percentiles(console.latencyMs), percentiles(bare.decodeMs),
                                 percentiles(console.qtBufferMs), bare.decodeCpuMs});
            starts.push_back({profile, streams, console.connectS, console.startupBehind, console.caughtUpS});
        }
    }

    std::printf("\n### Frame latency: phone's socket write of a packet's last byte → frame on the renderer's "
                "surface (ms), beside the bare decode time of one frame\n\n");
    std::printf("| profile | streams | frames | p50 | p99 | max | bare decode p50 | p99 | max | decode CPU/frame | "
                "phone Qt buffer p99 |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Lat &l : latencies)
        std::printf("| %s | %d | %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", qPrintable(l.profile),
                    l.n, l.total.count, l.total.p50, l.total.p99, l.total.max, l.decode.p50, l.decode.p99,
                    l.decode.max, l.decodeCpu, l.qtBuffer.p99);

    std::printf("\n### Start-up: every session asked for at once; frames skipped or more than one interval "
                "late until the first slice (2 s after the last connection)\n\n| profile | streams | all "
                "connected after (s) | frames behind | last frame behind, after all connected (s) |\n"
                "|---|---|---|---|---|\n");
    for (const Start &st : starts)
        std::printf("| %s | %d | %.2f | %ld | %.2f |\n", qPrintable(st.profile), st.n, st.connectS, st.behind,
                    st.caughtUpS);

    std::printf("\n### Memory (RSS of the console process, baseline runs)\n\n| sessions | RSS (MB) | per session "
                "(MB) |\n|---|---|---|\n");
    for (const Mem &m : memory)
        std::printf("| %d | %.1f | %s |\n", m.sessions, m.rssKb / 1024.0,
                    m.sessions > 0 ? qPrintable(QString::number((m.rssKb - rssIdleKb) / 1024.0 / m.sessions, 'f', 1))
                                   : "");
    std::fflush(stdout);

    const QList<int> fan = intList(parser.value(fanOpt));
    if (!fan.isEmpty()) {
        std::printf("\n### Group input: host event → control message written on the last target's socket, and "
                    "→ decoded by the last simulated phone (ms)\n\n| targets | other phones mirroring | socket p50 | "
                    "socket p99 | its CPU p50 | p99 | plain writes via adb p50 | p99 | bare writes p50 | p99 | bare, world stopped "
                    "p50 | p99 | arrival p50 | arrival p99 | arrival max | lost | load avg |\n"
                    "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
        std::fflush(stdout);
        for (int loaded : {0, parser.value(loadOpt).toInt()}) {
            for (int targets : fan) {
                const FanOutResult f = fanOut(targets, loaded);
                if (f.lost < 0) {
                    std::printf("| %d | %d | start failed | | | | | | | | | | | | | | |\n", targets, loaded);
                    continue;
                }
                std::printf("| %d | %d | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | "
                            "%.3f | %d | %s |\n",
                            targets, loaded, f.socket.p50, f.socket.p99, f.cpu.p50, f.cpu.p99, f.viaAdb.p50,
                            f.viaAdb.p99, f.bare.p50, f.bare.p99,
                            f.bareIdle.p50, f.bareIdle.p99, f.arrival.p50, f.arrival.p99, f.arrival.max, f.lost,
                            qPrintable(loadAverage()));
                std::fflush(stdout);
            }
            if (loaded == 0 && parser.value(loadOpt).toInt() == 0)
                break;
        }
    }
    return 0;
}

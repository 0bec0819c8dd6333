// The console's sessions with a renderer and a surface as each one's observer,
// their slices against the bare decoders' and the frames matched to the
// phones' sent packets for latency.
#include "consoledecode.h"

#include "baredecoders.h"
#include "phonesimfiles.h"
#include "phonesimfixture.h"
#include "procstats.h"
#include "render/fluentvideoframesource.h"
#include "render/qmlvideorenderer.h"
#include "samples.h"
#include "session/deviceobserver.h"
#include "session/deviceparams.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"

#include <QAbstractVideoSurface>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace bench {
namespace {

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
    explicit RendererProbe(int phone)
        : phone(phone)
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
    std::vector<std::pair<qint64, qint64>> shown; // pts, surface time (monotonic µs)
};

using Probes = std::vector<std::unique_ptr<RendererProbe>>;

// The CPU a console slice is charged: the whole process, split into the
// demuxer threads and the session thread, and beside it the phones' and adb's.
struct CpuSample
{
    double processS = 0;
    double demuxerMs = 0;
    double sessionMs = 0;
    double othersS = 0;

    static CpuSample now()
    {
        CpuSample c;
        c.processS = cpuSeconds();
        c.demuxerMs = threadsCpuMs("qsc::Demuxer");
        c.sessionMs = threadsCpuMs(QByteArray());
        c.othersS = descendantsCpuSeconds();
        return c;
    }
    CpuSample since(const CpuSample &start) const
    {
        return {processS - start.processS, demuxerMs - start.demuxerMs, sessionMs - start.sessionMs,
                othersS - start.othersS};
    }
    void add(const CpuSample &o)
    {
        processS += o.processS;
        demuxerMs += o.demuxerMs;
        sessionMs += o.sessionMs;
        othersS += o.othersS;
    }
};

long presentedSoFar(const Probes &probes)
{
    long n = 0;
    for (const auto &p : probes)
        n += p->surface.presented;
    return n;
}

// Matches the packets the phones sent to the frames on the surfaces by
// (phone, pts): in the slices, latency, skipped and late frames; before them,
// the start-up's frames behind.
void matchFrames(const QString &eventLog, const Probes &probes, qint64 tStart, qint64 tConnected, qint64 tMeasure,
                 ConsoleResult &r)
{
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
    for (const QJsonObject &e : readEvents(eventLog, {QStringLiteral("video_packet_sent")})) {
        const qint64 sent = eventNumber(e, "sent");
        const int phone = eventPhone(e);
        const qint64 pts = eventNumber(e, "pts");
        const auto it = shownAt.find({phone, pts});
        const bool behind = it == shownAt.end() || it->second - sent > interval;
        if (sent < tMeasure) {
            // Start-up: from the first connection to the first slice.
            const auto first = firstShownPts.find(phone);
            const bool observed = first != firstShownPts.end() && pts >= first->second;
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
        r.qtBufferMs.push_back((sent - eventNumber(e, "queued")) / 1000.0);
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
}

} // namespace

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
    sim.useAdbEnvironmentHere();
    r.rssBeforeKb = rssKb();
    const qint64 tStart = monoUs();
    qsc::IDeviceManage &manage = qsc::IDeviceManage::getInstance();
    Probes probes;
    QObject context;
    QObject::connect(&manage, &qsc::IDeviceManage::deviceConnected, &context, [&](bool ok, const QString &key) {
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
    CpuSample total;
    long presented = 0;
    const qint64 tMeasure = monoUs();
    for (int round = 0;; ++round) {
        holdPhones(true);
        runFor(300); // frames on their way reach their surfaces
        const BareResult b = bare.run(slice);
        r.bareSlicesMs.push_back(b.cpuPerFrameMs);
        bareOut->add(b);
        holdPhones(false);
        if (round == rounds)
            break;
        runFor(500); // the phones' streams are back at their pace

        const qint64 t0 = monoUs();
        const CpuSample start = CpuSample::now();
        const long presentedBefore = presentedSoFar(probes);
        runFor(int(slice * 1000));
        const CpuSample used = CpuSample::now().since(start);
        total.add(used);
        r.windows.emplace_back(t0, monoUs());
        const long slicePresented = presentedSoFar(probes) - presentedBefore;
        presented += slicePresented;
        r.consoleSlicesMs.push_back(perFrame(used.processS * 1000.0, slicePresented));
    }
    r.othersCores = total.othersS / (slice * rounds);
    r.consoleCores = total.processS / (slice * rounds);
    r.cpuPerFrameMs = perFrame(total.processS * 1000.0, presented);
    r.demuxerCpuMs = perFrame(total.demuxerMs, presented);
    r.mainCpuMs = perFrame(total.sessionMs, presented);
    // Frames still on their way at the end would count as skipped.
    runFor(500);
    manage.disconnectAllDevice();
    QCoreApplication::processEvents();

    matchFrames(sim.eventLogPath(), probes, tStart, tConnected, tMeasure, r);
    return r;
}

} // namespace bench

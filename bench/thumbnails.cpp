#include "thumbnails.h"

#include "baredecoders.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "mirror/mirrormanager.h"
#include "phonesimfiles.h"
#include "phonesimfixture.h"
#include "procstats.h"
#include "session/idevicemanage.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpSocket>

#include <cstdio>
#include <map>
#include <memory>

namespace bench {

void ThumbSlices::addSecond(const StreamHealth &h, qint64 intervalMs)
{
    if (!h.valid)
        return;
    frames += long(h.receivedFps + 0.5);
    skipped += long(h.skippedPerSecond + 0.5);
    if (h.latencyP50Ms >= 0)
        p50s.push_back(h.latencyP50Ms);
    if (h.latencyP95Ms >= 0)
        p95s.push_back(h.latencyP95Ms);
    if (h.latencyP95Ms > intervalMs)
        ++late;
}

namespace {

// The console minus its windows: phones behind a private adb server, the
// scan, one mirror manager with the setting on; the first `visible` phones in view.
struct Grid
{
    std::unique_ptr<testsupport::PhoneSimFixture> sim;
    std::unique_ptr<DeviceListModel> model;
    std::unique_ptr<DeviceManager> scanner;
    std::unique_ptr<MirrorManager> mirror;

    bool start(const QString &loopFile, int phones, int visible, bool scaledLoops = true, int controlPort = -1)
    {
        // No phones remembered from an earlier run's list.
        QSettings().clear();
        testsupport::PhoneSimFixture::Options o;
        o.phones = phones;
        o.replay = loopFile;
        o.startTimeoutMs = 180000;
        // A thumbnail's stream is encoded at its own size and rate, as a phone's is.
        if (scaledLoops)
            o.extraArgs << QStringLiteral("--replay-scale");
        o.extraArgs << QStringLiteral("--no-packet-log");
        if (controlPort >= 0)
            o.extraArgs << QStringLiteral("--control-port") << QString::number(controlPort);
        sim = std::make_unique<testsupport::PhoneSimFixture>(o);
        if (!sim->start()) {
            std::fprintf(stderr, "phonesim: %s\n", qPrintable(sim->errorString()));
            return false;
        }
        sim->useAdbEnvironmentHere();
        model = std::make_unique<DeviceListModel>();
        scanner = std::make_unique<DeviceManager>(model.get());
        mirror = std::make_unique<MirrorManager>(model.get());
        mirror->setHealthIntervalMs(0);
        mirror->setLowerQualityOutOfView(true);
        for (int i = 0; i < visible; ++i)
            mirror->setTileInView(sim->serial(i), true);
        QSignalSpy scanned(scanner.get(), &DeviceManager::scanFinished);
        scanner->scanNow();
        if (!scanned.wait(60000) || model->rowCount() != phones) {
            std::fprintf(stderr, "could not list every phone\n");
            return false;
        }
        return true;
    }
    // Starts what is not mirroring, as the console's automatic start does, until all mirror.
    int startAll(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        int mirroring = 0;
        while (t.elapsed() < timeoutMs) {
            mirroring = 0;
            for (QmlDevice *d : model->devices()) {
                if (d->deviceState() == QmlDevice::Mirroring)
                    ++mirroring;
                else if (d->deviceState() == QmlDevice::Connected)
                    mirror->startMirror(d->serial(), false);
            }
            if (mirroring == sim->phoneCount())
                break;
            runFor(1000);
        }
        return mirroring;
    }
    int thumbnails() const
    {
        int n = 0;
        for (int i = 0; i < sim->phoneCount(); ++i)
            n += mirror->isThumbnail(sim->serial(i)) ? 1 : 0;
        return n;
    }
    void stop()
    {
        if (mirror)
            mirror->stopAll();
        qsc::IDeviceManage::getInstance().disconnectAllDevice();
        runFor(200);
        mirror.reset();
        scanner.reset();
        model.reset();
        sim.reset();
    }
};

} // namespace

ThumbGridResult thumbnailGrid(const QString &loopFile, const Loop &loop, int phones, int visible, double seconds,
                              int rounds, bool scaledLoops)
{
    ThumbGridResult r;
    Grid grid;
    const int controlPort = testsupport::PhoneSimFixture::freeTcpPort();
    if (!grid.start(loopFile, phones, visible, scaledLoops, controlPort))
        return r;
    const long rssBeforeKb = rssKb();
    r.connected = grid.startAll(240000);
    const long rssGridKb = rssKb();
    // Every phone out of view settles as a thumbnail (a dwell, then starts in turn).
    QElapsedTimer settle;
    settle.start();
    while (grid.thumbnails() < phones - visible && settle.elapsed() < 240000)
        runFor(1000);
    runFor(2000);
    r.thumbnails = grid.thumbnails();
    r.rssPerSessionKb = r.connected > 0 ? double(rssGridKb - rssBeforeKb) / r.connected : 0;
    r.rssSettledKb = double(rssKb() - rssGridKb);

    QTcpSocket control;
    control.connectToHost(QHostAddress::LocalHost, quint16(controlPort));
    if (!control.waitForConnected(5000)) {
        std::fprintf(stderr, "phonesim: no control connection\n");
        grid.stop();
        return r;
    }
    // Held phones send nothing (their frame clocks go on), so a slice with the
    // thumbnails held is the visible phones alone, and one with the visible
    // phones held is what the thumbnails cost.
    auto hold = [&](int from, int to, bool held) {
        QByteArray lines;
        for (int i = from; i < to; ++i)
            lines += QByteArray("video ") + QByteArray::number(i) + (held ? " hold\n" : " go\n");
        control.write(lines);
        control.waitForBytesWritten(2000);
    };

    BareDecoders bare(loop, visible);
    BareResult bareTotal;
    const double slice = seconds / rounds;
    const qint64 interval = 1000 / qMax(1, loop.fps);
    // One health look a second, as the console's timer takes them.
    auto measure = [&](ThumbSlices *out, bool visibleHealth) {
        runFor(500); // streams released before this slice are back at their pace
        grid.mirror->measureHealth();
        const double c0 = cpuSeconds();
        const double o0 = descendantsCpuSeconds();
        const double main0 = threadsCpuMs(QByteArray());
        const double demux0 = threadsCpuMs("qsc::Demuxer");
        QElapsedTimer w;
        w.start();
        for (int s = 0; s < int(slice + 0.5); ++s) {
            runFor(1000);
            grid.mirror->measureHealth();
            for (int i = 0; visibleHealth && i < visible; ++i) {
                out->addSecond(grid.mirror->healthOf(grid.sim->serial(i)), interval);
            }
        }
        out->consoleS += cpuSeconds() - c0;
        out->othersS += descendantsCpuSeconds() - o0;
        out->mainS += (threadsCpuMs(QByteArray()) - main0) / 1000.0;
        out->demuxerS += (threadsCpuMs("qsc::Demuxer") - demux0) / 1000.0;
        out->wallS += double(w.elapsed()) / 1000.0;
    };
    // Bare and console in turn: a bare slice, then the console's slices
    // (everything, the visible phones alone, the thumbnails alone, nothing), ... a bare slice.
    for (int round = 0; round <= rounds; ++round) {
        bareTotal.add(bare.run(slice));
        if (round == rounds)
            break;
        measure(&r.all, true);
        hold(visible, phones, true);
        measure(&r.visibleAlone, true);
        hold(visible, phones, false);
        hold(0, visible, true);
        measure(&r.thumbnailsAlone, false);
        hold(visible, phones, true);
        measure(&r.allHeld, false);
        hold(0, phones, false);
    }
    bareTotal.updatePerFrame();
    r.bareCpuPerFrameMs = bareTotal.cpuPerFrameMs;
    grid.stop();
    return r;
}

ThumbScrollResult thumbnailScroll(const QString &loopFile, int phones, int visible, double tilesPerSecond)
{
    ThumbScrollResult r;
    Grid grid;
    if (!grid.start(loopFile, phones, visible))
        return r;
    grid.startAll(240000);
    QElapsedTimer settle;
    settle.start();
    while (grid.thumbnails() < phones - visible && settle.elapsed() < 240000)
        runFor(1000);
    runFor(2000);

    // The window moves down one tile at a time, at a steady pace, to the end.
    std::map<int, qint64> cameIntoView; // phone → ms on the scroll clock
    std::vector<double> backAfterS;
    QElapsedTimer clock;
    clock.start();
    int sessionsBefore = 0;
    for (int i = 0; i < phones; ++i)
        sessionsBefore += grid.mirror->restartsOf(grid.sim->serial(i));
    const int stepMs = int(1000.0 / qMax(0.1, tilesPerSecond));
    for (int first = 1; first + visible <= phones; ++first) {
        grid.mirror->setTileInView(grid.sim->serial(first - 1), false);
        grid.mirror->setTileInView(grid.sim->serial(first + visible - 1), true);
        cameIntoView[first + visible - 1] = clock.elapsed();
        const qint64 until = clock.elapsed() + stepMs;
        while (clock.elapsed() < until) {
            runFor(50);
            for (auto it = cameIntoView.begin(); it != cameIntoView.end();) {
                const QString serial = grid.sim->serial(it->first);
                if (grid.mirror->isMirroring(serial) && !grid.mirror->isThumbnail(serial)) {
                    backAfterS.push_back(double(clock.elapsed() - it->second) / 1000.0);
                    it = cameIntoView.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    const double scrollS = double(clock.elapsed()) / 1000.0;
    // The last tiles stay in view: time to see them back.
    QElapsedTimer tail;
    tail.start();
    while (!cameIntoView.empty() && tail.elapsed() < 30000) {
        runFor(50);
        for (auto it = cameIntoView.begin(); it != cameIntoView.end();) {
            const QString serial = grid.sim->serial(it->first);
            const bool inView = it->first >= phones - visible;
            if (inView && grid.mirror->isMirroring(serial) && !grid.mirror->isThumbnail(serial)) {
                backAfterS.push_back(double(clock.elapsed() - it->second) / 1000.0);
                it = cameIntoView.erase(it);
            } else if (!inView) {
                // Scrolled past before it came back: a restart spared, not a tile seen.
                it = cameIntoView.erase(it);
            } else {
                ++it;
            }
        }
    }
    r.neverBack = int(cameIntoView.size());
    int sessionsAfter = 0;
    for (int i = 0; i < phones; ++i)
        sessionsAfter += grid.mirror->restartsOf(grid.sim->serial(i));
    r.restarts = sessionsAfter - sessionsBefore;
    r.restartsPerSecond = scrollS > 0 ? r.restarts / scrollS : 0;
    r.gridQualityAfterS = percentiles(backAfterS);
    grid.stop();
    return r;
}

} // namespace bench

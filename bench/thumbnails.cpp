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
#include <QSettings>
#include <QSignalSpy>

#include <cstdio>
#include <map>
#include <memory>

namespace bench {
namespace {

// The console minus its windows: phones behind a private adb server, the
// scan, one mirror manager with the setting on; the first `visible` phones in view.
struct Grid
{
    std::unique_ptr<testsupport::PhoneSimFixture> sim;
    std::unique_ptr<DeviceListModel> model;
    std::unique_ptr<DeviceManager> scanner;
    std::unique_ptr<MirrorManager> mirror;

    bool start(const QString &loopFile, int phones, int visible)
    {
        // No phones remembered from an earlier run's list.
        QSettings().clear();
        testsupport::PhoneSimFixture::Options o;
        o.phones = phones;
        o.replay = loopFile;
        o.startTimeoutMs = 180000;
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
                              int rounds)
{
    ThumbGridResult r;
    Grid grid;
    if (!grid.start(loopFile, phones, visible))
        return r;
    r.connected = grid.startAll(240000);
    // Every phone out of view settles as a thumbnail (a dwell, then starts in turn).
    QElapsedTimer settle;
    settle.start();
    while (grid.thumbnails() < phones - visible && settle.elapsed() < 240000)
        runFor(1000);
    runFor(2000);
    r.thumbnails = grid.thumbnails();

    BareDecoders bare(loop, visible);
    BareResult bareTotal;
    std::vector<double> p50s, p95s;
    const double slice = seconds / rounds;
    const qint64 interval = 1000 / qMax(1, loop.fps);
    double consoleS = 0, othersS = 0, wallS = 0;
    // Bare and console in turn: a bare slice, then a console slice, ... a bare slice.
    for (int round = 0; round <= rounds; ++round) {
        bareTotal.add(bare.run(slice));
        if (round == rounds)
            break;
        grid.mirror->measureHealth();
        const double c0 = cpuSeconds();
        const double o0 = descendantsCpuSeconds();
        QElapsedTimer w;
        w.start();
        // One health look a second, as the console's timer takes them.
        for (int s = 0; s < int(slice + 0.5); ++s) {
            runFor(1000);
            grid.mirror->measureHealth();
            for (int i = 0; i < visible; ++i) {
                const StreamHealth h = grid.mirror->healthOf(grid.sim->serial(i));
                if (!h.valid)
                    continue;
                r.visibleFrames += long(h.receivedFps + 0.5);
                r.visibleSkipped += long(h.skippedPerSecond + 0.5);
                if (h.latencyP50Ms >= 0)
                    p50s.push_back(h.latencyP50Ms);
                if (h.latencyP95Ms >= 0)
                    p95s.push_back(h.latencyP95Ms);
                if (h.latencyP95Ms > interval)
                    ++r.visibleLate;
            }
        }
        consoleS += cpuSeconds() - c0;
        othersS += descendantsCpuSeconds() - o0;
        wallS += double(w.elapsed()) / 1000.0;
    }
    bareTotal.updatePerFrame();
    r.bareCpuPerFrameMs = bareTotal.cpuPerFrameMs;
    r.consoleCores = wallS > 0 ? consoleS / wallS : 0;
    r.othersCores = wallS > 0 ? othersS / wallS : 0;
    r.consoleCpuPerVisibleFrameMs = perFrame(consoleS * 1000.0, r.visibleFrames);
    r.latencyP50 = percentiles(p50s);
    r.latencyP95 = percentiles(p95s);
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

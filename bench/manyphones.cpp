/*
 * Measures the console mirroring many simulated phones split over two phonesim processes, one
 * reached through the local adb server and one as another PC's server. It waits until every phone
 * is listed, asks for mirroring until each shows a picture, and lets the tiles out of view settle
 * into thumbnails. Then it alternates measured slices of streaming and of held video, adding up
 * CPU of this process, its children, the main thread and the demuxer threads. Teardown stops the
 * sessions before the mirror manager, scanner and model are destroyed, in reverse of their
 * creation.
 */
#include "manyphones.h"

#include "adbprocesstarget.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "mirror/mirrormanager.h"
#include "phonesimfixture.h"
#include "procstats.h"
#include "render/qmlvideorenderer.h"
#include "session/idevicemanage.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSettings>
#include <QTcpSocket>

#include <cstdio>
#include <memory>

namespace bench {
namespace {

// One simulated-phone process with its own adb server; `remote` when the
// console reaches it as another PC's server.
struct Side
{
    std::unique_ptr<testsupport::PhoneSimFixture> sim;
    // Connection to phonesim's control port; holdAll writes its commands here.
    QTcpSocket control;
    bool remote = false;
    int controlPort = 0;

    bool start(const QString &loopFile, int phones)
    {
        testsupport::PhoneSimFixture::Options o;
        o.phones = phones;
        o.replay = loopFile;
        o.startTimeoutMs = 240000;
        // The port is picked before start and passed on the command line, so the same port can be
        // connected once the process is up.
        controlPort = testsupport::PhoneSimFixture::freeTcpPort();
        o.extraArgs << QStringLiteral("--replay-scale") << QStringLiteral("--no-packet-log")
                    << QStringLiteral("--control-port") << QString::number(controlPort);
        sim = std::make_unique<testsupport::PhoneSimFixture>(o);
        if (!sim->start()) {
            std::fprintf(stderr, "phonesim: %s\n", qPrintable(sim->errorString()));
            return false;
        }
        control.connectToHost(QHostAddress::LocalHost, quint16(controlPort));
        if (!control.waitForConnected(5000)) {
            std::fprintf(stderr, "phonesim: no control connection\n");
            return false;
        }
        return true;
    }
    qsc::adbtarget::Server server() const
    {
        qsc::adbtarget::Server s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = quint16(sim->adbPort());
        return s;
    }
    QString id(int phone) const
    {
        // The remote side's phones carry its server in their id, as the scanner lists them; the
        // local side's phones are bare serials.
        return remote ? qsc::adbtarget::deviceId(sim->serial(phone), server()) : sim->serial(phone);
    }
    void holdAll(bool held)
    {
        // Waiting for the write makes the hold or go reach phonesim before the next measured slice
        // begins.
        control.write(held ? "video all hold\n" : "video all go\n");
        control.waitForBytesWritten(2000);
    }
};

} // namespace

ManyPhonesResult manyPhones(const QString &loopFile, int phones, int visible, double seconds)
{
    ManyPhonesResult r;
    r.phones = phones;
    // Settings kept from earlier runs are cleared so they cannot shape this one.
    QSettings().clear();
    Side sides[2];
    sides[1].remote = true;
    // The remote side gets the odd phone: 5 phones give 2 local and 3 remote.
    const int first = phones / 2;
    if (!sides[0].start(loopFile, first) || !sides[1].start(loopFile, phones - first))
        return r;
    sides[0].sim->useAdbEnvironmentHere();
    // Phone k of the grid: the two sides' phones in turn, so the tiles in view come from both.
    std::vector<QString> ids;
    for (int i = 0; i < phones; ++i) {
        const Side &side = sides[i % 2];
        // Grid index 3 maps to side 1, phone 1; index 4 to side 0, phone 2.
        ids.push_back(side.id(i / 2));
    }

    auto model = std::make_unique<DeviceListModel>();
    auto scanner = std::make_unique<DeviceManager>(model.get());
    auto mirror = std::make_unique<MirrorManager>(model.get());
    mirror->setHealthIntervalMs(0);
    mirror->setLowerQualityOutOfView(true);
    // Since ids alternate, the first `visible` tiles in view come from both sides.
    for (int i = 0; i < visible; ++i)
        mirror->setTileInView(ids[size_t(i)], true);
    int listings = 0;
    QObject::connect(scanner.get(), &DeviceManager::scanFinished, [&listings](int) { ++listings; });

    QElapsedTimer clock;
    clock.start();
    // Only the remote side's server is given to the scanner; the local side's phones come through
    // the local server.
    scanner->setServers({sides[1].server()});
    scanner->scanNow();
    // At most 120 s, polling every 200 ms; on timeout r.listed keeps the last count and the run
    // goes on.
    while (clock.elapsed() < 120000) {
        int connected = 0;
        for (const QString &id : ids) {
            const QmlDevice *d = model->getBySerial(id);
            connected += d && d->deviceState() == QmlDevice::Connected ? 1 : 0;
        }
        r.listed = connected;
        if (connected == phones)
            break;
        runFor(200);
    }
    r.listedS = double(clock.elapsed()) / 1000.0;
    r.rssBeforeKb = rssKb();

    // Start-up: every phone asked for at once, as the console's automatic start
    // does after a scan; those the start queue could not take are asked again.
    clock.restart();
    auto pictureOf = [&](const QString &id) {
        const QmlDevice *d = model->getBySerial(id);
        const auto *renderer = d ? qobject_cast<QmlVideoRenderer *>(d->deviceRendererViewModel()) : nullptr;
        // A phone counts as showing a picture once its renderer has a valid, non-empty frame size.
        return renderer && renderer->frameSize().isValid() && !renderer->frameSize().isEmpty();
    };
    while (clock.elapsed() < 300000) {
        int pictures = 0;
        for (const QString &id : ids) {
            QmlDevice *d = model->getBySerial(id);
            // Skipping pending starts keeps each phone from being queued twice while its start is
            // still in flight.
            if (d && d->deviceState() == QmlDevice::Connected && !mirror->isStartPending(id))
                mirror->startMirror(id, false);
            pictures += pictureOf(id) ? 1 : 0;
        }
        r.pictures = pictures;
        if (pictures == phones)
            break;
        runFor(250);
    }
    r.picturesS = double(clock.elapsed()) / 1000.0;
    // Settled: the phones out of view stream as thumbnails.
    QElapsedTimer settle;
    settle.start();
    auto count = [&] {
        r.mirroring = r.thumbnails = 0;
        for (const QString &id : ids) {
            r.mirroring += mirror->isMirroring(id) ? 1 : 0;
            r.thumbnails += mirror->isThumbnail(id) ? 1 : 0;
        }
    };
    // Rechecked each second for up to 120 s, then 2 s more before the final count.
    for (count(); r.thumbnails < phones - visible && settle.elapsed() < 120000; count())
        runFor(1000);
    runFor(2000);
    count();
    // For example, 40000 KB of growth over 20 mirroring sessions gives 2000 KB each.
    r.rssPerSessionKb = r.mirroring > 0 ? double(rssKb() - r.rssBeforeKb) / r.mirroring : 0;

    // One frame's interval at 15 fps in ms (66), handed to addSecond with each visible tile's
    // health.
    const qint64 interval = 1000 / 15;
    // The 500 ms lead-in and the first measureHealth give each slice a fresh baseline; slices run
    // whole seconds, so 10 s over 3 rounds rounds to 3 s each.
    auto measure = [&](ThumbSlices *out, bool visibleHealth, double sliceS) {
        runFor(500);
        mirror->measureHealth();
        const int listings0 = listings;
        const double c0 = cpuSeconds();
        const double o0 = descendantsCpuSeconds();
        const double main0 = threadsCpuMs(QByteArray());
        const double demux0 = threadsCpuMs("qsc::Demuxer");
        QElapsedTimer w;
        w.start();
        for (int s = 0; s < int(sliceS + 0.5); ++s) {
            runFor(1000);
            mirror->measureHealth();
            for (int i = 0; visibleHealth && i < visible; ++i) {
                out->addSecond(mirror->healthOf(ids[size_t(i)]), interval);
            }
        }
        out->consoleS += cpuSeconds() - c0;
        out->othersS += descendantsCpuSeconds() - o0;
        out->mainS += (threadsCpuMs(QByteArray()) - main0) / 1000.0;
        out->demuxerS += (threadsCpuMs("qsc::Demuxer") - demux0) / 1000.0;
        out->wallS += double(w.elapsed()) / 1000.0;
        // Scans are counted only in held slices, so listingMs below is the main thread's held CPU
        // per scan.
        if (!visibleHealth)
            r.listings += listings - listings0;
    };
    // Streaming and held in turn, so a drift of the machine meets both.
    const int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        measure(&r.all, true, seconds / rounds);
        for (Side &side : sides)
            side.holdAll(true);
        measure(&r.held, false, seconds / rounds);
        for (Side &side : sides)
            side.holdAll(false);
    }
    // For example, 0.6 s of held main-thread CPU over 12 scans gives 50 ms per scan.
    r.listingMs = r.listings > 0 ? r.held.mainS * 1000.0 / r.listings : 0;
    count();

    // Sessions are stopped and devices disconnected first, with 500 ms for their events, before
    // the objects they report to are destroyed.
    mirror->stopAll();
    qsc::IDeviceManage::getInstance().disconnectAllDevice();
    runFor(500);
    mirror.reset();
    scanner.reset();
    model.reset();
    return r;
}

} // namespace bench

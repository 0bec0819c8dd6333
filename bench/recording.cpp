/*
 * Measures the console's CPU per received frame while many replay phones mirror, with and without
 * every phone recorded. recordingGrid starts the simulator and the real model, scanner, mirror and
 * recording managers, then starts mirrors until every phone mirrors. It then alternates plain and
 * recorded slices, beginning and ending with a plain one. measure samples each phone's received
 * rate once a second from the mirror's health, and waitJob runs the event loop until a recording
 * job ends. The sizes of the files in the temporary record folder give the megabytes written.
 */
#include "recording.h"

#include "configtable.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "mirror/mirrormanager.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "phonesimfixture.h"
#include "procstats.h"
#include "recording/recordingmanager.h"
#include "session/idevicemanage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench {
namespace {

// One slice: the console's CPU and the frames its sessions received.
struct Slice
{
    double cpuS = 0;
    long frames = 0;
    // 2.4 s of CPU over 1200 frames gives 2 ms per frame; zero frames gives 0 rather than a
    // division.
    double perFrameMs() const { return frames > 0 ? cpuS * 1000.0 / double(frames) : 0; }
};

Slice measure(MirrorManager &mirror, const testsupport::PhoneSimFixture &sim, double seconds)
{
    Slice s;
    mirror.measureHealth();
    const double c0 = cpuSeconds();
    // Seconds are rounded to whole one-second steps: 2.6 s gives 3 steps.
    for (int i = 0; i < int(seconds + 0.5); ++i) {
        runFor(1000);
        mirror.measureHealth();
        for (int p = 0; p < sim.phoneCount(); ++p) {
            const StreamHealth h = mirror.healthOf(sim.serial(p));
            if (h.valid)
                s.frames += long(h.receivedFps + 0.5);
        }
    }
    s.cpuS = cpuSeconds() - c0;
    return s;
}

bool waitJob(operations::Job *job)
{
    QElapsedTimer t;
    t.start();
    // Polls every 50 ms with the event loop running so the job can progress; after 60 s it gives
    // up and reports whether the job ended.
    while (job->running() && t.elapsed() < 60000)
        runFor(50);
    return !job->running();
}

} // namespace

RecordResult recordingGrid(const QString &loopFile, int phones, double seconds, int rounds)
{
    RecordResult r;
    // Starts from empty settings and points recordings at a temporary folder, removed on return,
    // so only this run's files are counted.
    QSettings().clear();
    QTemporaryDir folder;
    config::write(config::Key::RecordPath, folder.path());
    testsupport::PhoneSimFixture::Options o;
    o.phones = phones;
    o.replay = loopFile;
    o.startTimeoutMs = 180000;
    o.extraArgs << QStringLiteral("--no-packet-log");
    testsupport::PhoneSimFixture sim(o);
    if (!sim.start()) {
        std::fprintf(stderr, "phonesim: %s\n", qPrintable(sim.errorString()));
        return r;
    }
    sim.useAdbEnvironmentHere();
    DeviceListModel model;
    DeviceManager scanner(&model);
    MirrorManager mirror(&model);
    mirror.setHealthIntervalMs(0);
    operations::Operations operations(&model);
    recording::RecordingManager recordings(&operations, &mirror);
    QSignalSpy scanned(&scanner, &DeviceManager::scanFinished);
    scanner.scanNow();
    // A scan timeout or a row count other than `phones` returns the empty result.
    if (!scanned.wait(60000) || model.rowCount() != phones) {
        std::fprintf(stderr, "could not list every phone\n");
        return r;
    }
    QElapsedTimer t;
    t.start();
    // Each second, starts mirroring on connected phones not yet mirroring; ends when all mirror or
    // after four minutes, leaving `connected` at the count reached.
    while (t.elapsed() < 240000) {
        int mirroring = 0;
        for (QmlDevice *d : model.devices()) {
            if (d->deviceState() == QmlDevice::Mirroring)
                ++mirroring;
            else if (d->deviceState() == QmlDevice::Connected)
                mirror.startMirror(d->serial(), false);
        }
        r.connected = mirroring;
        if (mirroring == phones)
            break;
        runFor(1000);
    }
    // The first seconds after the starts run slower on either side.
    runFor(3000);

    // 60 s over 3 rounds gives 20 s slices; plain gets rounds + 1 slices, so each recorded slice
    // has a plain slice on each side.
    const double slice = seconds / rounds;
    std::vector<Slice> plain, recorded;
    plain.push_back(measure(mirror, sim, slice));
    for (int round = 0; round < rounds; ++round) {
        waitJob(recordings.start(sim.serials()));
        // Counts the serials the manager reports as recording after this round's start.
        r.recorded = int(recordings.recordingSerials().size());
        // A recording begins at its phone's next key frame (the loop's start).
        runFor(2500);
        recorded.push_back(measure(mirror, sim, slice));
        waitJob(recordings.stop(sim.serials()));
        plain.push_back(measure(mirror, sim, slice));
    }
    std::vector<double> ratios;
    Slice plainSum, recordedSum;
    for (size_t i = 0; i < recorded.size(); ++i) {
        // Each recorded slice is set against the mean of the plain slices before and after it:
        // plain 2.0 and 2.2 ms with recorded 2.7 ms gives 2.7 / 2.1 ≈ 1.29. Pairs whose plain mean
        // is zero are dropped.
        const double around = (plain[i].perFrameMs() + plain[i + 1].perFrameMs()) / 2;
        if (around > 0)
            ratios.push_back(recorded[i].perFrameMs() / around);
        recordedSum.cpuS += recorded[i].cpuS;
        recordedSum.frames += recorded[i].frames;
    }
    for (const Slice &s : plain) {
        plainSum.cpuS += s.cpuS;
        plainSum.frames += s.frames;
    }
    std::sort(ratios.begin(), ratios.end());
    // For an even count this takes the upper middle: with 4 ratios, index 2.
    r.ratio = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    // These totals divide all CPU of one kind by all its frames, not averaging per-slice figures.
    r.plainCpuPerFrameMs = plainSum.perFrameMs();
    r.recordingCpuPerFrameMs = recordedSum.perFrameMs();
    r.plainFrames = plainSum.frames;
    r.recordedFrames = recordedSum.frames;
    qint64 bytes = 0;
    for (const QFileInfo &f : QDir(folder.path()).entryInfoList(QDir::Files))
        bytes += f.size();
    r.megabytesWritten = double(bytes) / 1e6;
    // Sessions are torn down, with a short event-loop run for their teardown, before locals such
    // as the simulator go out of scope.
    mirror.stopAll();
    qsc::IDeviceManage::getInstance().disconnectAllDevice();
    runFor(200);
    return r;
}

} // namespace bench

// The console as it runs, minus its windows: simulated phones behind a private
// adb server, the device scan on its own timer, the mirror manager, and the
// automatic start of every connected phone on each scan and every 3 s (as the
// program's start-up wires it). Plus a watch on the event loop, so a test can
// tell that nothing held it.
#pragma once

#include "mirrorworld.h"

#include <QElapsedTimer>
#include <QTimer>

struct FaultWorld : MirrorWorld {
    QTimer autoStart;
    QTimer heartbeat;
    QElapsedTimer sinceBeat;
    qint64 longestGapMs = 0;

    bool start(const testsupport::PhoneSimFixture::Options &options)
    {
        if (!MirrorWorld::start(options))
            return false;
        QObject::connect(scanner.get(), &DeviceManager::scanFinished, &autoStart, [this] { startConnected(); });
        autoStart.setInterval(3000);
        QObject::connect(&autoStart, &QTimer::timeout, [this] { startConnected(); });
        autoStart.start();
        heartbeat.setInterval(50);
        QObject::connect(&heartbeat, &QTimer::timeout, [this] {
            longestGapMs = qMax(longestGapMs, sinceBeat.restart());
        });
        sinceBeat.start();
        heartbeat.start();
        startConnected();
        return true;
    }
    void startConnected()
    {
        if (!mirror)
            return;
        for (QmlDevice *d : model->devices()) {
            if (d->deviceState() == QmlDevice::Connected || d->deviceState() == QmlDevice::Starting)
                mirror->startMirror(d->serial(), false);
        }
    }
    bool allMirroring(int timeoutMs = 30000) const
    {
        return QTest::qWaitFor(
            [&] {
                for (int i = 0; i < sim->phoneCount(); ++i) {
                    if (!device(i) || device(i)->deviceState() != QmlDevice::Mirroring)
                        return false;
                }
                return true;
            },
            timeoutMs);
    }
    // Phones still mirroring in the session they had at `starts` (no restart).
    QString disturbed(const QVector<int> &phones, const QVector<int> &starts) const
    {
        for (int k = 0; k < phones.size(); ++k) {
            const int i = phones.at(k);
            if (!device(i) || device(i)->deviceState() != QmlDevice::Mirroring)
                return QStringLiteral("%1 left Mirroring").arg(sim->serial(i));
            if (serverStarts(i) != starts.at(k))
                return QStringLiteral("%1 was restarted").arg(sim->serial(i));
        }
        return QString();
    }
    void stop()
    {
        autoStart.stop();
        heartbeat.stop();
        MirrorWorld::stop();
    }
};

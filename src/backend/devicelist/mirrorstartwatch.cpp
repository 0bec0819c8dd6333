/*
 * Follows each given device until it settles as a success or a failure, then reports the two
 * counts once. A state change, the device's destruction, the recheck timer and the overall timeout
 * all feed check or settle. settle takes a device out of m_waiting and bumps one counter, and
 * finishIfDone reports only after the queued ready step has run and the set is empty. Devices that
 * are already mirroring or refused settle during construction, but their report still waits for
 * m_ready. With no non-null devices, the queued step emits finished(0, 0).
 */
#include "devicelist/mirrorstartwatch.h"

#include "devicelist/qmldevice.h"

MirrorStartWatch::MirrorStartWatch(const QList<QmlDevice *> &devices, int timeoutMs, QObject *parent, Pending pending)
    : QObject(parent)
    , m_pending(std::move(pending))
{
    for (QmlDevice *device : devices) {
        if (!device)
            continue;
        // A set, so a device listed twice is watched and counted once.
        m_waiting.insert(device);
        connect(device, &QmlDevice::deviceStateChanged, this, [this, device] { check(device); });
        // Only the pointer's identity is used after this: the object is gone.
        connect(device, &QObject::destroyed, this, [this, device] { settle(device, false); });
    }
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // Everything still waiting counts as failed: with 5 devices, 3 settled and 2 waiting,
        // m_failed grows by 2.
        m_failed += m_waiting.size();
        m_waiting.clear();
        finishIfDone();
    });
    for (QmlDevice *device : devices) {
        if (device)
            check(device);
    }
    m_timeout.start();
    if (m_pending) {
        m_recheck.setInterval(kRecheckMs);
        connect(&m_recheck, &QTimer::timeout, this, [this] {
            // Iterates over a copy, because check can remove entries from m_waiting through
            // settle.
            for (QmlDevice *device : QList<QmlDevice *>(m_waiting.values()))
                check(device);
        });
        m_recheck.start();
    }
    // Reported from the event loop so that a caller can connect first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_ready = true;
            finishIfDone();
        },
        Qt::QueuedConnection);
}

void MirrorStartWatch::check(QmlDevice *device)
{
    // Signals from settled devices still arrive, since nothing is disconnected, and they end here.
    if (!m_waiting.contains(device))
        return;
    const int state = device->deviceState();
    if (state == QmlDevice::Mirroring)
        settle(device, true);
    else if (state != QmlDevice::Starting && !(m_pending && m_pending(device->serial())))
        settle(device, false);
}

void MirrorStartWatch::settle(QmlDevice *device, bool success)
{
    // remove returns false for a device that has already settled, so a state change followed by
    // destruction counts only once.
    if (!m_waiting.remove(device))
        return;
    ++(success ? m_succeeded : m_failed);
    finishIfDone();
}

void MirrorStartWatch::finishIfDone()
{
    // m_done keeps a timeout that races the last settle from emitting twice.
    if (!m_ready || m_done || !m_waiting.isEmpty())
        return;
    m_done = true;
    m_timeout.stop();
    m_recheck.stop();
    emit finished(m_succeeded, m_failed);
    deleteLater();
}

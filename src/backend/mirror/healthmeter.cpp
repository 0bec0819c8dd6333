/*
 * Samples each measured phone every interval. start() takes a first look at the session's stream
 * totals and the renderer's shown-frame count. measure() takes the next look and builds a
 * StreamHealth from the two looks and the time between them. It puts that health on the renderer's
 * overlay and stores it, then keeps the new look for the next round. Phones no longer mirroring,
 * or without a session, are dropped and their overlay is cleared.
 */
#include "mirror/healthmeter.h"

#include "render/qmlvideorenderer.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"

#include <QPointer>

namespace {
QPointer<qsc::IDevice> sessionOf(const QString &serial)
{
    return qsc::IDeviceManage::getInstance().getDevice(serial);
}
} // namespace

HealthMeter::HealthMeter(Phones phones, QObject *parent)
    : QObject(parent)
    , m_phones(std::move(phones))
{
    m_clock.start();
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &HealthMeter::measure);
    m_timer.start();
}

void HealthMeter::start(const QString &serial)
{
    Look look;
    if (QPointer<qsc::IDevice> session = sessionOf(serial))
        look.totals = session->takeStreamTotals();
    // A stored look keeps no latency samples, only its totals.
    look.totals.latenciesUs.clear();
    if (QmlVideoRenderer *renderer = m_phones.renderer(serial))
        look.shown = renderer->framesShown();
    look.at = m_clock.elapsed();
    m_lastLook.insert(serial, look);
    m_health.remove(serial);
}

void HealthMeter::forget(const QString &serial)
{
    m_health.remove(serial);
    m_lastLook.remove(serial);
}

void HealthMeter::measure()
{
    const qint64 now = m_clock.elapsed();
    int behind = 0;
    for (auto it = m_lastLook.begin(); it != m_lastLook.end();) {
        const QString serial = it.key();
        QPointer<qsc::IDevice> session = sessionOf(serial);
        QmlVideoRenderer *renderer = m_phones.renderer(serial);
        // Erasing while iterating: erase() returns the next entry, so the loop does not advance
        // here.
        if (!m_phones.mirroring(serial) || !session) {
            if (renderer)
                renderer->setHealth({});
            m_health.remove(serial);
            it = m_lastLook.erase(it);
            continue;
        }
        Look next;
        next.totals = session->takeStreamTotals();
        next.shown = renderer ? renderer->framesShown() : 0;
        next.at = now;
        StreamHealth h = StreamHealth::measure(it->totals, next.totals, it->shown, next.shown, now - it->at);
        h.restarts = m_phones.restarts(serial);
        h.thumbnail = m_phones.thumbnail(serial);
        // Thumbnail phones run at low quality on purpose and are not counted as behind.
        if (h.behind() && !h.thumbnail)
            ++behind;
        m_health.insert(serial, h);
        if (renderer)
            renderer->setHealth(h.toMap());
        next.totals.latenciesUs.clear();
        *it = next;
        ++it;
    }
    m_phonesBehind = behind;
    emit measured();
}

void HealthMeter::setIntervalMs(int ms)
{
    // Zero or less stops the timer; measure() then runs only when called.
    if (ms <= 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(ms);
}

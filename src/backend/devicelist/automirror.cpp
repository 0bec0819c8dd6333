/*
 * Keeps mirrors starting on every usable phone while enabled. A timer every kIntervalMs and each
 * finished device scan both lead to startUsablePhones, which asks the mirror manager to start each
 * phone in the Connected or Starting state. The scan connection exists even while disabled and
 * checks m_enabled itself, whereas the timer runs only while enabled.
 */
#include "devicelist/automirror.h"

#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "mirror/mirrormanager.h"

#include <QDebug>

AutoMirror::AutoMirror(DeviceListModel *devices, DeviceManager *scanner, MirrorManager *mirror, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_mirror(mirror)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AutoMirror::startUsablePhones);
    if (scanner) {
        connect(scanner, &DeviceManager::scanFinished, this, [this] {
            if (m_enabled)
                startUsablePhones();
        });
    }
}

void AutoMirror::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    qInfo() << "[autoMirror]" << (enabled ? "on" : "off");
    if (enabled) {
        m_timer.start();
        // Enabling also acts at once, without waiting for the first tick.
        startUsablePhones();
    } else {
        m_timer.stop();
    }
    emit enabledChanged();
}

void AutoMirror::startUsablePhones()
{
    // Either pointer is null once its object is deleted; then nothing starts.
    if (!m_devices || !m_mirror)
        return;
    // The mirror manager ignores phones that are already starting or mirroring.
    for (QmlDevice *device : m_devices->devices()) {
        const int state = device->deviceState();
        if (state == QmlDevice::Connected || state == QmlDevice::Starting)
            m_mirror->startMirror(device->serial(), false);
    }
}

#include "session/devicemanage.h"

#include "demuxer.h"
#include "session/device.h"

#include <QCoreApplication>

namespace qsc {

IDeviceManage &IDeviceManage::getInstance()
{
    static DeviceManage manage;
    return manage;
}

DeviceManage::DeviceManage()
{
    Demuxer::init();
    // Sessions end with the event loop, while sockets and threads can still close in order.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DeviceManage::disconnectAllDevice);
}

DeviceManage::~DeviceManage()
{
    disconnectAllDevice();
    Demuxer::deInit();
}

bool DeviceManage::connectDevice(DeviceParams params)
{
    if (params.serial.trimmed().isEmpty())
        return false;
    const QString key = params.sessionKey.isEmpty() ? params.serial : params.sessionKey;
    // A session deleted before it connected leaves a dead entry; it must not
    // block a new session for its key.
    auto it = m_devices.find(key);
    if (it != m_devices.end() && it.value().isNull())
        m_devices.erase(it);
    if (m_devices.contains(key))
        return false;
    if (m_devices.size() > kMaxSessions) {
        qInfo("over the maximum number of connections");
        return false;
    }
    auto *device = new Device(std::move(params));
    connect(device, &IDevice::deviceConnected, this, &DeviceManage::onDeviceConnected);
    connect(device, &IDevice::deviceDisconnected, this, &DeviceManage::onDeviceDisconnected);
    if (!device->connectDevice()) {
        delete device;
        return false;
    }
    m_devices.insert(key, device);
    return true;
}

void DeviceManage::onDeviceConnected(bool success, const QString &key, const QString &deviceName, const QSize &size)
{
    emit deviceConnected(success, key, deviceName, size);
    if (!success && m_devices.contains(key))
        removeDevice(key);
}

void DeviceManage::onDeviceDisconnected(const QString &key)
{
    emit deviceDisconnected(key);
    if (!key.isEmpty() && m_devices.contains(key))
        removeDevice(key);
}

void DeviceManage::removeDevice(const QString &key)
{
    if (QPointer<IDevice> device = m_devices.value(key))
        device->deleteLater();
    m_devices.remove(key);
}

bool DeviceManage::disconnectDevice(const QString &key)
{
    if (key.isEmpty() || !m_devices.contains(key))
        return false;
    QPointer<IDevice> device = m_devices.value(key);
    // The destructor disconnects; a connected session's deviceDisconnected then
    // removes the entry. One that never connected is dropped here.
    delete device.data();
    m_devices.remove(key);
    return true;
}

void DeviceManage::disconnectAllDevice()
{
    const auto devices = m_devices;
    for (const QPointer<IDevice> &device : devices)
        delete device.data();
    m_devices.clear();
}

QPointer<IDevice> DeviceManage::getDevice(const QString &key)
{
    return m_devices.value(key);
}

} // namespace qsc

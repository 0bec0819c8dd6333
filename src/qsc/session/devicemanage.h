// The session manager behind IDeviceManage: at most 1001 sessions, one per key.
#pragma once

#include "session/idevicemanage.h"

#include <QMap>

namespace qsc {

class DeviceManage : public IDeviceManage
{
    Q_OBJECT

public:
    static constexpr int kMaxSessions = 1000; // more than this many refuse a new one

    DeviceManage();
    ~DeviceManage() override;

    bool connectDevice(DeviceParams params) override;
    bool disconnectDevice(const QString &key) override;
    void disconnectAllDevice() override;
    QPointer<IDevice> getDevice(const QString &key) override;

    int sessionCount() const { return m_devices.size(); }

private:
    void onDeviceConnected(bool success, const QString &key, const QString &deviceName, const QSize &size);
    void onDeviceDisconnected(const QString &key);
    void removeDevice(const QString &key);

    QMap<QString, QPointer<IDevice>> m_devices;
};

} // namespace qsc

// The session manager: creates, finds and ends mirroring sessions, keyed by
// serial (or by the session key of a phone's second session).
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

namespace qsc {

class IDevice;
struct DeviceParams;

class IDeviceManage : public QObject
{
    Q_OBJECT

public:
    // The one process-wide manager, created on first use (user-interface thread).
    static IDeviceManage &getInstance();

    virtual bool connectDevice(DeviceParams params) = 0;
    virtual bool disconnectDevice(const QString &key) = 0;
    virtual void disconnectAllDevice() = 0;
    virtual QPointer<IDevice> getDevice(const QString &key) = 0;

signals:
    void deviceConnected(bool success, const QString &serial, const QString &deviceName, const QSize &size);
    void deviceDisconnected(QString serial);
};

} // namespace qsc

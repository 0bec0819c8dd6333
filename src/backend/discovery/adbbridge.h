// The "Adb" menu's view of the device scanner: forwards server commands and
// the console windows to the DeviceManager.
#pragma once

#include <QObject>
#include <QPointer>

class DeviceManager;

class AdbBridge : public QObject
{
    Q_OBJECT

public:
    explicit AdbBridge(DeviceManager *manager, QObject *parent = nullptr);

    Q_INVOKABLE void execAdbCmd(const QString &cmd);
    Q_INVOKABLE void openShell();
    Q_INVOKABLE void startLanServer(int port);

private:
    QPointer<DeviceManager> m_manager;
};

/*
 * Forwards each invokable call to the DeviceManager, doing nothing once the manager is gone; the
 * LAN server port is narrowed from int to quint16.
 */
#include "discovery/adbbridge.h"

#include "discovery/devicemanager.h"

AdbBridge::AdbBridge(DeviceManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
}

void AdbBridge::execAdbCmd(const QString &cmd)
{
    if (m_manager)
        m_manager->execAdbCmd(cmd);
}

void AdbBridge::openShell()
{
    if (m_manager)
        m_manager->openShell();
}

void AdbBridge::startLanServer(int port)
{
    if (m_manager)
        m_manager->startLanServer(static_cast<quint16>(port));
}

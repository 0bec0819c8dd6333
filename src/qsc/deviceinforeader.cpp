#include "deviceinforeader.h"

#include "server.h"

#include <QDebug>
#include <QTcpSocket>

namespace qsc {

DeviceInfoReader::DeviceInfoReader(QTcpSocket *socket, QObject *parent, int timeoutMs)
    : QObject(parent)
    , m_socket(socket)
{
    m_timeout.setSingleShot(true);
    // Never early: a coarse timer may fire up to a twentieth before its time.
    m_timeout.setTimerType(Qt::PreciseTimer);
    m_timeout.setInterval(timeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        qInfo("readInfo timeout");
        finish(false);
    });
}

void DeviceInfoReader::start()
{
    m_elapsed.start();
    m_timeout.start();
    connect(m_socket, &QIODevice::readyRead, this, &DeviceInfoReader::check);
    // Queued: the socket reports its end from inside its own read handling.
    connect(m_socket, &QAbstractSocket::disconnected, this, &DeviceInfoReader::check, Qt::QueuedConnection);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &DeviceInfoReader::check, Qt::QueuedConnection);
    check();
}

void DeviceInfoReader::check()
{
    if (m_done)
        return;
    if (!m_socket) {
        finish(false);
        return;
    }
    if (m_socket->bytesAvailable() >= Server::kDeviceInfoSize) {
        qDebug() << "readInfo wait time:" << m_elapsed.elapsed();
        QString name;
        QSize size;
        const bool ok = Server::parseDeviceInfo(m_socket->read(Server::kDeviceInfoSize), name, size);
        finish(ok, name, size);
        return;
    }
    // A closed socket never brings the rest; do not wait out the time limit.
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        qInfo("Could not retrieve device information");
        finish(false);
    }
}

void DeviceInfoReader::finish(bool ok, const QString &deviceName, const QSize &size)
{
    if (m_done)
        return;
    m_done = true;
    m_timeout.stop();
    if (m_socket)
        m_socket->disconnect(this);
    emit finished(ok, deviceName, size);
}

} // namespace qsc

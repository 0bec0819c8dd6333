/*
 * Gives each accepted connection a socket type by its arrival order, counted since the last
 * resetAcceptState.
 */
#include "tcpserver.h"

#include "audiosocket.h"
#include "videosocket.h"

namespace qsc {

TcpServer::TcpServer(QObject *parent)
    : QTcpServer(parent)
{
}

void TcpServer::resetAcceptState(bool audio)
{
    m_acceptCount = 0;
    m_audio = audio;
}

void TcpServer::incomingConnection(qintptr handle)
{
    QTcpSocket *socket = nullptr;
    // With audio on: first video, second audio, the rest plain; with audio off the second is
    // already plain.
    if (m_acceptCount == 0)
        socket = new VideoSocket(this);
    else if (m_acceptCount == 1 && m_audio)
        socket = new AudioSocket(this);
    else
        socket = new QTcpSocket(this);
    ++m_acceptCount;
    socket->setSocketDescriptor(handle);
    addPendingConnection(socket);
}

} // namespace qsc

// A connected pair of loopback sockets: the test writes as the phone does, the
// code under test reads a real VideoSocket accepted by the listener it uses.
#pragma once

#include "tcpserver.h"
#include "videosocket.h"

#include <QTcpSocket>

struct VideoSocketPair {
    qsc::TcpServer listener;
    QTcpSocket phone;
    qsc::VideoSocket *video = nullptr;  // unparented; whoever takes it owns it

    bool open()
    {
        if (!listener.listen(QHostAddress::LocalHost, 0))
            return false;
        phone.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        if (!listener.waitForNewConnection(5000) || !phone.waitForConnected(5000))
            return false;
        video = qobject_cast<qsc::VideoSocket *>(listener.nextPendingConnection());
        if (!video)
            return false;
        video->setParent(nullptr);
        return true;
    }
    void send(const QByteArray &bytes)
    {
        phone.write(bytes);
        phone.waitForBytesWritten(5000);
    }
};

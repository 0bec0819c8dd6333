// AudioSocket: the optional audio connection of a session. Its type alone
// tells it apart from the video and control connections.
#pragma once

#include <QTcpSocket>

namespace qsc {

class AudioSocket : public QTcpSocket
{
    Q_OBJECT
public:
    explicit AudioSocket(QObject *parent = nullptr);
};

} // namespace qsc

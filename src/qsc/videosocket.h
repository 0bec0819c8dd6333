// VideoSocket: the video connection of a session. After the handshake it is
// handed to the demuxer thread, which reads it with blocking calls.
#pragma once

#include <QTcpSocket>

namespace qsc {

class VideoSocket : public QTcpSocket
{
    Q_OBJECT
public:
    explicit VideoSocket(QObject *parent = nullptr);

    // Called on the demuxer thread: reads exactly `length` bytes, waiting as
    // long as it takes. Returns the count read, or 0 when the socket ended first.
    qint32 subThreadRecvData(quint8 *buffer, qint32 length);
};

} // namespace qsc

/*
 * Blocking reads for the demuxer thread: waits until the whole requested length is buffered, then
 * reads it in one call.
 */
#include "videosocket.h"

namespace qsc {

VideoSocket::VideoSocket(QObject *parent)
    : QTcpSocket(parent)
{
}

qint32 VideoSocket::subThreadRecvData(quint8 *buffer, qint32 length)
{
    if (!buffer || length <= 0)
        return 0;
    while (bytesAvailable() < length) {
        if (!waitForReadyRead(-1))
            return 0;
    }
    return static_cast<qint32>(read(reinterpret_cast<char *>(buffer), length));
}

} // namespace qsc

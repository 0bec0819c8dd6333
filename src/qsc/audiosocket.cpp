/*
 * Constructs the audio connection, adding nothing to the TCP socket.
 */
#include "audiosocket.h"

namespace qsc {

AudioSocket::AudioSocket(QObject *parent)
    : QTcpSocket(parent)
{
}

} // namespace qsc

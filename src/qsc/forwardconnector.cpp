/*
 * Runs one forward-mode connection attempt as a state machine on m_stage. start opens the video
 * socket, and each connected signal opens the next socket: audio when asked, then control. Once
 * control is connected, the video socket must yield one dummy byte, and after that a
 * DeviceInfoReader reads the device block from it. One single-shot timer bounds each wait, and an
 * error on the socket of the current stage ends that stage as a timeout would. finish moves to
 * Done, unhooks every socket from this object and emits finished a single time. After Connected,
 * the take methods hand each socket over with no parent.
 */
#include "forwardconnector.h"

#include "deviceinforeader.h"

#include <QDebug>
#include <QHostAddress>

namespace qsc {

ForwardConnector::ForwardConnector(quint16 port, bool audio, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_audio(audio)
{
    // Single shot: connectNext and awaitDummyByte each restart it for their own wait, and finish
    // stops it.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ForwardConnector::onTimeout);
}

void ForwardConnector::start()
{
    // A second call does nothing, so each connector makes at most one attempt.
    if (m_stage != Stage::Idle)
        return;
    // The socket is a child of this object until takeVideoSocket, so it goes with the connector if
    // it is never taken.
    m_video = new VideoSocket(this);
    connectNext(m_video, Stage::Video);
}

void ForwardConnector::connectNext(QTcpSocket *socket, Stage stage)
{
    // One at a time: adb opens the streams to the phone in the order the
    // connections come, and the phone's server tells them apart by that order.
    m_stage = stage;
    connect(socket, &QAbstractSocket::connected, this, &ForwardConnector::onConnected);
    // Queued: onSocketFailed judges the socket by its state, looked at after the error's own
    // handling has returned.
    connect(socket, &QAbstractSocket::errorOccurred, this, &ForwardConnector::onSocketFailed, Qt::QueuedConnection);
    // Each connection gets kSocketWaitMs (1000 ms) before onTimeout gives up on that stage.
    m_timer.start(kSocketWaitMs);
    if (m_host.isEmpty())
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    else
        socket->connectToHost(m_host, m_port);
}

void ForwardConnector::onConnected()
{
    m_timer.stop();
    // Video goes to Audio when m_audio is set and to Control when it is not; Audio goes to
    // Control; Control goes on to the dummy byte.
    switch (m_stage) {
    case Stage::Video:
        if (m_audio) {
            m_audioSocket = new AudioSocket(this);
            connectNext(m_audioSocket, Stage::Audio);
            return;
        }
        // Example: with m_audio false, a connected video socket leads straight to opening the
        // control socket.
        Q_FALLTHROUGH();
    case Stage::Audio:
        m_control = new QTcpSocket(this);
        connectNext(m_control, Stage::Control);
        return;
    case Stage::Control:
        awaitDummyByte();
        return;
    default:
        return;
    }
}

void ForwardConnector::onSocketFailed()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    switch (m_stage) {
    case Stage::Video:
    case Stage::Audio:
    case Stage::Control: {
        // Only the connection being made now counts here. One made before
        // that adb closes again (the phone's server is not up yet) shows at
        // the dummy byte, as a reason to try again.
        QTcpSocket *current = m_stage == Stage::Video   ? static_cast<QTcpSocket *>(m_video)
                              : m_stage == Stage::Audio ? static_cast<QTcpSocket *>(m_audioSocket)
                                                        : m_control.data();
        // An error from a socket of an earlier stage, or from one not back in the unconnected
        // state, is ignored; otherwise the stage ends as if its time ran out.
        if (!socket || socket != current || socket->state() != QAbstractSocket::UnconnectedState)
            return;
        onTimeout();
        return;
    }
    // While the byte is awaited, a video error lets readDummyByte decide, and it tries again if no
    // byte is there.
    case Stage::DummyByte:
        if (socket == m_video)
            readDummyByte();
        return;
    default:
        return;
    }
}

void ForwardConnector::onTimeout()
{
    // In the three connecting stages a timeout means GiveUp; in DummyByte it means the byte never
    // came, which readDummyByte turns into TryAgain.
    switch (m_stage) {
    case Stage::Video:
        qWarning("video socket connect to server failed");
        finish(Outcome::GiveUp);
        return;
    case Stage::Audio:
        qWarning("audio socket connect to server failed");
        finish(Outcome::GiveUp);
        return;
    case Stage::Control:
        qWarning("control socket connect to server failed");
        finish(Outcome::GiveUp);
        return;
    case Stage::DummyByte:
        readDummyByte();
        return;
    default:
        return;
    }
}

void ForwardConnector::awaitDummyByte()
{
    if (!m_video) {
        qWarning("connect to server failed");
        finish(Outcome::GiveUp);
        return;
    }
    // adb accepts the connection before the phone's server does; only the
    // dummy byte proves the far end is there. A video connection adb has
    // closed again meanwhile has no byte: try again.
    m_stage = Stage::DummyByte;
    // A byte already buffered or a socket already closed may bring no further signal, so the
    // answer is settled now.
    if (m_video->bytesAvailable() > 0 || m_video->state() != QAbstractSocket::ConnectedState) {
        readDummyByte();
        return;
    }
    connect(m_video, &QIODevice::readyRead, this, &ForwardConnector::readDummyByte);
    connect(m_video, &QAbstractSocket::disconnected, this, &ForwardConnector::readDummyByte, Qt::QueuedConnection);
    m_timer.start(kSocketWaitMs);
}

void ForwardConnector::readDummyByte()
{
    // readyRead, disconnected, an error and the timer can all land here; the first one moves the
    // stage on, and the rest return.
    if (m_stage != Stage::DummyByte)
        return;
    m_timer.stop();
    char dummy = 0;
    // getChar takes exactly one byte and leaves the device block behind it in the socket for the
    // reader.
    if (!m_video || !m_video->getChar(&dummy)) {
        tryAgain();
        return;
    }
    m_stage = Stage::DeviceInfo;
    // Drops this object's hooks on the video socket so later reads and errors no longer reach
    // readDummyByte.
    m_video->disconnect(this);
    auto *reader = new DeviceInfoReader(m_video, this);
    connect(reader, &DeviceInfoReader::finished, this, &ForwardConnector::onDeviceInfo);
    // start may emit finished before it returns, so the connection above has to be made first.
    reader->start();
}

void ForwardConnector::onDeviceInfo(bool ok, const QString &deviceName, const QSize &size)
{
    if (m_stage != Stage::DeviceInfo)
        return;
    // deleteLater: this slot runs inside the reader's own emission.
    if (auto *reader = qobject_cast<DeviceInfoReader *>(sender()))
        reader->deleteLater();
    if (!ok) {
        tryAgain();
        return;
    }
    m_deviceName = deviceName;
    m_deviceSize = size;
    finish(Outcome::Connected);
}

void ForwardConnector::tryAgain()
{
    qWarning("video socket connect to server read device info failed, try again");
    finish(Outcome::TryAgain);
}

void ForwardConnector::finish(Outcome outcome)
{
    // Keeps finished to a single emission; every later signal finds Done and returns.
    if (m_stage == Stage::Done)
        return;
    m_stage = Stage::Done;
    m_timer.stop();
    // disconnect(this) removes every connection between the socket and this object, so nothing
    // late re-enters the state machine.
    for (QTcpSocket *socket :
         {static_cast<QTcpSocket *>(m_video), static_cast<QTcpSocket *>(m_audioSocket), m_control.data()}) {
        if (socket)
            socket->disconnect(this);
    }
    emit finished(outcome);
}

// Clearing the pointer and the parent makes the caller the owner; a second call returns null.
VideoSocket *ForwardConnector::takeVideoSocket()
{
    VideoSocket *socket = m_video;
    m_video = nullptr;
    if (socket)
        socket->setParent(nullptr);
    return socket;
}

AudioSocket *ForwardConnector::takeAudioSocket()
{
    AudioSocket *socket = m_audioSocket;
    m_audioSocket = nullptr;
    if (socket)
        socket->setParent(nullptr);
    return socket;
}

QTcpSocket *ForwardConnector::takeControlSocket()
{
    QTcpSocket *socket = m_control;
    m_control = nullptr;
    if (socket)
        socket->setParent(nullptr);
    return socket;
}

} // namespace qsc

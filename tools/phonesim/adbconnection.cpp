/*
 * Acts as the phone's end of an adb transport over one TCP socket. Incoming bytes are buffered,
 * split into packets with a fixed-size header, and dispatched by command. A CNXN moves the
 * connection to Online, either directly or through an Auth state picked from the phone's auth
 * fault. Only an Online connection routes OPEN, OKAY, WRTE and CLSE to AdbStream objects, keyed by
 * their local id. Streams the host opens come from the phone's service factory. Streams dialled
 * toward the host need a reverse rule, which handleReverseRequest keeps. A disconnect or drop
 * closes every stream, emits reverseRemoved for each rule and then closed, and deletes the
 * connection.
 */
#include "adbconnection.h"

#include "adbprotocol.h"
#include "adbstream.h"
#include "phone.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QtEndian>

using namespace adbproto;

namespace {
// Shared by all connections in the process and starting at 1. The id only tags log entries.
int g_nextConnectionId = 1;
// The largest payload length a host header may declare. A larger one drops the connection before
// any payload is waited for, so the buffer never holds more than one header plus this many bytes
// for a packet.
constexpr quint32 kHostPayloadLimit = 1024 * 1024;

// Lowercase hex left-padded to four digits, e.g. 26 gives "001a". rightJustified does not
// truncate, so values above 0xffff come out longer.
QByteArray hex4(int n)
{
    return QByteArray::number(n, 16).rightJustified(4, '0');
}

// A host-protocol failure reply, e.g. "bad" gives "FAIL0003bad".
QByteArray fail(const QByteArray &msg)
{
    return "FAIL" + hex4(msg.size()) + msg;
}
} // namespace

AdbConnection::AdbConnection(Phone *phone, QTcpSocket *socket, quint16 localPort, QObject *parent)
    : QObject(parent)
    , m_phone(phone)
    , m_socket(socket)
    , m_localPort(localPort)
    , m_id(g_nextConnectionId++)
{
    // Parenting the socket to the connection means the deleteLater in onDisconnected frees both
    // together.
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &AdbConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &AdbConnection::onDisconnected);
    m_phone->log("adb_connect", {{"conn", m_id}, {"port", int(localPort)}, {"peerPort", int(socket->peerPort())}});
}

AdbConnection::~AdbConnection() = default;

void AdbConnection::sendPacket(quint32 command, quint32 arg0, quint32 arg1, const QByteArray &data)
{
    if (m_state == State::Closed)
        return;
    // write returns -1 on error. Clamping it to 0 keeps m_sentBytes from going down, because
    // whenWritten compares against it.
    m_sentBytes += qMax<qint64>(0, m_socket->write(encode(command, arg0, arg1, data)));
}

// Calls done once every byte queued so far has been written out. Waiters are stored with the
// m_sentBytes value at the time they were added; since that count only grows, the queue stays
// sorted and is drained from the front. On a closed connection done is never called.
void AdbConnection::whenWritten(std::function<void()> done)
{
    if (m_state == State::Closed)
        return;
    if (!m_trackingWrites) {
        m_trackingWrites = true;
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
            m_writtenBytes += n;
            while (!m_writeWaiters.empty() && m_writeWaiters.front().first <= m_writtenBytes) {
                auto cb = std::move(m_writeWaiters.front().second);
                m_writeWaiters.pop_front();
                cb();
            }
        });
        // Counting starts on the first call, so bytes written earlier are worked out from what is
        // still buffered: 100 sent with 40 pending gives 60 written.
        m_writtenBytes = m_sentBytes - m_socket->bytesToWrite();
    }
    // Nothing is pending, so done runs right away, inside this call.
    if (m_writtenBytes >= m_sentBytes) {
        done();
        return;
    }
    m_writeWaiters.emplace_back(m_sentBytes, std::move(done));
}

void AdbConnection::onReadyRead()
{
    m_in.append(m_socket->readAll());
    // Parses every complete packet that is buffered. The loop stops if handling a packet closed
    // the connection.
    while (m_state != State::Closed && m_in.size() >= kHeaderSize) {
        const uchar *p = reinterpret_cast<const uchar *>(m_in.constData());
        const quint32 cmd = qFromLittleEndian<quint32>(p);
        const quint32 a0 = qFromLittleEndian<quint32>(p + 4);
        const quint32 a1 = qFromLittleEndian<quint32>(p + 8);
        const quint32 len = qFromLittleEndian<quint32>(p + 12);
        const quint32 magic = qFromLittleEndian<quint32>(p + 20);
        // Checked before waiting for the payload, so an oversized length never makes the buffer
        // wait for it.
        if (len > kHostPayloadLimit) {
            m_phone->log("adb_protocol_error", {{"conn", m_id}, {"reason", "payload too large"}});
            drop();
            return;
        }
        // The packet is incomplete; the buffer stays as it is until the next readyRead.
        if (m_in.size() < kHeaderSize + int(len))
            return;
        const QByteArray data = m_in.mid(kHeaderSize, int(len));
        // The packet is removed from the buffer before the magic check, so a packet with a bad
        // magic is used up and skipped rather than parsed again.
        m_in.remove(0, kHeaderSize + int(len));
        if (magic != (cmd ^ 0xFFFFFFFFu))
            continue; // adb ignores such packets too
        handlePacket(cmd, a0, a1, data);
    }
}

void AdbConnection::handlePacket(quint32 cmd, quint32 arg0, quint32 arg1, const QByteArray &data)
{
    // CNXN and AUTH are handled in any state; every other command needs the Online state.
    switch (cmd) {
    case kCnxn:
        handleCnxn(arg1, data);
        return;
    case kAuth:
        if (m_state != State::Auth)
            return;
        // In Auth, a signature in "unauthorized" mode gets a fresh token, and a public key is only
        // logged. The connection stays in Auth until authorize() is called.
        if (arg0 == kAuthSignature && m_authMode == "unauthorized")
            sendToken(); // no key is trusted: ask again
        else if (arg0 == kAuthPublicKey)
            m_phone->log("adb_auth_pubkey", {{"conn", m_id}});
        return;
    default:
        break;
    }
    if (m_state != State::Online)
        return;
    switch (cmd) {
    case kOpen: {
        QByteArray svc = data;
        // The host ends the service name with NUL bytes; they are stripped before the name goes to
        // the phone.
        while (svc.endsWith('\0'))
            svc.chop(1);
        const QString service = QString::fromUtf8(svc);
        AdbStream *s = m_phone->createService(this, service);
        m_phone->log("open", {{"conn", m_id}, {"service", service.left(2000)}, {"accepted", s != nullptr}});
        if (!s) {
            // A refusal is a CLSE with local id 0 and the host's id.
            sendPacket(kClse, 0, arg0);
            return;
        }
        // Local ids are per connection. OKAY is sent before start() so the host learns the id
        // before the stream runs.
        const quint32 id = m_nextId++;
        s->setParent(this);
        s->attach(this, id, arg0);
        m_streams.insert(id, s);
        sendPacket(kOkay, id, arg0);
        s->start();
        return;
    }
    case kOkay:
        // value() gives nullptr for an unknown id, so packets for streams that no longer exist are
        // ignored.
        if (AdbStream *s = m_streams.value(arg1))
            s->handleOkay(arg0);
        return;
    case kWrte:
        if (AdbStream *s = m_streams.value(arg1)) {
            // Only an open stream gets its write acknowledged and delivered. A WRTE for a stream
            // that is not open gets no OKAY.
            if (s->isOpen()) {
                sendPacket(kOkay, arg1, arg0);
                s->handleWrite(data);
            }
        }
        return;
    case kClse:
        if (AdbStream *s = m_streams.value(arg1)) {
            // Streams dialled by openReverse start with remote id 0. A CLSE with arg0 0 before the
            // stream is open is the host refusing it; any other CLSE closes the stream if the
            // remote id matches or is 0.
            if (arg0 == 0 && !s->isOpen())
                s->handleRefused();
            else if (s->remoteId() == arg0 || arg0 == 0)
                s->handleClose();
        }
        return;
    default:
        return;
    }
}

void AdbConnection::handleCnxn(quint32 maxData, const QByteArray &data)
{
    // A repeated CNXN restarts the connection: drop every stream and rule.
    if (m_state == State::Online) {
        // The loop runs over a copy, so it is not disturbed if closing a stream removes it from
        // m_streams.
        const auto streams = m_streams.values();
        for (AdbStream *s : streams)
            s->handleClose();
        m_reverse.clear();
    }
    // Clamped to between 4096 and kMaxData, e.g. a host asking for 1024 gets 4096. The log keeps
    // the host's own value.
    m_maxData = qMin<quint32>(qMax<quint32>(maxData, 4096), kMaxData);
    QJsonObject f{{"conn", m_id}, {"maxdata", qint64(maxData)}, {"banner", QString::fromUtf8(data)}};
    m_phone->log("adb_cnxn", f);
    m_authMode = m_phone->authFault();
    if (m_authMode.isEmpty()) {
        sendCnxn();
        return;
    }
    m_state = State::Auth;
    // "offline" moves to Auth but never sends a token, so the host waits forever.
    if (m_authMode == "offline")
        return; // accept TCP, never answer
    sendToken();
}

void AdbConnection::sendToken()
{
    QByteArray token(20, Qt::Uninitialized);
    for (int i = 0; i < token.size(); ++i)
        token[i] = char(QRandomGenerator::global()->bounded(256));
    sendPacket(kAuth, kAuthToken, 0, token);
}

void AdbConnection::authorize()
{
    if (m_state == State::Auth) {
        m_authMode.clear();
        sendCnxn();
    }
}

// The state is set before sending. The reply advertises kMaxData, not the clamped m_maxData.
void AdbConnection::sendCnxn()
{
    m_state = State::Online;
    sendPacket(kCnxn, kVersion, kMaxData, m_phone->banner());
    m_phone->log("adb_online", {{"conn", m_id}, {"maxdata", qint64(m_maxData)}});
}

AdbStream *AdbConnection::openReverse(const QString &hostTarget)
{
    if (m_state != State::Online)
        return nullptr;
    bool registered = false;
    // A dial is allowed only to a target that appears as the remote side of some reverse rule; all
    // rules are scanned.
    for (auto it = m_reverse.cbegin(); it != m_reverse.cend(); ++it)
        registered |= it.value() == hostTarget;
    if (!registered) {
        m_phone->log("reverse_dial_refused", {{"conn", m_id}, {"target", hostTarget}});
        return nullptr;
    }
    auto *s = new AdbStream(this);
    const quint32 id = m_nextId++;
    // The remote id stays 0 until the host answers with OKAY or refuses with CLSE.
    s->attach(this, id, 0);
    m_streams.insert(id, s);
    sendPacket(kOpen, id, 0, hostTarget.toUtf8() + '\0');
    m_phone->log("reverse_dial", {{"conn", m_id}, {"target", hostTarget}});
    return s;
}

// Builds the host-protocol reply body. *ok is false for every FAIL reply.
QByteArray AdbConnection::handleReverseRequest(const QString &request, bool *ok)
{
    *ok = true;
    if (request == "list-forward") {
        QByteArray text;
        for (auto it = m_reverse.cbegin(); it != m_reverse.cend(); ++it)
            text += "(reverse) " + it.key().toUtf8() + ' ' + it.value().toUtf8() + '\n';
        // The rules are returned as one length-prefixed text, one "(reverse) local remote" line
        // per rule.
        return hex4(text.size()) + text;
    }
    if (request == "killforward-all") {
        const auto keys = m_reverse.keys();
        m_reverse.clear();
        for (const QString &k : keys)
            emit reverseRemoved(k);
        return "OKAY";
    }
    if (request.startsWith("killforward:")) {
        const QString local = request.mid(12);
        // remove returns how many entries went, so 0 means there was no such listener.
        if (!m_reverse.remove(local)) {
            *ok = false;
            return fail("listener '" + local.toUtf8() + "' not found");
        }
        emit reverseRemoved(local);
        return "OKAY";
    }
    if (request.startsWith("forward:")) {
        // The form is forward:[norebind:]local;remote.
        QString rule = request.mid(8);
        bool noRebind = false;
        if (rule.startsWith("norebind:")) {
            noRebind = true;
            rule = rule.mid(9);
        }
        const int semi = rule.indexOf(';');
        if (semi < 0) {
            *ok = false;
            return fail("bad forward: " + rule.toUtf8());
        }
        QString local = rule.left(semi);
        const QString remote = rule.mid(semi + 1);
        if (m_phone->hasFault("refuse-reverse")) {
            *ok = false;
            return fail("cannot bind listener: Operation not permitted");
        }
        if (noRebind && m_reverse.contains(local)) {
            *ok = false;
            return fail("cannot rebind existing socket");
        }
        QByteArray extra;
        // Local "tcp:0" picks a port from 30000 to 49999, and the reply carries it
        // length-prefixed: 31234 gives "OKAY000531234".
        if (local == "tcp:0") {
            const int port = 30000 + int(QRandomGenerator::global()->bounded(20000));
            local = "tcp:" + QString::number(port);
            extra = hex4(QByteArray::number(port).size()) + QByteArray::number(port);
        }
        // Without norebind, an existing rule for the same local is replaced.
        m_reverse.insert(local, remote);
        return "OKAY" + extra;
    }
    *ok = false;
    return fail("unknown reverse request");
}

void AdbConnection::forgetStream(AdbStream *s)
{
    m_streams.remove(s->localId());
}

void AdbConnection::drop()
{
    if (m_state == State::Closed)
        return;
    // abort drops any unsent output. The Closed check in onDisconnected makes a second teardown,
    // from the socket's own signal, do nothing.
    m_socket->abort();
    onDisconnected();
}

void AdbConnection::onDisconnected()
{
    if (m_state == State::Closed)
        return;
    // Closed is set first, so any sendPacket or whenWritten calls made while streams close do
    // nothing.
    m_state = State::Closed;
    const auto streams = m_streams.values();
    for (AdbStream *s : streams)
        s->handleClose();
    m_streams.clear();
    const auto keys = m_reverse.keys();
    m_reverse.clear();
    for (const QString &k : keys)
        emit reverseRemoved(k);
    m_phone->log("adb_disconnect", {{"conn", m_id}});
    emit closed(this);
    // The object is deleted later because this runs inside a socket signal handler or inside
    // drop().
    deleteLater();
}

/*
 * Implements the device end of one adb stream. attach() binds the stream to its connection and
 * ids. It becomes Open at once for a host OPEN (nonzero remote id), or Opening for a device OPEN
 * until the host's OKAY arrives. write() appends to m_out, and pump() sends at most one WRTE of up
 * to maxData() bytes, then waits for handleOkay() to clear m_inFlight before sending the next.
 * close() holds back CLSE until the queue has drained. finish() is the one exit: it empties the
 * queue, detaches from the connection and schedules deletion.
 */
#include "adbstream.h"

#include "adbconnection.h"
#include "adbprotocol.h"
#include "eventlog.h"

AdbStream::AdbStream(QObject *parent)
    : QObject(parent)
{
}

AdbStream::~AdbStream() = default;

Phone *AdbStream::phone() const
{
    return m_conn ? m_conn->phone() : nullptr;
}

void AdbStream::attach(AdbConnection *conn, quint32 localId, quint32 remoteId)
{
    m_conn = conn;
    m_localId = localId;
    m_remoteId = remoteId;
    m_state = remoteId ? State::Open : State::Opening;
}

void AdbStream::write(const QByteArray &bytes)
{
    if (m_state == State::Closed || m_closeRequested || bytes.isEmpty())
        return;
    m_out.append(bytes);
    m_appended += bytes.size();
    pump();
}

void AdbStream::write(const QByteArray &bytes, std::function<void(qint64)> sent)
{
    if (m_state == State::Closed || m_closeRequested || bytes.isEmpty())
        return;
    // The mark is the running total after these bytes: with 10 bytes queued before and 5 now, the
    // callback waits until m_wrote reaches 15.
    m_marks.emplace_back(m_appended + bytes.size(), std::move(sent));
    write(bytes);
}

void AdbStream::close()
{
    if (m_state == State::Closed || m_closeRequested)
        return;
    m_closeRequested = true;
    pump();
}

void AdbStream::abort()
{
    if (m_state == State::Closed)
        return;
    // Only an Open stream sends CLSE here; an Opening stream is dropped without telling the host.
    if (m_conn && m_state == State::Open)
        m_conn->sendPacket(adbproto::kClse, m_localId, m_remoteId);
    finish();
}

void AdbStream::pump()
{
    // Nothing is sent before the stream is open, without a connection, or while a WRTE awaits its
    // OKAY; earlier writes stay queued until start() or the next OKAY calls pump again.
    if (m_state != State::Open || !m_conn || m_inFlight > 0)
        return;
    const int left = m_out.size() - m_outPos;
    if (left > 0) {
        const int n = qMin<int>(left, int(m_conn->maxData()));
        m_conn->sendPacket(adbproto::kWrte, m_localId, m_remoteId, m_out.mid(m_outPos, n));
        m_outPos += n;
        m_inFlight = n;
        m_wrote += n;
        // Fires every callback whose last byte went into this or an earlier WRTE, all stamped with
        // the current monotonic time.
        while (!m_marks.empty() && m_marks.front().first <= m_wrote) {
            auto cb = std::move(m_marks.front().second);
            m_marks.pop_front();
            cb(EventLog::monotonicUs());
        }
        // Compacts the buffer once it is fully sent, or once more than 1 MiB of sent bytes sits at
        // its front, so a long-lived stream does not keep its whole history.
        if (m_outPos > 1024 * 1024 || m_outPos == m_out.size()) {
            m_out.remove(0, m_outPos);
            m_outPos = 0;
        }
        return;
    }
    if (m_closeRequested) {
        m_conn->sendPacket(adbproto::kClse, m_localId, m_remoteId);
        finish();
    }
}

void AdbStream::handleOkay(quint32 remoteId)
{
    if (m_state == State::Opening) {
        m_remoteId = remoteId;
        m_state = State::Open;
        emit opened();
        pump();
        return;
    }
    if (m_state != State::Open)
        return;
    m_inFlight = 0;
    pump();
    // pump() may have sent another chunk, or finished the stream when a close was pending, so
    // drained is emitted only while still open with nothing pending.
    if (m_state == State::Open && pendingBytes() == 0)
        emit drained();
}

void AdbStream::handleWrite(const QByteArray &data)
{
    if (m_state == State::Open)
        onData(data);
}

void AdbStream::handleClose()
{
    if (m_state == State::Closed)
        return;
    const bool wasOpening = m_state == State::Opening;
    // Closed is set before the hooks run, so any write, close or abort they make returns at once.
    m_state = State::Closed;
    if (wasOpening)
        emit refused();
    else
        onPeerClosed();
    finish();
}

void AdbStream::handleRefused()
{
    handleClose();
}

void AdbStream::start()
{
    pump(); // bytes written before the stream was attached
    onStart();
}

void AdbStream::finish()
{
    if (m_state != State::Closed)
        m_state = State::Closed;
    m_out.clear();
    m_outPos = 0;
    m_inFlight = 0;
    m_marks.clear();
    // m_conn is cleared before forgetStream and the signal, so a re-entered finish() skips this
    // block; a stream that was never attached is neither signalled nor deleted here.
    if (m_conn) {
        AdbConnection *c = m_conn;
        m_conn = nullptr;
        c->forgetStream(this);
        emit finished();
        deleteLater();
    }
}

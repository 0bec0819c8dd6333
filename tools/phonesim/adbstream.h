#pragma once
// One adb stream on a phone's adb connection: the device end of OPEN/WRTE/OKAY/CLSE.
// Output is queued and sent as WRTEs of at most the negotiated size, one in flight
// (the phone waits for the host's OKAY after each, as real adbd does), so a slow
// consumer slows the producer down instead of filling the adb server's memory.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class AdbConnection;
class Phone;

class AdbStream : public QObject
{
    Q_OBJECT
public:
    explicit AdbStream(QObject *parent = nullptr);
    ~AdbStream() override;

    quint32 localId() const { return m_localId; }
    quint32 remoteId() const { return m_remoteId; }
    AdbConnection *connection() const { return m_conn; }
    Phone *phone() const;
    // Open: accepted and not yet closed by either side.
    bool isOpen() const { return m_state == State::Open; }
    // Bytes queued but not yet acknowledged by the host.
    qint64 pendingBytes() const { return m_out.size() - m_outPos + m_inFlight; }

    void write(const QByteArray &bytes);
    // As write; `sent` runs when the WRTE carrying the last of these bytes goes
    // to the socket, with the CLOCK_MONOTONIC microseconds of that moment.
    void write(const QByteArray &bytes, std::function<void(qint64 queuedUs)> sent);
    // Sends CLSE once every queued byte has been acknowledged.
    void close();
    // Drops the stream at once (CLSE now, queued bytes discarded).
    void abort();

    // Called by AdbConnection only.
    void attach(AdbConnection *conn, quint32 localId, quint32 remoteId);
    void handleOkay(quint32 remoteId);
    void handleWrite(const QByteArray &data);
    void handleClose();   // host CLSE, or the connection went away
    void handleRefused(); // host CLSE(0, D) for a device-initiated OPEN
    void start();         // after the OKAY for a host OPEN was sent

signals:
    void opened();  // a device-initiated OPEN was accepted
    void refused(); // ... or refused by the host
    void dataReceived(const QByteArray &data);
    void drained();      // every queued byte was acknowledged
    void closedByPeer(); // the host closed the stream or the connection dropped
    void finished();     // the stream is gone (either side)

protected:
    // Default hooks emit the signals above; services override them.
    virtual void onStart() {}
    virtual void onData(const QByteArray &data) { emit dataReceived(data); }
    virtual void onPeerClosed() { emit closedByPeer(); }

private:
    enum class State { Idle, Opening, Open, Closed };
    void pump();
    void finish();

    AdbConnection *m_conn = nullptr;
    quint32 m_localId = 0;
    quint32 m_remoteId = 0;
    State m_state = State::Idle;
    QByteArray m_out;
    int m_outPos = 0;
    qint64 m_inFlight = 0;
    qint64 m_appended = 0; // bytes ever queued
    qint64 m_wrote = 0;    // bytes ever put into WRTEs
    std::deque<std::pair<qint64, std::function<void(qint64)>>> m_marks;
    bool m_closeRequested = false;

    friend class AdbConnection;
};

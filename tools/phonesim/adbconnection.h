#pragma once
// One TCP connection from the adb server to a phone: the CNXN/AUTH handshake,
// the stream table and the reverse rules registered through this connection.
// Reverse rules die with the connection (Debian's adb server aborts when a
// device dials a target that the current server never registered).

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <deque>
#include <functional>

class AdbStream;
class Phone;

class AdbConnection : public QObject
{
    Q_OBJECT
public:
    AdbConnection(Phone *phone, QTcpSocket *socket, quint16 localPort, QObject *parent = nullptr);
    ~AdbConnection() override;

    Phone *phone() const { return m_phone; }
    quint32 maxData() const { return m_maxData; }
    bool isOnline() const { return m_state == State::Online; }
    quint16 localPort() const { return m_localPort; }
    int id() const { return m_id; }

    void sendPacket(quint32 command, quint32 arg0, quint32 arg1, const QByteArray &data = QByteArray());
    // Calls `done` once the socket has written everything sent so far (Qt
    // buffers writes until its event loop flushes them: this is when they left).
    void whenWritten(std::function<void()> done);
    // Device-initiated stream to a host-side target ("tcp:27183"). Refuses (returns
    // null) unless the target is registered through this connection.
    AdbStream *openReverse(const QString &hostTarget);
    // Closes the TCP connection (a reboot, a pulled cable).
    void drop();
    // A connection waiting in the unauthorized state is accepted now.
    void authorize();

    // Reverse rules: device-side listener -> host-side target.
    const QMap<QString, QString> &reverseRules() const { return m_reverse; }
    QString reverseTarget(const QString &deviceSide) const { return m_reverse.value(deviceSide); }
    // Handles a "reverse:..." service request; returns the reply bytes.
    QByteArray handleReverseRequest(const QString &request, bool *ok);

    void forgetStream(AdbStream *s);

signals:
    void closed(AdbConnection *conn);
    void reverseRemoved(const QString &deviceSide);

private:
    enum class State { WaitCnxn, Auth, Online, Closed };
    void onReadyRead();
    void handlePacket(quint32 cmd, quint32 arg0, quint32 arg1, const QByteArray &data);
    void handleCnxn(quint32 maxData, const QByteArray &data);
    void sendCnxn();
    void sendToken();
    void onDisconnected();

    Phone *m_phone;
    QTcpSocket *m_socket;
    quint16 m_localPort;
    int m_id;
    State m_state = State::WaitCnxn;
    QString m_authMode; // "", "unauthorized", "authorizing", "offline"
    quint32 m_maxData = adbMaxDefault();
    quint32 m_nextId = 1;
    QByteArray m_in;
    qint64 m_sentBytes = 0;
    qint64 m_writtenBytes = 0;
    bool m_trackingWrites = false;
    std::deque<std::pair<qint64, std::function<void()>>> m_writeWaiters;
    QHash<quint32, AdbStream *> m_streams;
    QMap<QString, QString> m_reverse;

    static quint32 adbMaxDefault() { return 4096; }
};

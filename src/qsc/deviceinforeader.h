// DeviceInfoReader: waits for the phone's 80-byte device block on a video
// socket without blocking the thread it lives on, and reports it once. The
// socket's bytes after the block are left for the demuxer.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace qsc {

class DeviceInfoReader : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 3000;

    // Not a child of the socket: the socket moves to the demuxer's thread later.
    DeviceInfoReader(QTcpSocket *socket, QObject *parent, int timeoutMs = kTimeoutMs);

    // Looks at what the socket already holds, then waits for the rest.
    // finished() may be emitted before this returns.
    void start();

signals:
    // Emitted once. On failure the name is empty and the size (-1, -1).
    void finished(bool ok, const QString &deviceName, const QSize &size);

private:
    void check();
    void finish(bool ok, const QString &deviceName = QString(), const QSize &size = QSize(-1, -1));

    QPointer<QTcpSocket> m_socket;
    QTimer m_timeout;
    QElapsedTimer m_elapsed;
    bool m_done = false;
};

} // namespace qsc

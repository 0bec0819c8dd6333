// ForwardConnector: one forward-mode connection attempt to the phone's server
// through adb's local port: video, audio (when asked) and control connect in
// turn, then the dummy byte and the device block arrive on the video socket.
// Every wait is a timer or a socket signal; the thread it runs on never stops.
#pragma once

#include "audiosocket.h"
#include "videosocket.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace qsc {

class DeviceInfoReader;

class ForwardConnector : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Connected,
        TryAgain, // the connections opened but the phone's server did not answer (yet)
        GiveUp,   // a connection could not be opened at all
    };
    Q_ENUM(Outcome)

    static constexpr int kSocketWaitMs = 1000;

    ForwardConnector(quint16 port, bool audio, QObject *parent = nullptr);

    // The machine whose adb server holds the forward port; empty: this one.
    void setHost(const QString &host) { m_host = host; }

    // finished() follows from the event loop, exactly once.
    void start();

    // After Connected: the sockets, given away (no parent).
    VideoSocket *takeVideoSocket();
    AudioSocket *takeAudioSocket();
    QTcpSocket *takeControlSocket();
    QString deviceName() const { return m_deviceName; }
    QSize deviceSize() const { return m_deviceSize; }

signals:
    void finished(qsc::ForwardConnector::Outcome outcome);

private:
    enum class Stage { Idle, Video, Audio, Control, DummyByte, DeviceInfo, Done };

    void connectNext(QTcpSocket *socket, Stage stage);
    void onConnected();
    void onSocketFailed();
    void onTimeout();
    void awaitDummyByte();
    void readDummyByte();
    void onDeviceInfo(bool ok, const QString &deviceName, const QSize &size);
    void finish(Outcome outcome);
    void tryAgain();

    quint16 m_port;
    bool m_audio;
    QString m_host;
    Stage m_stage = Stage::Idle;
    QTimer m_timer;
    QPointer<VideoSocket> m_video;
    QPointer<AudioSocket> m_audioSocket;
    QPointer<QTcpSocket> m_control;
    QString m_deviceName;
    QSize m_deviceSize = QSize(-1, -1);
};

} // namespace qsc

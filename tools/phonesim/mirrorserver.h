#pragma once
// The stand-in for the mirroring server that `app_process ... Server <version>
// key=value...` starts: it checks the version and options, opens the tunnel as
// told (reverse: dials the host-side target registered for "scrcpy_<scid>";
// forward: listens on that abstract name), sends the 80-byte device block, a live
// H.264 stream (or replayed packets), raw PCM audio when asked, decodes control
// messages and answers with device messages.

#include "encoder.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>

class AdbConnection;
class AdbStream;
class Phone;
namespace control {
struct Message;
}

class MirrorServer : public QObject
{
    Q_OBJECT
public:
    MirrorServer(Phone *phone, AdbConnection *conn, const QMap<QString, QString> &env, const QStringList &argv,
                 QObject *parent = nullptr);
    ~MirrorServer() override;

    void start();
    // Ends the server (the shell command then exits with `code`).
    void stop(const QString &reason, int code = 0);
    // A host OPEN of "localabstract:<our name>" (forward tunnel).
    void acceptForward(AdbStream *stream);
    // A fault was switched on at run time.
    void faultSwitched(const QString &name);

signals:
    void output(const QByteArray &bytes, bool isStderr);
    void exited(int code);

private:
    enum class Sock { Video, Audio, Control };
    bool parseArguments(QString *error);
    void fail(const QString &message);
    QList<Sock> expectedSockets() const;
    void dialNext();
    void socketReady(Sock which, AdbStream *s);
    void allConnected();
    void sendDeviceBlock();
    void startStreaming();
    void sendVideoFrame();
    void sendPacket(const QByteArray &payload, bool config, bool key, quint64 ptsUs, bool trackSent = false);
    void sendSessionPacket(const QSize &size);
    void sendAudio();
    void onControlData(const QByteArray &data);
    void handleControl(const control::Message &m);
    void sendDeviceMessage(const QByteArray &msg);
    void sendAppList(quint32 requestId);
    void sendAppIcon(quint32 requestId, const QString &pkg);
    void onClipboardChanged(const QString &text);
    void onDisplaySizeChanged();
    QSize computeVideoSize() const;
    bool openEncoder();
    void cutVideo();
    void log(const QString &kind, const QJsonObject &fields = QJsonObject()) const;

    QPointer<Phone> m_phone;
    QPointer<AdbConnection> m_conn;
    QMap<QString, QString> m_env;
    QStringList m_argv;
    QMap<QString, QString> m_opts;
    QString m_socketName;
    bool m_forward = false;
    bool m_audio = false;
    bool m_control = true;
    bool m_video = true;
    int m_maxSize = 0;
    int m_maxFps = 0;
    int m_bitRate = 8000000;
    bool m_rotated = false; // capture orientation 90 or 270
    bool m_started = false;
    bool m_stopped = false;
    bool m_streaming = false;

    QList<Sock> m_pending; // sockets still to open, in order
    QPointer<AdbStream> m_videoS, m_audioS, m_controlS;
    QByteArray m_controlBuf;

    QSize m_videoSize;
    int m_fps = 30;
    H264Encoder m_encoder;
    const ReplayStore::Loop *m_loop = nullptr;
    int m_loopIndex = 0;
    qint64 m_frame = 0;
    qint64 m_packets = 0;
    qint64 m_bytes = 0;
    qint64 m_skipped = 0;
    bool m_sentConfig = false;
    QTimer m_videoTimer;
    QTimer m_audioTimer;
    qint64 m_audioSamples = 0;
    int m_cutAfter = -1; // media packets before a video cut; -1 none
};

// Plays a stand-alone session's raw PCM (48 kHz, stereo, 16-bit) on the
// default output with a bounded backlog: at most one second waits, older
// sound is dropped first, and the output is fed every 20 ms.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QPointer>

class QAudioOutput;
class QIODevice;
class QTimer;

class AudioPlayer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBacklogLimit = 192000; // one second of 48 kHz stereo 16-bit
    static constexpr int kFlushIntervalMs = 20;

    explicit AudioPlayer(QObject *parent = nullptr);
    ~AudioPlayer() override;

    void start();
    void stop();
    // Any thread.
    void pushPcm(const QByteArray &bytes);
    bool isRunning() const { return m_running; }
    int backlogSize();

    // Tests drive the backlog logic with a device of their own instead of a sound card.
    void startWithDevice(QIODevice *device);

public slots:
    void flushBuffered();

private:
    void startTimer();

    bool m_running = false;
    QAudioOutput *m_output = nullptr;
    QPointer<QIODevice> m_device;
    QTimer *m_flushTimer = nullptr;
    QByteArray m_backlog;
    QMutex m_backlogMutex;
    bool m_firstWriteLogged = false;
    bool m_stallLogged = false;
};

/*
 * Buffers raw PCM that may arrive on any thread and plays it through a timer that drains the
 * buffer every kFlushIntervalMs. start opens the default output with the fixed format, and
 * startWithDevice takes a device from outside instead; both set m_running and create the flush
 * timer, and pushPcm discards everything until one of them has run. m_backlogMutex guards only
 * m_backlog, so device writes happen without the lock. stop clears the backlog, deletes the timer
 * and the output, and resets the log-once flags so the next run logs again.
 */
#include "render/audioplayer.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QDebug>
#include <QMutexLocker>
#include <QTimer>

namespace {
// kBacklogLimit is sized for this format: 48000 frames × 2 channels × 2 bytes = 192000 bytes a
// second.
QAudioFormat pcmFormat()
{
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(2);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}
} // namespace

AudioPlayer::AudioPlayer(QObject *parent)
    : QObject(parent)
{
}

AudioPlayer::~AudioPlayer()
{
    if (m_running)
        stop();
}

void AudioPlayer::start()
{
    // Without this guard a second start would create another output and another timer.
    if (m_running)
        return;
    const QAudioFormat format = pcmFormat();
    const QAudioDeviceInfo info = QAudioDeviceInfo::defaultOutputDevice();
    qInfo() << "[audio] output device:" << info.deviceName() << "supported=" << info.isFormatSupported(format);
    m_output = new QAudioOutput(info, format, this);
    m_device = m_output->start();
    // With no device the output is deleted and m_running stays false, so pushPcm goes on
    // discarding data.
    if (!m_device) {
        qWarning("[audio] QAudioOutput start failed");
        delete m_output;
        m_output = nullptr;
        return;
    }
    m_running = true;
    qInfo() << "[audio] player started, buffer" << m_output->bufferSize();
    startTimer();
}

void AudioPlayer::startWithDevice(QIODevice *device)
{
    // No output object is made here, so stop only forgets this device; it does not delete it.
    if (m_running || !device)
        return;
    m_device = device;
    m_running = true;
    startTimer();
}

void AudioPlayer::startTimer()
{
    m_flushTimer = new QTimer(this);
    m_flushTimer->setInterval(kFlushIntervalMs);
    connect(m_flushTimer, &QTimer::timeout, this, &AudioPlayer::flushBuffered);
    m_flushTimer->start();
}

void AudioPlayer::pushPcm(const QByteArray &bytes)
{
    if (!m_running || bytes.isEmpty())
        return;
    QMutexLocker lock(&m_backlogMutex);
    m_backlog.append(bytes);
    // Trimming from the front keeps the newest second. For example, with 190000 bytes waiting and
    // 4000 pushed, the first 2000 bytes are removed.
    if (m_backlog.size() > kBacklogLimit)
        m_backlog.remove(0, m_backlog.size() - kBacklogLimit);
}

int AudioPlayer::backlogSize()
{
    QMutexLocker lock(&m_backlogMutex);
    return m_backlog.size();
}

void AudioPlayer::flushBuffered()
{
    QByteArray data;
    {
        QMutexLocker lock(&m_backlogMutex);
        // Swapping the backlog out under the lock lets pushPcm keep appending while the unlocked
        // write below runs.
        data.swap(m_backlog);
    }
    if (data.isEmpty() || !m_device)
        return;
    if (!m_firstWriteLogged) {
        m_firstWriteLogged = true;
        qInfo() << "[audio] first write" << data.size() << "bytes, state=" << (m_output ? int(m_output->state()) : -1)
                << "error=" << (m_output ? int(m_output->error()) : -1);
    }
    qint64 position = 0;
    while (position < data.size()) {
        const qint64 written = m_device->write(data.constData() + position, data.size() - position);
        // A write of zero or less means the device takes no more for now. The stall is logged once
        // per run.
        if (written <= 0) {
            if (!m_stallLogged) {
                m_stallLogged = true;
                qWarning() << "[audio] write stalled at" << position << "/" << data.size()
                           << "state=" << (m_output ? int(m_output->state()) : -1)
                           << "error=" << (m_output ? int(m_output->error()) : -1)
                           << "bytesFree=" << (m_output ? m_output->bytesFree() : -1);
            }
            // The unwritten rest goes first next time, ahead of newer packets.
            QMutexLocker lock(&m_backlogMutex);
            // After the prepend the trim still cuts from the front, so when the total goes past
            // the limit the oldest unwritten bytes are dropped first.
            m_backlog.prepend(data.mid(int(position)));
            if (m_backlog.size() > kBacklogLimit)
                m_backlog.remove(0, m_backlog.size() - kBacklogLimit);
            return;
        }
        position += written;
    }
}

void AudioPlayer::stop()
{
    {
        // Cleared first, so sound pushed before a stop is never played after a later start.
        QMutexLocker lock(&m_backlogMutex);
        m_backlog.clear();
    }
    if (m_flushTimer) {
        m_flushTimer->stop();
        delete m_flushTimer;
        m_flushTimer = nullptr;
    }
    if (m_output) {
        m_output->stop();
        delete m_output;
        m_output = nullptr;
    }
    m_device.clear();
    m_running = false;
    m_firstWriteLogged = false;
    m_stallLogged = false;
    qInfo("[audio] player stopped");
}

// FpsCounter: counts the frames a session took (rendered) and the ones that
// were replaced before anyone took them (skipped), per second. The counts are
// bumped on the demuxer and session threads; the timer runs on the owner's.
#pragma once

#include <QObject>

#include <atomic>

namespace qsc {

class FpsCounter : public QObject
{
    Q_OBJECT
public:
    explicit FpsCounter(QObject *parent = nullptr);
    ~FpsCounter() override;

    void start();
    void stop();
    bool isStarted() const;
    void addRenderedFrame();
    void addSkippedFrame();

    // Counts of the last full second, and totals since start() (for tests and benchmarks).
    quint32 lastRendered() const { return m_lastRendered; }
    quint32 lastSkipped() const { return m_lastSkipped; }
    quint64 totalRendered() const { return m_totalRendered; }
    quint64 totalSkipped() const { return m_totalSkipped; }

signals:
    void updateFPS(unsigned int fps);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void resetCounter();

    int m_counterTimer = 0;
    std::atomic<bool> m_started{false};
    std::atomic<quint32> m_rendered{0};
    std::atomic<quint32> m_skipped{0};
    std::atomic<quint32> m_lastRendered{0};
    std::atomic<quint32> m_lastSkipped{0};
    std::atomic<quint64> m_totalRendered{0};
    std::atomic<quint64> m_totalSkipped{0};
};

} // namespace qsc

/*
 * Counts frames per second. addRenderedFrame and addSkippedFrame bump atomic per-second counters
 * and totals from any thread. A whole-second timer on the owner's thread moves the per-second
 * counts into the last-second values and emits updateFPS with the rendered count. start clears
 * everything and restarts the timer; stop kills the timer and clears all but the totals.
 */
#include "fpscounter.h"

#include <QTimerEvent>

namespace qsc {

FpsCounter::FpsCounter(QObject *parent)
    : QObject(parent)
{
}

FpsCounter::~FpsCounter()
{
    stop();
}

void FpsCounter::start()
{
    resetCounter();
    m_totalRendered = 0;
    m_totalSkipped = 0;
    // A restart kills the old timer, so only one ever fires.
    if (m_counterTimer)
        killTimer(m_counterTimer);
    // Whole seconds: every session's counter then fires in the same wake-up.
    m_counterTimer = startTimer(1000, Qt::VeryCoarseTimer);
    m_started = true;
}

void FpsCounter::stop()
{
    m_started = false;
    if (m_counterTimer) {
        killTimer(m_counterTimer);
        m_counterTimer = 0;
    }
    resetCounter();
}

bool FpsCounter::isStarted() const
{
    return m_started;
}

void FpsCounter::addRenderedFrame()
{
    ++m_rendered;
    ++m_totalRendered;
}

void FpsCounter::addSkippedFrame()
{
    ++m_skipped;
    ++m_totalSkipped;
}

void FpsCounter::timerEvent(QTimerEvent *event)
{
    // Other timers started on this object are not the counter's.
    if (event->timerId() != m_counterTimer)
        return;
    // exchange reads and zeroes in one step, so a frame counted meanwhile falls into the next
    // second instead of being lost.
    m_lastRendered = m_rendered.exchange(0);
    m_lastSkipped = m_skipped.exchange(0);
    emit updateFPS(m_lastRendered);
}

void FpsCounter::resetCounter()
{
    m_rendered = 0;
    m_skipped = 0;
    m_lastRendered = 0;
    m_lastSkipped = 0;
}

} // namespace qsc

/*
 * Tracks, per phone serial, the facts that decide its wanted stream quality, the quality it runs
 * and when the wanted one last changed. Callers feed facts through update, report connected
 * streams through noteRunning, and poll due with their own clock; a phone is due once its wanted
 * quality differs from its running one and has held for kDwellMs.
 */
#include "mirror/thumbnailpolicy.h"

#include <algorithm>

ThumbnailPolicy::Quality ThumbnailPolicy::wantedFor(const Facts &facts) const
{
    // Any reason to keep the phone prominent wins, so only an out-of-view phone that is neither
    // host nor in a window gets a thumbnail.
    if (!m_enabled || facts.inView || facts.host || facts.windowOpen)
        return GridQuality;
    return Thumbnail;
}

void ThumbnailPolicy::setEnabled(bool on, qint64 now)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    // Only phones whose wanted quality actually flips are restamped; the rest keep their running
    // dwell.
    for (Phone &p : m_phones) {
        const Quality q = wantedFor(p.facts);
        if (q != p.wanted) {
            p.wanted = q;
            // Switched off, every thumbnail goes back now; switched on, the
            // phones out of view wait their dwell like any other change.
            p.wantedSince = on ? now : now - kDwellMs;
        }
    }
}

void ThumbnailPolicy::update(const QString &serial, const Facts &facts, qint64 now)
{
    Phone &p = m_phones[serial];
    p.facts = facts;
    const Quality q = wantedFor(facts);
    // Facts that leave the wanted quality unchanged keep the old stamp, so the dwell is not
    // restarted by them.
    if (!p.known || q != p.wanted) {
        p.wanted = q;
        p.wantedSince = now;
        p.known = true;
    }
}

void ThumbnailPolicy::forget(const QString &serial)
{
    m_phones.remove(serial);
}

ThumbnailPolicy::Quality ThumbnailPolicy::wanted(const QString &serial) const
{
    const auto it = m_phones.constFind(serial);
    return it == m_phones.cend() ? GridQuality : it->wanted;
}

ThumbnailPolicy::Quality ThumbnailPolicy::running(const QString &serial) const
{
    const auto it = m_phones.constFind(serial);
    return it == m_phones.cend() ? GridQuality : it->running;
}

void ThumbnailPolicy::noteRunning(const QString &serial, Quality quality)
{
    Phone &p = m_phones[serial];
    // A phone noted before any update gets default facts, so wanted is grid quality and
    // wantedSince stays 0: running a thumbnail it is due at once.
    if (!p.known) {
        p.known = true;
        p.wanted = wantedFor(p.facts);
    }
    p.running = quality;
}

bool ThumbnailPolicy::isDue(const QString &serial, qint64 now) const
{
    const auto it = m_phones.constFind(serial);
    if (it == m_phones.cend() || it->wanted == it->running)
        return false;
    return now - it->wantedSince >= kDwellMs;
}

QStringList ThumbnailPolicy::due(qint64 now) const
{
    QStringList serials;
    for (auto it = m_phones.cbegin(); it != m_phones.cend(); ++it) {
        if (isDue(it.key(), now))
            serials << it.key();
    }
    // QHash order is arbitrary, so sorting gives callers a stable order.
    std::sort(serials.begin(), serials.end());
    return serials;
}

/*
 * Groups phones leaving adb into bursts per hub. `left` extends a hub's burst or starts a new one,
 * `returned` removes a phone that came back, and `finished` hands over bursts that have been quiet
 * for kBurstGapMs and hold at least kMinPhones phones, together with bursts already closed by a
 * later leave.
 */
#include "fleet/hubwatch.h"

#include "fleet/vitalsparser.h"

#include <algorithm>

namespace fleet {

void HubWatch::left(const QString &serial, const QString &usbPath, qint64 nowMs)
{
    const QString hub = hubOf(usbPath);
    if (hub.isEmpty())
        return;
    Drop &d = m_bursts[hub];
    // Example: two leaves at 0 and 1000 ms, then one at 7000 ms. The 6000 ms gap closes the
    // two-phone burst, which is too small to keep, so the 7000 ms leave starts a fresh burst.
    if (!d.serials.isEmpty() && nowMs - d.lastMs >= kBurstGapMs) {
        // The hub's earlier burst ended before this leave; nobody asked yet.
        if (d.serials.size() >= kMinPhones)
            m_done << d;
        d = Drop();
    }
    if (d.serials.isEmpty()) {
        d.hub = hub;
        d.firstMs = nowMs;
    }
    if (!d.serials.contains(serial))
        d.serials << serial;
    d.lastMs = nowMs;
}

void HubWatch::returned(const QString &serial)
{
    for (auto it = m_bursts.begin(); it != m_bursts.end();) {
        it->serials.removeAll(serial);
        // A burst left with no phones is erased, so `finished` can never report it.
        it = it->serials.isEmpty() ? m_bursts.erase(it) : std::next(it);
    }
}

QVector<HubWatch::Drop> HubWatch::finished(qint64 nowMs)
{
    QVector<Drop> out = m_done;
    m_done.clear();
    for (auto it = m_bursts.begin(); it != m_bursts.end();) {
        if (nowMs - it->lastMs < kBurstGapMs) {
            ++it;
            continue;
        }
        if (it->serials.size() >= kMinPhones)
            out << *it;
        it = m_bursts.erase(it);
    }
    // Closed and timed-out bursts come out in one order: by first leave, then by hub name.
    std::sort(out.begin(), out.end(), [](const Drop &a, const Drop &b) {
        return a.firstMs != b.firstMs ? a.firstMs < b.firstMs : a.hub < b.hub;
    });
    return out;
}

} // namespace fleet

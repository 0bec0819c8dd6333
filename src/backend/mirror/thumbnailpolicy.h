// Which grid phones stream a thumbnail instead of the grid quality: those
// whose tile is out of the viewport, that are neither the host nor shown in
// a device window, while "Lower the quality of phones out of view" is on.
// A phone's wanted quality must hold for kDwellMs before its stream changes,
// so scrolling through the grid does not restart every phone it passes.
// Pure bookkeeping: the caller supplies the time and does the restarts.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class ThumbnailPolicy
{
public:
    enum Quality { GridQuality, Thumbnail };
    static constexpr qint64 kDwellMs = 3000;

    struct Facts
    {
        bool inView = true;
        bool host = false;
        bool windowOpen = false;
    };

    bool enabled() const { return m_enabled; }
    // Switched off: thumbnail phones are due back at once, without a dwell.
    void setEnabled(bool on, qint64 now);

    // The phone's latest facts; the dwell restarts when they change its wanted quality.
    void update(const QString &serial, const Facts &facts, qint64 now);
    void forget(const QString &serial);

    Quality wanted(const QString &serial) const;
    // What its session streams now (grid quality for a phone never noted).
    Quality running(const QString &serial) const;
    // Its session now streams `quality` (a start or restart connected).
    void noteRunning(const QString &serial, Quality quality);

    // Phones whose wanted quality has held long enough and differs from what
    // they stream, in serial order.
    QStringList due(qint64 now) const;
    bool isDue(const QString &serial, qint64 now) const;

private:
    struct Phone
    {
        Facts facts;
        Quality wanted = GridQuality;
        Quality running = GridQuality;
        qint64 wantedSince = 0;
        bool known = false;
    };
    Quality wantedFor(const Facts &facts) const;

    bool m_enabled = false;
    QHash<QString, Phone> m_phones;
};

// Notices a USB hub dropping: when three or more phones of one hub (the port
// path without its last element) leave adb within a few seconds of each
// other, the burst is named once, with every phone in it, when it is over.
// Pure logic: time comes from the caller.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace fleet {

class HubWatch
{
public:
    // Leaves further apart than this are separate bursts.
    static constexpr qint64 kBurstGapMs = 5000;
    static constexpr int kMinPhones = 3;

    struct Drop
    {
        QString hub;
        QStringList serials; // in the order they left
        qint64 firstMs = 0;
        qint64 lastMs = 0;
    };

    // A phone on `usbPath` left adb at `nowMs`; network phones (no path) are ignored.
    void left(const QString &serial, const QString &usbPath, qint64 nowMs);
    // A phone came back before its burst was over: it did not leave with the hub.
    void returned(const QString &serial);
    // Bursts over by `nowMs` (no leave of their hub for kBurstGapMs) with at least kMinPhones phones.
    QVector<Drop> finished(qint64 nowMs);

private:
    QHash<QString, Drop> m_bursts; // by hub
    QVector<Drop> m_done;          // ended by a later leave, not yet asked for
};

} // namespace fleet

// Follows the phones of one "Start mirror" request until each is mirroring or
// has failed, then reports how many of them did. A phone that leaves the list
// or does not answer in time counts as failed.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>

class QmlDevice;

class MirrorStartWatch : public QObject
{
    Q_OBJECT

public:
    // Long enough for a full start queue of phones to dial back one after another.
    static constexpr int kDefaultTimeoutMs = 60000;
    static constexpr int kRecheckMs = 250;

    // Says whether a phone's start still waits for its turn or is in flight:
    // a listing shows such a phone as connected, so its state alone does not tell.
    using Pending = std::function<bool(const QString &serial)>;

    // Call after the starts were asked for: a phone that is neither starting
    // nor mirroring by then, nor pending, was refused.
    MirrorStartWatch(const QList<QmlDevice *> &devices, int timeoutMs = kDefaultTimeoutMs, QObject *parent = nullptr,
                     Pending pending = {});

    int waiting() const { return m_waiting.size(); }

signals:
    // Emitted once; the watch deletes itself afterwards.
    void finished(int succeeded, int failed);

private:
    void check(QmlDevice *device);
    void settle(QmlDevice *device, bool success);
    void finishIfDone();

    QSet<QmlDevice *> m_waiting;
    int m_succeeded = 0;
    int m_failed = 0;
    bool m_ready = false;
    bool m_done = false;
    QTimer m_timeout;
    Pending m_pending;
    // A start that fails while the phone already shows connected changes no
    // state: pending phones are looked at again now and then.
    QTimer m_recheck;
};

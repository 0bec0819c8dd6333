// Measures the stream health of each mirroring grid session: every interval
// it takes another look at the session's stream totals and its renderer's
// shown count, turns the two last looks into a StreamHealth for the tile's
// overlay, and counts the grid-quality phones that fall behind.
// User-interface thread.
#pragma once

#include "mirror/streamhealth.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <functional>

class QmlVideoRenderer;

class HealthMeter : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 1000;

    // What it asks of the sessions' owner about a measured phone, at each look.
    struct Phones
    {
        // A phone whose grid session has ended is measured no more.
        std::function<bool(const QString &serial)> mirroring;
        std::function<QmlVideoRenderer *(const QString &serial)> renderer;
        std::function<int(const QString &serial)> restarts;
        std::function<bool(const QString &serial)> thumbnail;
    };

    explicit HealthMeter(Phones phones, QObject *parent = nullptr);

    // The phone's grid session connected: the first look, from which its health is measured.
    void start(const QString &serial);
    void forget(const QString &serial);
    // Takes a look at every measured phone now: the timer's work, every `ms` (0: only when called).
    void measure();
    void setIntervalMs(int ms);

    StreamHealth healthOf(const QString &serial) const { return m_health.value(serial); }
    int phonesBehind() const { return m_phonesBehind; }

signals:
    // A measurement is done.
    void measured();

private:
    struct Look
    {
        qsc::StreamTotals totals;
        quint64 shown = 0;
        qint64 at = 0;
    };

    Phones m_phones;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QMap<QString, Look> m_lastLook;
    QMap<QString, StreamHealth> m_health;
    int m_phonesBehind = 0;
};

// Decides the recovery steps for phones that stay stuck (offline,
// unauthorized, or failing to mirror): first a reconnect, then, only where
// allowed, a reboot of a phone whose shell answers but whose mirroring keeps
// failing, last quarantine (no more automatic steps: it needs a person). One
// step at a time per phone and a cap on steps across the farm per minute, so
// a whole hub dropping starts no storm. Pure logic: time comes from the caller.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>

namespace fleet {

class RecoveryLadder
{
public:
    enum class Condition { Healthy, Offline, Unauthorized, MirrorFailing, Gone };
    enum class Step { Reconnect, ReconnectOffline, Reboot, Quarantine };

    struct Settings
    {
        qint64 stuckAfterMs = 2 * 60 * 1000; // stuck this long before the first step
        qint64 stepWaitMs = 30 * 1000;       // after a step ends, before the next
        bool allowReboot = false;
        int stepsPerMinute = 10; // across the farm; quarantine is no adb step and is not counted
        static Settings fromSettings();
    };
    struct Action
    {
        QString serial;
        Step step = Step::Reconnect;
        bool network = false;
    };
    struct Tried
    {
        Step step = Step::Reconnect;
        qint64 atMs = 0;
        bool ok = false;
    };

    void setSettings(const Settings &s) { m_settings = s; }
    const Settings &settings() const { return m_settings; }

    // What the phone looks like now. Coming back healthy clears its ladder,
    // quarantine included; a phone gone from adb waits where it is (a reconnect
    // takes it away for a moment). `shellAnswers`: adb lists it as a device.
    void observe(const QString &serial, Condition condition, bool network, qint64 nowMs);
    // The steps to start now: phones with fewer steps behind them first, then
    // the longest stuck; each is running until stepFinished.
    QVector<Action> due(qint64 nowMs);
    void stepFinished(const QString &serial, bool ok, qint64 nowMs);
    // The user's start or a replug: the phone starts afresh.
    void clear(const QString &serial);
    void forget(const QString &serial) { m_phones.remove(serial); }
    QStringList tracked() const { return m_phones.keys(); }

    bool quarantined(const QString &serial) const { return m_phones.value(serial).quarantined; }
    bool running(const QString &serial) const { return m_phones.value(serial).running; }
    QVector<Tried> tried(const QString &serial) const { return m_phones.value(serial).tried; }
    int stepsTaken() const { return m_stepsTaken; }

    static QString stepName(Step step);

private:
    struct Phone
    {
        Condition condition = Condition::Healthy;
        bool network = false;
        qint64 stuckSinceMs = -1;
        qint64 lastStepEndMs = -1;
        int next = 0; // index into the phone's own ladder
        bool running = false;
        bool quarantined = false;
        bool gone = false;
        QVector<Tried> tried;
    };
    QVector<Step> ladderOf(const Phone &p) const;

    Settings m_settings;
    QHash<QString, Phone> m_phones;
    std::deque<qint64> m_recentStarts; // start times of adb steps within the last minute
    int m_stepsTaken = 0;
};

} // namespace fleet

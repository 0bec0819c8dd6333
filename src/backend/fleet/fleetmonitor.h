// Looks after the farm's phones: reads each connected phone's vitals on a
// slow cycle (a few phones at a time, as jobs of the operations core, so the
// user-interface thread never waits on a phone), keeps its last 24 h of
// battery level and temperature, and raises an alert once per crossing of a
// threshold. Phones that stay stuck climb the recovery ladder, its steps run
// as jobs too. User-interface thread only; time comes from an injectable clock.
#pragma once

#include "fleet/alerttracker.h"
#include "fleet/hubwatch.h"
#include "fleet/recoveryladder.h"
#include "fleet/vitals.h"
#include "fleet/vitalshistory.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class DeviceListModel;
class MirrorManager;
namespace operations {
class Operations;
}

namespace fleet {

class FleetMonitor : public QObject
{
    Q_OBJECT
    // Bumped whenever any phone's vitals or alerts change; bindings that ask
    // attentionOf / vitalsOf read it to be re-evaluated.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(int hotCount READ hotCount NOTIFY changed)
    Q_PROPERTY(int lowBatteryCount READ lowBatteryCount NOTIFY changed)
    Q_PROPERTY(int storageLowCount READ storageLowCount NOTIFY changed)
    Q_PROPERTY(int wearCount READ wearCount NOTIFY changed)
    Q_PROPERTY(int needsAttentionCount READ needsAttentionCount NOTIFY changed)
    // The latest hubs that dropped, newest first: [{hub, count, at, numbers}].
    Q_PROPERTY(QVariantList hubDrops READ hubDrops NOTIFY changed)

public:
    using Clock = std::function<qint64()>;
    // Phones read at once; the rest wait for the next turn.
    static constexpr int kMaxInFlight = 4;
    // How often due phones are looked for.
    static constexpr int kTickMs = 1000;
    // A newly connected phone waits this long before its first reading, so
    // a phone's own start-up (and a session start) goes first.
    static constexpr qint64 kFirstReadDelayMs = 3000;
    // A reading that has not come back in this time is given up.
    static constexpr int kReadTimeoutMs = 20000;

    FleetMonitor(DeviceListModel *devices, operations::Operations *operations, QObject *parent = nullptr);
    ~FleetMonitor() override;


    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The mirror manager whose failing phones count as stuck and whose user
    // starts clear a phone's ladder; may be null.
    void setMirrorManager(MirrorManager *mirror);
    // Fixed ladder settings (tests); without, the fleet* settings at each turn.
    void setLadderSettings(const RecoveryLadder::Settings &s)
    {
        m_ladderSettings = s;
        m_ladderSettingsFixed = true;
    }
    const RecoveryLadder &ladder() const { return m_ladder; }
    // 0: the "fleetVitalsIntervalS" setting.
    void setIntervalMs(qint64 ms) { m_intervalMs = ms; }
    void start();
    void stop();
    // Looks for due phones now (the timer's work).
    void tick();

    int revision() const { return m_revision; }
    int hotCount() const { return count(Hot); }
    int lowBatteryCount() const { return count(LowBattery); }
    int storageLowCount() const { return count(StorageLow); }
    int wearCount() const { return count(BatteryWear); }
    int needsAttentionCount() const;

    // Quarantined: automatic steps stopped, a person is needed.
    Q_INVOKABLE bool needsAttention(const QString &serial) const { return m_ladder.quarantined(serial); }
    // What the ladder tried and when ("reconnect 16:02:11 failed, quarantine 16:04:41"); empty when nothing.
    Q_INVOKABLE QString recoveryText(const QString &serial) const;
    Q_INVOKABLE int recoverySteps(const QString &serial) const;
    QVariantList hubDrops() const { return m_hubDrops; }
    // How many latest drops hubDrops keeps.
    static constexpr int kKeptHubDrops = 20;

    Vitals vitals(const QString &serial) const { return m_phones.value(serial).vitals; }
    const VitalsHistory *history(const QString &serial) const;
    Q_INVOKABLE int attentionOf(const QString &serial) const { return m_phones.value(serial).alerts.flags(); }
    // The figures as QML reads them (empty for a phone never read).
    Q_INVOKABLE QVariantMap vitalsOf(const QString &serial) const;
    // [{t, level, temp}] oldest first; temp is null where unknown.
    Q_INVOKABLE QVariantList historyOf(const QString &serial) const;
    // Serials with a reading, in no order.
    QStringList known() const { return m_phones.keys(); }

    // Feeds one reading as if a phone had answered (the job's path uses it too).
    void takeReading(const QString &serial, const Vitals &v);

    static QString attentionWord(int kind);

signals:
    void changed();
    // One alert starts or ends; `figure` is the value that crossed ("52.0 °C", "12 %", "310 MB").
    void alert(const QString &serial, int number, int kind, bool raised, const QString &figure);
    // A recovery step started (its adb command lines) or the phone was quarantined (no lines).
    void recoveryStep(const QString &serial, int number, const QString &step, const QStringList &commands);
    // Three or more phones of one hub left adb within a few seconds (told once, when the burst is over).
    void hubDropped(const QString &hub, const QStringList &serials, qint64 atMs);

private:
    // Reads the phones that are due while places are free.
    void readDue(qint64 t);
    struct Phone
    {
        Vitals vitals;
        AlertTracker alerts;
        VitalsHistory history;
        bool inFlight = false;
        qint64 seenConnectedMs = -1;
        qint64 lastAttemptMs = -1;
        bool heldHot = false; // mirroring stopped until it cools
    };

    qint64 now() const { return m_clock(); }
    qint64 intervalMs() const;
    int count(int kind) const;
    void read(const QString &serial);
    void onAlert(const QString &serial, const AlertEvent &e, const Vitals &v);
    void climbLadder(qint64 t);
    void watchHubs(qint64 t);
    void runRecovery(const RecoveryLadder::Action &action);
    int numberOf(const QString &serial) const;

    QPointer<DeviceListModel> m_devices;
    QPointer<operations::Operations> m_operations;
    QPointer<MirrorManager> m_mirror;
    QMetaObject::Connection m_userStartWatch;
    RecoveryLadder m_ladder;
    HubWatch m_hubs;
    QHash<QString, QString> m_present; // serial → USB path, for phones adb listed at the last turn
    QVariantList m_hubDrops;
    RecoveryLadder::Settings m_ladderSettings;
    bool m_ladderSettingsFixed = false;
    Clock m_clock;
    qint64 m_intervalMs = 0;
    QTimer m_timer;
    QHash<QString, Phone> m_phones;
    int m_inFlight = 0;
    int m_revision = 0;
};

} // namespace fleet

// Starts, stops and restarts the mirroring sessions of many phones: a grid
// session per phone (keyed by serial) and an optional stand-alone session
// (serial + "|single"), each tied to the phone's renderers, with what it knows
// of each phone in one record. Group input, tunnel ports and health
// measurement are parts of their own that it composes. User-interface thread.
#pragma once

#include "mirror/groupinput.h"
#include "mirror/healthmeter.h"
#include "mirror/streamhealth.h"
#include "mirror/thumbnailpolicy.h"
#include "mirror/tunnelports.h"
#include "session/deviceparams.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace qsc {
class IDevice;
}
class DeviceListModel;
class QmlDevice;
class QmlVideoRenderer;

class MirrorManager : public QObject
{
    Q_OBJECT
    // "Lower the quality of phones out of view", stored with the other settings.
    Q_PROPERTY(bool lowerQualityOutOfView READ lowerQualityOutOfView WRITE setLowerQualityOutOfView NOTIFY
                   lowerQualityOutOfViewChanged)
    // The health figures drawn over each tile (a view choice, not stored).
    Q_PROPERTY(bool healthOverlay READ healthOverlay WRITE setHealthOverlay NOTIFY healthOverlayChanged)
    // Grid phones at the grid quality whose stream falls behind.
    Q_PROPERTY(int phonesBehind READ phonesBehind NOTIFY healthChanged)

public:
    static constexpr qint64 kStartDebounceMs = 2500;
    static constexpr qint64 kJustConnectedMs = 5000;
    static constexpr int kRestartDelayMs = 1200;
    // A session that ends this soon after connecting failed as surely as one
    // that never connected. After a second failure in a row, automatic starts
    // of that phone wait kBackoffFirstMs, doubling up to kBackoffMaxMs; a
    // start the user asks for, or the phone leaving and coming back, tries
    // again at once.
    static constexpr qint64 kQuickFailMs = 3000;
    static constexpr qint64 kBackoffFirstMs = 4000;
    static constexpr qint64 kBackoffMaxMs = 60000;
    // How long automatic starts wait after `failures` failed starts in a row.
    static qint64 backoffDelayMs(int failures);
    // Failed starts and quick ends of the phone in a row; the tile shows them
    // once they make automatic starts wait.
    int failuresInARow(const QString &serial) const { return known(serial).backoff.failures; }
    static constexpr int kSingleRestartDelayMs = 300;
    // Sessions starting at once; the rest wait their turn, shown as starting.
    // Dozens started together overran the phones' 5 s window to dial back.
    static constexpr int kMaxParallelStarts = 8;
    // The thumbnail stream: the lowest resolution, fluency and definition the
    // grid settings offer.
    static constexpr quint16 kThumbnailMaxSize = 320;
    static constexpr quint32 kThumbnailFps = 1;
    static constexpr quint32 kThumbnailBitRate = 800000;
    static constexpr int kThumbnailCheckMs = 500;

    explicit MirrorManager(DeviceListModel *deviceList, QObject *parent = nullptr);
    ~MirrorManager() override;

    static inline const QString kSingleSuffix = QStringLiteral("|single");
    static QString singleKey(const QString &serial) { return serial + kSingleSuffix; }
    // The phone of a stand-alone window's session key; empty for a grid key.
    static QString serialOfSingleKey(const QString &key)
    {
        return key.endsWith(kSingleSuffix) ? key.left(key.size() - kSingleSuffix.size()) : QString();
    }
    // Values at or below 0 mean no limit.
    static quint16 resolutionToMaxSize(int ratio) { return ratio <= 0 ? 0 : quint16(ratio); }

    void startMirror(const QString &serial, bool userRequested);
    void stopMirror(const QString &serial);
    void stopAll();
    void startSingleStream(const QString &serial);
    void stopSingleStream(const QString &serial);
    void restartMirrorsWithNewConfig();
    void restartMirrorsForDevices(const QStringList &serials);
    int startsInFlight() const;
    void setMaxParallelStarts(int count) { m_maxParallelStarts = qMax(1, count); }
    bool isMirroring(const QString &serial) const { return known(serial).mirroring; }
    bool isStartPending(const QString &serial) const { return startPending(serial); }
    bool isSingleStreaming(const QString &serial) const { return known(serial).singleStreaming; }
    QImage currentFrame(const QString &serial) const;

    // Parameter records as startMirror and startSingleStream build them
    // (without taking a port).
    qsc::DeviceParams gridParams(const QString &serial) const;
    qsc::DeviceParams singleParams(const QString &serial) const;
    qsc::DeviceParams thumbnailParams(const QString &serial) const;

    // Phones out of view as thumbnails. The grid reports which tiles meet its
    // viewport; a phone without a tile is out of view.
    bool lowerQualityOutOfView() const { return m_thumbs.enabled(); }
    void setLowerQualityOutOfView(bool on);
    Q_INVOKABLE void setTileInView(const QString &serial, bool inView);
    bool isThumbnail(const QString &serial) const;
    // A phone held in use by something else (a recording) keeps its grid
    // quality while out of view, as a phone with a device window does.
    void setInUse(const QString &serial, bool inUse);
    // Grid sessions of the phone that connected after its first.
    Q_INVOKABLE int restartsOf(const QString &serial) const { return qMax(0, known(serial).sessionCount - 1); }

    // Health of each mirroring grid session, measured every HealthMeter::kIntervalMs.
    StreamHealth healthOf(const QString &serial) const { return m_health.healthOf(serial); }
    int phonesBehind() const { return m_health.phonesBehind(); }
    bool healthOverlay() const { return m_healthOverlay; }
    void setHealthOverlay(bool on);
    // Takes a measurement now: the timer's work, every `ms` (0: only when called).
    void measureHealth() { m_health.measure(); }
    void setHealthIntervalMs(int ms) { m_health.setIntervalMs(ms); }

    // Group control.
    void setHost(const QString &serial);
    QString hostSerial() const { return m_hostSerial; }
    bool isHost(const QString &serial) const { return !serial.isEmpty() && serial == m_hostSerial; }
    void setHostObserverOn(const QString &serial, bool on);
    QStringList broadcastTargets() const;
    QSize frameSizeOf(const QString &serial) const;

signals:
    void lowerQualityOutOfViewChanged();
    void healthOverlayChanged();
    void healthChanged();
    // The user asked for the phone's mirroring (the recovery ladder starts it afresh).
    void userStartRequested(const QString &serial);

public slots:
    void onDeviceConnected(bool success, const QString &key, const QString &deviceName, const QSize &size);
    void onDeviceDisconnected(const QString &key);

private:
    struct Backoff
    {
        int failures = 0; // none: not backing off
        qint64 retryAt = 0;
        QMetaObject::Connection stateWatch;
        QMetaObject::Connection goneWatch;
    };
    // What the manager knows of one phone: its grid session and its
    // stand-alone session (key singleKey(serial)). Times are on m_clock; -1
    // is none.
    struct Phone
    {
        QPointer<QmlVideoRenderer> renderer;
        QPointer<QmlVideoRenderer> singleRenderer;
        // Its grid session connected, or was ended, since its row came: stopAll reaches it.
        bool sessionNoted = false;
        bool mirroring = false;
        bool singleStreaming = false;
        // Sessions asked for, not yet connected or failed.
        bool starting = false;
        bool singleStarting = false;
        bool stoppedByUser = false;
        bool inView = false;
        bool inUse = false;
        // Stopped for a restart at another quality, not connected yet.
        bool switching = false;
        qint64 startAttemptAt = -1;
        qint64 connectedAt = -1;
        qint64 singleStartAt = -1; // on the stand-alone starts' own clock
        int sessionCount = 0;      // grid sessions connected
        ThumbnailPolicy::Quality launchedQuality = ThumbnailPolicy::GridQuality;
        Backoff backoff;
    };
    // The phone's record, or an empty one for a phone the manager never met.
    const Phone &known(const QString &serial) const;
    // The phone's record, made when it has none.
    Phone &entry(const QString &serial) { return m_phones[serial]; }

    // Waiting its turn or in flight (`key` of a grid or stand-alone session).
    // The scan shows such a phone as connected again, so its state alone does not tell.
    bool startPending(const QString &key) const;
    void setStarting(const QString &key, bool on);
    // A start ended (connected, failed or stopped): its place goes to the next waiting.
    void startFinished(const QString &key);
    void launchSession(const QString &serial);
    void launchSingleSession(const QString &serial);
    // Ends a stand-alone session that waits or runs its start.
    void stopSingleStart(const QString &key);
    void restartSerials(const QStringList &serials);
    // The session of a phone that starts again at once: no failure, no back-off.
    void endSessionForRestart(const QString &serial);
    void endSessionsOf(const QString &serial);
    void noteFailedStart(QmlDevice *device, int kind);
    void clearBackoff(const QString &serial);
    void fillCommonParams(qsc::DeviceParams &params, const QString &serial) const;
    ThumbnailPolicy::Facts factsOf(const QString &serial) const;
    void checkThumbnails();
    void restartAtQuality(const QString &serial);
    void setSwitching(const QString &serial, bool on);

    DeviceListModel *m_deviceList;
    QMap<QString, Phone> m_phones;
    QStringList m_startQueue; // session keys waiting for a start in flight to finish
    int m_maxParallelStarts = kMaxParallelStarts;
    QElapsedTimer m_clock;
    QString m_hostSerial;
    TunnelPorts &m_ports;
    GroupInput m_input;
    ThumbnailPolicy m_thumbs;
    QTimer m_thumbTimer;
    HealthMeter m_health;
    bool m_healthOverlay = false;
};

// The delay for one host event in ms, from the "delayControl" settings (cached for 2 s).
int broadcastDelayMs();

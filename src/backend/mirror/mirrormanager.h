// Starts, stops and restarts the mirroring sessions of many phones: a grid
// session per phone (keyed by serial) and an optional stand-alone session
// (serial + "|single"), each tied to the phone's renderers. It also observes
// the host phone's sessions and repeats its input on the selected phones.
// User-interface thread.
#pragma once

#include "mirror/streamhealth.h"
#include "mirror/thumbnailpolicy.h"
#include "session/deviceobserver.h"
#include "session/deviceparams.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>

namespace qsc {
class IDevice;
}
class DeviceListModel;
class QEvent;
class QmlDevice;
class QmlVideoRenderer;

class MirrorManager : public QObject, public qsc::DeviceObserver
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
    // Grid and stand-alone sessions take their tunnel ports from ranges of
    // their own: in forward mode a shared port let one phone's `adb forward`
    // rebind another phone's.
    static constexpr quint16 kFirstGridPort = 27183;
    static constexpr quint16 kLastGridPort = 29082;
    static constexpr quint16 kFirstSinglePort = 29083;
    static constexpr quint16 kLastPort = 40000;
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
    int failuresInARow(const QString &serial) const { return m_backoff.value(serial).failures; }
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
    static constexpr int kHealthIntervalMs = 1000;

    explicit MirrorManager(DeviceListModel *deviceList, QObject *parent = nullptr);
    ~MirrorManager() override;

    static MirrorManager *instance();
    // The next port of [first, last] from `counter` on that `isFree` accepts,
    // advancing the counter past it (wrapping); 0 when none is free.
    static quint16 nextFreePort(quint16 &counter, quint16 first, quint16 last,
                                const std::function<bool(quint16)> &isFree);
    // Nothing on this machine listens on the loopback port.
    static bool isPortFree(quint16 port);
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
    int startsInFlight() const { return m_starting.size(); }
    void setMaxParallelStarts(int count) { m_maxParallelStarts = qMax(1, count); }
    bool isMirroring(const QString &serial) const { return m_mirroring.value(serial, false); }
    bool isStartPending(const QString &serial) const { return startPending(serial); }
    bool isSingleStreaming(const QString &serial) const { return m_singleStreaming.value(serial, false); }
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
    // Grid sessions of the phone that connected after its first.
    Q_INVOKABLE int restartsOf(const QString &serial) const { return qMax(0, m_sessionCounts.value(serial) - 1); }

    // Health of each mirroring grid session, measured every kHealthIntervalMs.
    StreamHealth healthOf(const QString &serial) const { return m_health.value(serial); }
    Q_INVOKABLE QVariantMap healthMapOf(const QString &serial) const { return healthOf(serial).toMap(); }
    int phonesBehind() const { return m_phonesBehind; }
    bool healthOverlay() const { return m_healthOverlay; }
    void setHealthOverlay(bool on);
    // Takes a measurement now: the timer's work, every `ms` (0: only when called).
    void measureHealth();
    void setHealthIntervalMs(int ms);

    // Group control.
    void setHost(const QString &serial);
    QString hostSerial() const { return m_hostSerial; }
    bool isHost(const QString &serial) const { return !serial.isEmpty() && serial == m_hostSerial; }
    void setHostObserverOn(const QString &serial, bool on);
    QStringList broadcastTargets() const;
    QSize frameSizeOf(const QString &serial) const;

    // Observer of the host's sessions: what the host did is repeated on the targets.
    void mouseEvent(const QMouseEvent *from, const QSize &frameSize, const QSize &showSize) override;
    void wheelEvent(const QWheelEvent *from, const QSize &frameSize, const QSize &showSize) override;
    void keyEvent(const QKeyEvent *from, const QSize &frameSize, const QSize &showSize) override;
    void postGoBack() override;
    void postGoHome() override;
    void postGoMenu() override;
    void postAppSwitch() override;
    void postPower() override;
    void postVolumeUp() override;
    void postVolumeDown() override;
    void postTextInput(const QString &text) override;

    // Ports handed out next, for tests and diagnostics.
    static quint16 nextGridPort();
    static quint16 nextSinglePort();
    // Where the counters go on (kept inside their ranges): a long run beside
    // other test runs on the machine starts far from the ports they take.
    static void setNextPorts(quint16 grid, quint16 single);

signals:
    void lowerQualityOutOfViewChanged();
    void healthOverlayChanged();
    void healthChanged();

public slots:
    void onDeviceConnected(bool success, const QString &key, const QString &deviceName, const QSize &size);
    void onDeviceDisconnected(const QString &key);

private:
    void restartSerials(const QStringList &serials);
    // The session of a phone that starts again at once: no failure, no back-off.
    void endSessionForRestart(const QString &serial);
    void launchSession(const QString &serial);
    void launchSingleSession(const QString &serial);
    // Waiting its turn or in flight. The scan shows such a phone as connected
    // again, so its state alone does not tell.
    bool startPending(const QString &serial) const
    {
        return m_starting.contains(serial) || m_startQueue.contains(serial);
    }
    // A start ended (connected, failed or stopped): its place goes to the next waiting.
    void startFinished(const QString &serial);
    void fillCommonParams(qsc::DeviceParams &params, const QString &serial) const;
    template <typename F> void forEachTarget(F &&f);
    template <typename Event, typename Deliver>
    void broadcastInput(const Event *from, const QSize &showSize, Deliver deliver);
    // Runs `action` on a copy of `event`, now or after `delay` ms, never
    // before an earlier host event's delivery.
    void dispatchBroadcastEvent(int delay, const QEvent *event, std::function<void(QEvent *)> action);

    DeviceListModel *m_deviceList;
    QMap<QString, QPointer<QmlVideoRenderer>> m_renderers;
    QMap<QString, QPointer<QmlVideoRenderer>> m_singleRenderers;
    QMap<QString, bool> m_mirroring;
    QMap<QString, bool> m_singleStreaming;
    QMap<QString, qint64> m_singleStartTimes;
    QMap<QString, qint64> m_startAttemptTimes;
    int m_maxParallelStarts = kMaxParallelStarts;
    QSet<QString> m_starting;      // sessions asked for, not yet connected or failed
    QStringList m_startQueue;      // waiting for one of those to finish
    QMap<QString, qint64> m_connectedTimes;
    QElapsedTimer m_clock;
    QSet<QString> m_stoppedByUser;
    struct Backoff
    {
        int failures = 0;
        qint64 retryAt = 0;
        QMetaObject::Connection stateWatch;
        QMetaObject::Connection goneWatch;
    };
    QMap<QString, Backoff> m_backoff;
    void noteFailedStart(QmlDevice *device, int kind);
    void endSessionsOf(const QString &serial);
    void clearBackoff(const QString &serial);
    QString m_hostSerial;
    ThumbnailPolicy m_thumbs;
    QTimer m_thumbTimer;
    QSet<QString> m_inView;
    QMap<QString, ThumbnailPolicy::Quality> m_launchedQuality;
    QSet<QString> m_switching; // stopped for a restart at another quality, not connected yet
    // Group input for a phone between the two sessions of such a restart, in
    // order: delivered when the new session is up, dropped if it never comes.
    QMap<QString, QList<std::function<void(qsc::IDevice *)>>> m_heldInput;
    static constexpr int kMaxHeldInput = 2000;
    // Runs `action` on the target's session, or holds it while the target switches quality.
    void deliverOrHold(const QString &target, std::function<void(qsc::IDevice *)> action);
    void releaseHeldInput(const QString &serial, qsc::IDevice *session);
    QMap<QString, int> m_sessionCounts;
    struct HealthBase
    {
        qsc::StreamTotals totals;
        quint64 shown = 0;
        qint64 at = 0;
    };
    QMap<QString, HealthBase> m_healthBase;
    QMap<QString, StreamHealth> m_health;
    QTimer m_healthTimer;
    int m_phonesBehind = 0;
    bool m_healthOverlay = false;
    void startHealth(const QString &serial);
    ThumbnailPolicy::Facts factsOf(const QString &serial) const;
    void checkThumbnails();
    void restartAtQuality(const QString &serial);
    void setSwitching(const QString &serial, bool on);
    // Manager-clock time at which the last delayed host event is delivered.
    qint64 m_lastDeliveryAt = 0;
};

// The delay for one host event in ms, from the "delayControl" settings (cached for 2 s).
int broadcastDelayMs();

// Group control's input path: registered as an observer of the host phone's
// sessions, it repeats what the host did on each target phone's session,
// after the random delay the settings ask for and never out of order. Input
// for a target between the two sessions of a quality restart is held until
// its new session is up. User-interface thread.
#pragma once

#include "session/deviceobserver.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <functional>

namespace qsc {
class IDevice;
}
class QEvent;

class GroupInput : public QObject, public qsc::DeviceObserver
{
    Q_OBJECT

public:
    static constexpr int kMaxHeld = 2000;

    // What it asks of the sessions' owner, at each host event.
    struct Phones
    {
        // The phones that get the host's input now.
        std::function<QStringList()> targets;
        // Between the two sessions of a quality restart: its input is held.
        std::function<bool(const QString &serial)> switching;
        // The target's picture size, which its touch points are mapped to.
        std::function<QSize(const QString &serial)> frameSize;
        // The delay of one delayed host event in ms.
        std::function<int()> delayMs;
    };

    explicit GroupInput(Phones phones, QObject *parent = nullptr);

    // The phone's restart is over: what was held goes to its new session, or
    // is dropped (with a warning) when `session` is null.
    void releaseHeld(const QString &serial, qsc::IDevice *session);
    void forget(const QString &serial) { m_held.remove(serial); }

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

private:
    using Action = std::function<void(qsc::IDevice *)>;
    template <typename F> void forEachTarget(F &&f);
    template <typename Event, typename Deliver>
    void broadcastInput(const Event *from, const QSize &showSize, Deliver deliver);
    // Runs `action` on a copy of `event`, now or after `delay` ms, never
    // before an earlier host event's delivery.
    void dispatch(int delay, const QEvent *event, std::function<void(QEvent *)> action);
    // Runs `action` on the target's session, or holds it while the target switches quality.
    void deliverOrHold(const QString &target, Action action);

    Phones m_phones;
    QElapsedTimer m_clock;
    // When the last delayed host event is delivered, on m_clock.
    qint64 m_lastDeliveryAt = 0;
    // Held input of each switching target, in order.
    QMap<QString, QList<Action>> m_held;
};

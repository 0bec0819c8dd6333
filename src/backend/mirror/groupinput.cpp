/*
 * Repeats a host phone's input on the target phones. Each mouse, wheel or key event is copied and
 * goes through dispatch(), which delivers it now or after a random delay but never before an
 * earlier host event. At delivery, deliverOrHold() runs the action on each target's session. While
 * a target is between the two sessions of a quality restart, the action is queued in m_held
 * instead, until releaseHeld() hands it to the new session or drops it. The button actions (back,
 * home, volume and the like) skip the delay and go straight through deliverOrHold() for each
 * target.
 */
#include "mirror/groupinput.h"

#include "session/idevice.h"
#include "session/idevicemanage.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace {
// Returns a heap copy that the caller deletes, or null for types that are not repeated. The host's
// event is gone once its handler returns, but delivery may come later.
QEvent *copyEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto *e = static_cast<const QMouseEvent *>(event);
        return new QMouseEvent(e->type(), e->localPos(), e->windowPos(), e->screenPos(), e->button(), e->buttons(),
                               e->modifiers());
    }
    case QEvent::Wheel: {
        const auto *e = static_cast<const QWheelEvent *>(event);
        return new QWheelEvent(e->position(), e->globalPosition(), e->pixelDelta(), e->angleDelta(), e->buttons(),
                               e->modifiers(), e->phase(), e->inverted());
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *e = static_cast<const QKeyEvent *>(event);
        return new QKeyEvent(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
    }
    default:
        return nullptr;
    }
}
} // namespace

GroupInput::GroupInput(Phones phones, QObject *parent)
    : QObject(parent)
    , m_phones(std::move(phones))
{
    m_clock.start();
}

void GroupInput::dispatch(int delay, const QEvent *event, std::function<void(QEvent *)> action)
{
    if (!event)
        return;
    QEvent *copy = copyEvent(event);
    if (!copy)
        return;
    // Each host event draws its own delay; a later event must still not reach
    // the targets before an earlier one (a release before its press would
    // leave a finger down on every target).
    const qint64 now = m_clock.elapsed();
    // Example: now 1000, a delay of 50 and the last delivery planned at 1200 give 1200, not 1050,
    // so this event never overtakes the earlier one.
    const qint64 deliverAt = qMax(now + qMax(delay, 0), m_lastDeliveryAt);
    // With no delay and nothing pending, the copy is delivered and freed at once. m_lastDeliveryAt
    // can stay as it is, since it is already no later than now.
    if (deliverAt <= now) {
        action(copy);
        delete copy;
        return;
    }
    m_lastDeliveryAt = deliverAt;
    // The timer has this object as its context, and the copy is freed once its action has run.
    QTimer::singleShot(int(deliverAt - now), Qt::PreciseTimer, this, [copy, action = std::move(action)] {
        action(copy);
        delete copy;
    });
}

template <typename F> void GroupInput::forEachTarget(F &&f)
{
    // Targets are read at call time; these button actions take no delay.
    for (const QString &target : m_phones.targets())
        deliverOrHold(target, f);
}

void GroupInput::deliverOrHold(const QString &target, Action action)
{
    // A phone switching quality has no session that takes input (the new one
    // is not connected yet): its input waits rather than being lost.
    if (m_phones.switching(target)) {
        QList<Action> &held = m_held[target];
        // Capped at kMaxHeld per target. Past that, new input is dropped with a warning, and what
        // is already held is kept.
        if (held.size() >= kMaxHeld) {
            qWarning().noquote() << "[group] input for" << target << "dropped: too much held during its restart";
            return;
        }
        held.append(std::move(action));
        return;
    }
    // A target that has no session now gets nothing, and nothing is held for it.
    if (QPointer<qsc::IDevice> session = qsc::IDeviceManage::getInstance().getDevice(target))
        action(session.data());
}

void GroupInput::releaseHeld(const QString &serial, qsc::IDevice *session)
{
    // take() empties the target's held list, so afterwards it holds nothing, whether the input is
    // delivered or dropped.
    const QList<Action> held = m_held.take(serial);
    if (held.isEmpty())
        return;
    if (!session) {
        qWarning().noquote() << "[group]" << held.size() << "input events for" << serial
                             << "dropped: its restart did not come back";
        return;
    }
    qInfo().noquote() << "[group]" << held.size() << "input events held during the restart of" << serial << "delivered";
    // Replayed in the order it was held.
    for (const auto &action : held)
        action(session);
}

template <typename Event, typename Deliver>
void GroupInput::broadcastInput(const Event *from, const QSize &showSize, Deliver deliver)
{
    // Targets and the host's view size are taken now; sessions and their
    // picture sizes when the (possibly delayed) copy is delivered.
    const QStringList targets = m_phones.targets();
    if (targets.isEmpty())
        return;
    dispatch(m_phones.delayMs(), from, [this, targets, showSize, deliver](QEvent *copy) {
        // Held input outlives this copy of the event.
        std::shared_ptr<Event> kept;
        for (const QString &target : targets) {
            const bool switching = m_phones.switching(target);
            // dispatch() deletes the copy right after this lambda, but a held action may run
            // later. So the event is cloned once into a shared event that the held actions keep
            // alive by capture, while targets that are not switching use the copy, whose action
            // runs before it is deleted.
            if (switching && !kept)
                kept = std::make_shared<Event>(*static_cast<Event *>(copy));
            Event *event = switching ? kept.get() : static_cast<Event *>(copy);
            deliverOrHold(target, [this, target, kept, event, showSize, deliver](qsc::IDevice *session) {
                // The target's frame size is read when the action runs, so held input is mapped to
                // the new session's picture size.
                deliver(session, event, m_phones.frameSize(target), showSize);
            });
        }
    });
}

// The host's own frame size is not used: each target maps the points to its own picture size.
void GroupInput::mouseEvent(const QMouseEvent *from, const QSize &, const QSize &showSize)
{
    broadcastInput(from, showSize,
                   [](qsc::IDevice *d, QMouseEvent *e, const QSize &f, const QSize &s) { d->mouseEvent(e, f, s); });
}

void GroupInput::wheelEvent(const QWheelEvent *from, const QSize &, const QSize &showSize)
{
    broadcastInput(from, showSize,
                   [](qsc::IDevice *d, QWheelEvent *e, const QSize &f, const QSize &s) { d->wheelEvent(e, f, s); });
}

void GroupInput::keyEvent(const QKeyEvent *from, const QSize &, const QSize &showSize)
{
    broadcastInput(from, showSize,
                   [](qsc::IDevice *d, QKeyEvent *e, const QSize &f, const QSize &s) { d->keyEvent(e, f, s); });
}

void GroupInput::postGoBack()
{
    forEachTarget([](qsc::IDevice *d) { d->postGoBack(); });
}
void GroupInput::postGoHome()
{
    forEachTarget([](qsc::IDevice *d) { d->postGoHome(); });
}
void GroupInput::postGoMenu()
{
    forEachTarget([](qsc::IDevice *d) { d->postGoMenu(); });
}
void GroupInput::postAppSwitch()
{
    forEachTarget([](qsc::IDevice *d) { d->postAppSwitch(); });
}
void GroupInput::postPower()
{
    forEachTarget([](qsc::IDevice *d) { d->postPower(); });
}
void GroupInput::postVolumeUp()
{
    forEachTarget([](qsc::IDevice *d) { d->postVolumeUp(); });
}
void GroupInput::postVolumeDown()
{
    forEachTarget([](qsc::IDevice *d) { d->postVolumeDown(); });
}
void GroupInput::postTextInput(const QString &text)
{
    // A copy: held input runs after the caller's string is gone.
    forEachTarget([text](qsc::IDevice *d) { d->postTextInput(text); });
}

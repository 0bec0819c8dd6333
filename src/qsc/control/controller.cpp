/*
 * Turns user actions and input events into control messages and writes them through the send
 * function given at construction, and hands device messages read from the socket to a Receiver
 * whose signals it re-emits. Messages normally go through postControlMsg, which counts them and
 * posts them as events that event() serializes and sends. postControlMsgNow writes at once when
 * nothing is queued and otherwise flushes the queue, keeping their order. The input converter
 * turns mouse, wheel and key events into messages.
 */
#include "control/controller.h"

#include "control/controlmsg.h"
#include "control/devicemsg.h"
#include "control/inputconvertnormal.h"
#include "control/receiver.h"

#include <QAbstractSocket>
#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace qsc {

Controller::Controller(SendFunction send, const QString &gameScript, QObject *parent)
    : QObject(parent)
    , m_send(std::move(send))
{
    // The receiver is a child of this controller; its three signals are forwarded unchanged so
    // callers connect only to the controller.
    m_receiver = new Receiver(this);
    connect(m_receiver, &Receiver::appListItem, this, &Controller::appListItem);
    connect(m_receiver, &Receiver::appListFinished, this, &Controller::appListFinished);
    connect(m_receiver, &Receiver::appIcon, this, &Controller::appIcon);
    updateScript(gameScript);
}

void Controller::updateScript(const QString &gameScript)
{
    // No key-map converter exists; every script gets the normal one.
    Q_UNUSED(gameScript);
    // The old converter is deleted before the new one is installed, so one converter at a time
    // turns input into messages.
    if (m_inputConvert)
        delete m_inputConvert;
    auto *convert = new InputConvertNormal(this);
    // The converter's cursor grab requests are re-emitted as this controller's grabCursor.
    connect(convert, &InputConvertBase::grabCursor, this, &Controller::grabCursor);
    m_inputConvert = convert;
}

bool Controller::isCurrentCustomKeymap()
{
    return m_inputConvert ? m_inputConvert->isCurrentCustomKeymap() : false;
}

void Controller::postControlMsg(ControlMsg *msg)
{
    if (!msg)
        return;
    // Counts messages sitting in the event queue; event() decrements it on delivery, and
    // postControlMsgNow uses it to tell whether a direct write would overtake them.
    ++m_posted;
    // The event queue takes ownership and deletes the message after event() has handled it.
    QCoreApplication::postEvent(this, msg);
}

void Controller::postControlMsgNow(ControlMsg *msg)
{
    if (!msg)
        return;
    // A call made while delivering (a send that causes further input) only
    // queues: the outermost call delivers it, after what it is sending.
    if (m_flushing) {
        postControlMsg(msg);
        return;
    }
    m_flushing = true;
    if (m_posted == 0) {
        // Nothing waits in the queue, so writing now keeps the order. A group
        // touch does this for every target: a post would wake the event loop
        // and search its queue once per phone.
        const std::unique_ptr<ControlMsg> owned(msg);
        // Owned here and freed when this scope ends, since this message never enters the queue.
        sendControl(owned->serializeData());
    } else {
        // Earlier messages are still queued, so this one joins the end of the queue and is written
        // after them.
        postControlMsg(msg);
    }
    // Delivers this object's queued control events now, in posting order, instead of waiting for
    // the event loop.
    if (m_posted > 0)
        QCoreApplication::sendPostedEvents(this, QScrcpyEvent::kControlType);
    // Cleared only after the flush, so calls made from inside it queue instead of writing ahead.
    m_flushing = false;
}

bool Controller::event(QEvent *event)
{
    if (event && event->type() == QScrcpyEvent::kControlType) {
        if (auto *msg = dynamic_cast<ControlMsg *>(event)) {
            // Guarded so the count cannot go below zero.
            if (m_posted > 0)
                --m_posted;
            // Serializes and writes; returning true marks the event handled, after which Qt
            // deletes it.
            sendControl(msg->serializeData());
            return true;
        }
    }
    return QObject::event(event);
}

qint64 Controller::writeNow(QAbstractSocket *socket, const QByteArray &bytes)
{
#ifdef Q_OS_UNIX
    // Nothing queued in Qt: straight to the kernel, without arming and
    // disarming the socket's write notifier for every message.
    if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE.
        const ssize_t n = ::send(int(socket->socketDescriptor()), bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        if (n == bytes.size())
            return n;
        // A partial write: the rest is queued in the socket behind it and the sum is returned,
        // e.g. 100 bytes with 60 sent queues 40 and returns 100.
        if (n > 0) {
            const qint64 queued = socket->write(bytes.constData() + n, bytes.size() - n);
            return queued < 0 ? -1 : n + queued;
        }
        // Full or failed: Qt queues the bytes, or reports the error.
    }
#endif
    // Qt's write queues the bytes; flush pushes as much as the socket takes right away.
    const qint64 written = socket->write(bytes);
    socket->flush();
    return written;
}

bool Controller::sendControl(const QByteArray &buffer)
{
    if (buffer.isEmpty())
        return false;
    // Without a send function nothing is written, and the zero result is reported as a failure
    // below.
    const qint64 sent = m_send ? m_send(buffer) : 0;
    // Only a full count is success; anything shorter, or -1, is logged and returns false.
    if (sent == buffer.size())
        return true;
    qWarning() << "[AppProto] send control failed: sent" << sent << "expected" << buffer.size();
    return false;
}

void Controller::postKeyCodeClick(quint32 keycode)
{
    // A click is two messages, key down then key up, posted in that order with no repeat and no
    // meta state.
    for (AndroidKeyeventAction action : {AKEY_EVENT_ACTION_DOWN, AKEY_EVENT_ACTION_UP}) {
        auto *msg = new ControlMsg(ControlMsg::CMT_INJECT_KEYCODE);
        msg->setInjectKeycodeMsgData(action, AndroidKeycode(keycode), 0, AMETA_NONE);
        postControlMsg(msg);
    }
}

void Controller::postGoHome() { postKeyCodeClick(AKEYCODE_HOME); }
void Controller::postGoBack() { postKeyCodeClick(AKEYCODE_BACK); }
void Controller::postGoMenu() { postKeyCodeClick(AKEYCODE_MENU); }
void Controller::postAppSwitch() { postKeyCodeClick(AKEYCODE_APP_SWITCH); }
void Controller::postPower() { postKeyCodeClick(AKEYCODE_POWER); }
void Controller::postVolumeUp() { postKeyCodeClick(AKEYCODE_VOLUME_UP); }
void Controller::postVolumeDown() { postKeyCodeClick(AKEYCODE_VOLUME_DOWN); }
void Controller::copy() { postKeyCodeClick(AKEYCODE_COPY); }
void Controller::cut() { postKeyCodeClick(AKEYCODE_CUT); }

void Controller::expandNotificationPanel()
{
    // This message carries nothing beyond its type byte.
    postControlMsg(new ControlMsg(ControlMsg::CMT_EXPAND_NOTIFICATION_PANEL));
}

void Controller::setDisplayPower(bool on)
{
    auto *msg = new ControlMsg(ControlMsg::CMT_SET_DISPLAY_POWER);
    msg->setDisplayPowerData(on);
    postControlMsg(msg);
}

void Controller::startApp(const QString &name)
{
    // An empty name is dropped without posting anything; scanFile and requestAppIcon do the same
    // for an empty path or package.
    if (name.isEmpty())
        return;
    auto *msg = new ControlMsg(ControlMsg::CMT_START_APP);
    msg->setStartAppData(name);
    postControlMsg(msg);
}

void Controller::scanFile(const QString &path)
{
    if (path.isEmpty())
        return;
    auto *msg = new ControlMsg(ControlMsg::CMT_SCAN_FILE);
    msg->setScanFileData(path);
    postControlMsg(msg);
}

void Controller::postTextInput(const QString &text)
{
    auto *msg = new ControlMsg(ControlMsg::CMT_INJECT_TEXT);
    msg->setInjectTextMsgData(text);
    postControlMsg(msg);
}

void Controller::setDeviceClipboard(bool paste)
{
    QClipboard *board = QGuiApplication::clipboard();
    auto *msg = new ControlMsg(ControlMsg::CMT_SET_CLIPBOARD);
    // Without a clipboard the device gets an empty text; paste travels as a flag byte.
    msg->setSetClipboardMsgData(board ? board->text() : QString(), paste);
    postControlMsg(msg);
}

void Controller::requestAppList(quint32 requestId)
{
    qInfo("[AppProto] request app list");
    auto *msg = new ControlMsg(ControlMsg::CMT_REQUEST_APP_LIST);
    msg->setRequestAppData(requestId);
    postControlMsg(msg);
}

void Controller::requestAppIcon(quint32 requestId, const QString &packageName)
{
    if (packageName.isEmpty())
        return;
    auto *msg = new ControlMsg(ControlMsg::CMT_REQUEST_APP_ICON);
    msg->setRequestAppIconData(requestId, packageName);
    postControlMsg(msg);
}

void Controller::mouseEvent(const QMouseEvent *from, const QSize &frameSize, const QSize &showSize)
{
    // Input events do nothing until a converter exists; frameSize and showSize are passed through
    // unchanged.
    if (m_inputConvert)
        m_inputConvert->mouseEvent(from, frameSize, showSize);
}

void Controller::wheelEvent(const QWheelEvent *from, const QSize &frameSize, const QSize &showSize)
{
    if (m_inputConvert)
        m_inputConvert->wheelEvent(from, frameSize, showSize);
}

void Controller::keyEvent(const QKeyEvent *from, const QSize &frameSize, const QSize &showSize)
{
    if (m_inputConvert)
        m_inputConvert->keyEvent(from, frameSize, showSize);
}

void Controller::recvDeviceMsg(DeviceMsg *msg)
{
    if (m_receiver)
        m_receiver->recvDeviceMsg(msg);
}

} // namespace qsc

namespace qsc {

bool Controller::readDeviceMessages(QAbstractSocket *socket)
{
    // Each message is parsed from a window that grows until it holds the
    // message: peeking the whole unread buffer for every message was quadratic
    // when hundreds of app list items or icons arrived together.
    constexpr qint64 kFirstWindow = 256;
    qint64 window = kFirstWindow;
    while (socket && socket->bytesAvailable() > 0) {
        const qint64 available = socket->bytesAvailable();
        // Peeks no more than is available: for a 600-byte message with 1000 bytes waiting, windows
        // of 256 and 512 fail and the third peek takes all 1000.
        const QByteArray head = socket->peek(qMin(available, window));
        DeviceMsg msg;
        const qint32 used = msg.deserialize(head);
        // deserialize gives 0 for an incomplete message, a negative value for one it cannot parse,
        // else the bytes it used.
        if (used == 0) {
            // If the whole available buffer was already peeked, more bytes must arrive; otherwise
            // the window was too small and doubles.
            if (head.size() >= available)
                return true; // incomplete: wait for more bytes, consume nothing
            window *= 2;
            continue;
        }
        if (used < 0) {
            qCritical("Unsupported device message; closing control socket");
            socket->disconnectFromHost();
            return false;
        }
        // Only the parsed message's bytes are consumed, leaving the next message at the front.
        socket->skip(used);
        window = kFirstWindow;
        recvDeviceMsg(&msg);
    }
    return true;
}

} // namespace qsc

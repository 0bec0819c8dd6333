/*
 * Converts mouse, wheel and key events on the picture's view into touch, scroll and keycode
 * control messages. Positions go through mapToFrame, from view to frame coordinates, and travel
 * with the frame size. A left press with Ctrl or Shift also starts a second, mirrored touch. Its
 * down flag and mirror axes stay in members until the left button is released. Keys pass through
 * convertKeyCode and convertMetastate, while m_repeat counts auto-repeats.
 */
#include "control/inputconvertnormal.h"

#include "control/controlmsg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace qsc {

namespace {
constexpr quint32 kButtonMask = 0x1F; // left, right, middle, back, forward: the same bits on both sides
} // namespace

InputConvertNormal::InputConvertNormal(Controller *controller)
    : InputConvertBase(controller)
{
}

QPoint InputConvertNormal::mapToFrame(const QPointF &pos, const QSize &frameSize, const QSize &showSize)
{
    // An empty view cannot be mapped from; its events land at the origin.
    if (showSize.width() <= 0 || showSize.height() <= 0)
        return QPoint(0, 0);
    // Example: a 1080x2400 frame shown at 540x1200, view point (100.4, 200.6), gives
    // 1080*100.4/540 = 200.8 and 2400*200.6/1200 = 401.2, rounded to (201, 401).
    const double x = double(frameSize.width()) * pos.x() / double(showSize.width());
    const double y = double(frameSize.height()) * pos.y() / double(showSize.height());
    return QPoint(qRound(x), qRound(y));
}

QPoint InputConvertNormal::mirrored(const QPoint &point, const QSize &frameSize) const
{
    // Reflects across the frame's centre line on each enabled axis: with width 1080, x 201 becomes
    // 879.
    return QPoint(m_mirrorX ? frameSize.width() - point.x() : point.x(),
                  m_mirrorY ? frameSize.height() - point.y() : point.y());
}

void InputConvertNormal::sendTouch(quint64 id, AndroidMotioneventAction action, quint32 actionButton,
                                   quint32 buttons, const QPoint &point, const QSize &frameSize, float pressure)
{
    auto *msg = new ControlMsg(ControlMsg::CMT_INJECT_TOUCH);
    // The point and the frame size travel together as one QRect; button bits are cast straight
    // across, since the masked bits match on both sides.
    msg->setInjectTouchMsgData(id, action, AndroidMotioneventButtons(actionButton), AndroidMotioneventButtons(buttons),
                               QRect(point, frameSize), pressure);
    sendControlMsg(msg);
}

void InputConvertNormal::mouseEvent(const QMouseEvent *from, const QSize &frameSize, const QSize &showSize)
{
    if (!from)
        return;
    AndroidMotioneventAction action;
    switch (from->type()) {
    case QEvent::MouseButtonPress:
    // A double click's second press is sent as another press, so the phone sees down, up, down,
    // up.
    case QEvent::MouseButtonDblClick:
        action = AMOTION_EVENT_ACTION_DOWN;
        break;
    case QEvent::MouseButtonRelease:
        action = AMOTION_EVENT_ACTION_UP;
        break;
    case QEvent::MouseMove:
        // Moves without the left button are dropped, so hovering sends nothing and a right-button
        // drag sends no moves.
        if (!(from->buttons() & Qt::LeftButton))
            return;
        action = AMOTION_EVENT_ACTION_MOVE;
        break;
    default:
        return;
    }

    const QPoint point = mapToFrame(from->localPos(), frameSize, showSize);
    const quint32 button = quint32(from->button());
    // A button outside the masked bits becomes 0 rather than an unknown bit; NoButton on a move is
    // 0 either way.
    const quint32 actionButton = (button & kButtonMask) == button ? button : 0;
    const quint32 buttons = quint32(from->buttons()) & kButtonMask;
    // Only presses carry pressure; moves and releases send 0.
    const float pressure = action == AMOTION_EVENT_ACTION_DOWN ? 1.0f : 0.0f;
    sendTouch(kMousePointerId, action, actionButton, buttons, point, frameSize, pressure);

    // The virtual finger follows the left button only; modifiers count at the press alone.
    const bool leftPress = action == AMOTION_EVENT_ACTION_DOWN && from->button() == Qt::LeftButton;
    // A second left press while the virtual finger is down starts nothing new.
    if (leftPress && !m_virtualFingerDown) {
        const bool ctrl = from->modifiers() & Qt::ControlModifier;
        const bool shift = from->modifiers() & Qt::ShiftModifier;
        if (ctrl || shift) {
            m_virtualFingerDown = true;
            // Ctrl alone mirrors both axes, through the centre; Shift alone mirrors x only; Ctrl
            // with Shift mirrors y only.
            m_mirrorY = ctrl;
            m_mirrorX = ctrl != shift;
            sendTouch(kVirtualFingerId, AMOTION_EVENT_ACTION_DOWN, 0, 0, mirrored(point, frameSize), frameSize, 1.0f);
        }
    } else if (m_virtualFingerDown && action == AMOTION_EVENT_ACTION_MOVE) {
        sendTouch(kVirtualFingerId, AMOTION_EVENT_ACTION_MOVE, 0, 0, mirrored(point, frameSize), frameSize, 1.0f);
    } else if (m_virtualFingerDown && action == AMOTION_EVENT_ACTION_UP && from->button() == Qt::LeftButton) {
        sendTouch(kVirtualFingerId, AMOTION_EVENT_ACTION_UP, 0, 0, mirrored(point, frameSize), frameSize, 0.0f);
        m_virtualFingerDown = false;
    }
}

void InputConvertNormal::wheelEvent(const QWheelEvent *from, const QSize &frameSize, const QSize &showSize)
{
    // A zero delta would scroll nothing and is skipped.
    if (!from || from->angleDelta().isNull())
        return;
    const QPoint point = mapToFrame(from->position(), frameSize, showSize);
    auto *msg = new ControlMsg(ControlMsg::CMT_INJECT_SCROLL);
    // Both wheel axes are scaled by the same divisor; buttons held during the scroll are passed
    // masked.
    msg->setInjectScrollMsgData(QRect(point, frameSize), float(from->angleDelta().x()) / 64.0f,
                                float(from->angleDelta().y()) / 64.0f,
                                AndroidMotioneventButtons(quint32(from->buttons()) & kButtonMask));
    sendControlMsg(msg);
}

void InputConvertNormal::keyEvent(const QKeyEvent *from, const QSize &, const QSize &)
{
    if (!from)
        return;
    AndroidKeyeventAction action;
    if (from->type() == QEvent::KeyPress)
        action = AKEY_EVENT_ACTION_DOWN;
    else if (from->type() == QEvent::KeyRelease)
        action = AKEY_EVENT_ACTION_UP;
    else
        return;
    const AndroidKeycode keycode = convertKeyCode(from->key(), from->modifiers());
    // Unmapped keys send nothing and leave m_repeat untouched.
    if (keycode == AKEYCODE_UNKNOWN)
        return;
    // Example: a press followed by three auto-repeated events sends repeat 0, 1, 2, 3; the next
    // event that is not an auto-repeat starts again at 0.
    m_repeat = from->isAutoRepeat() ? m_repeat + 1 : 0;
    auto *msg = new ControlMsg(ControlMsg::CMT_INJECT_KEYCODE);
    msg->setInjectKeycodeMsgData(action, keycode, quint32(m_repeat), convertMetastate(from->modifiers()));
    sendControlMsg(msg);
}

AndroidMetastate InputConvertNormal::convertMetastate(Qt::KeyboardModifiers modifiers)
{
    // Each held modifier ORs in its own flag, so Ctrl+Shift yields both bits.
    quint32 meta = AMETA_NONE;
    if (modifiers & Qt::ShiftModifier)
        meta |= AMETA_SHIFT_ON;
    if (modifiers & Qt::AltModifier)
        meta |= AMETA_ALT_ON;
    if (modifiers & Qt::ControlModifier)
        meta |= AMETA_CTRL_ON;
    if (modifiers & Qt::MetaModifier)
        meta |= AMETA_META_ON;
    return AndroidMetastate(meta);
}

AndroidKeycode InputConvertNormal::convertKeyCode(int key, Qt::KeyboardModifiers modifiers)
{
    // Navigation and editing keys are matched before the Alt/Meta test, so they still reach the
    // phone with those modifiers held.
    switch (key) {
    case Qt::Key_Escape: return AndroidKeycode(111);
    case Qt::Key_Tab: return AndroidKeycode(61);
    case Qt::Key_Backspace: return AndroidKeycode(67);
    case Qt::Key_Return: return AndroidKeycode(66);
    case Qt::Key_Enter: return AndroidKeycode(160);
    case Qt::Key_Delete: return AndroidKeycode(112);
    case Qt::Key_Home: return AndroidKeycode(122);
    case Qt::Key_End: return AndroidKeycode(123);
    case Qt::Key_Left: return AndroidKeycode(21);
    case Qt::Key_Up: return AndroidKeycode(19);
    case Qt::Key_Right: return AndroidKeycode(22);
    case Qt::Key_Down: return AndroidKeycode(20);
    case Qt::Key_PageUp: return AndroidKeycode(92);
    case Qt::Key_PageDown: return AndroidKeycode(93);
    default: break;
    }
    // Characters are left to the phone's own shortcuts while Alt or Meta is held.
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return AKEYCODE_UNKNOWN;
    // Letters are contiguous on both sides: Key_A gives 29 and Key_Z gives 29 + 25 = 54.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return AndroidKeycode(29 + (key - Qt::Key_A));
    switch (key) {
    case Qt::Key_Space: return AndroidKeycode(62);
    case Qt::Key_0: return AndroidKeycode(7);
    // Each shifted symbol shares the code of the key listed with it; Shift reaches the phone
    // through the meta state.
    case Qt::Key_1:
    case Qt::Key_Exclam: return AndroidKeycode(8);
    case Qt::Key_2: return AndroidKeycode(9);
    case Qt::Key_3: return AndroidKeycode(10);
    case Qt::Key_4:
    case Qt::Key_Dollar: return AndroidKeycode(11);
    case Qt::Key_5:
    case Qt::Key_Percent: return AndroidKeycode(12);
    case Qt::Key_6:
    case Qt::Key_AsciiCircum: return AndroidKeycode(13);
    case Qt::Key_7:
    case Qt::Key_Ampersand: return AndroidKeycode(14);
    case Qt::Key_8: return AndroidKeycode(15);
    case Qt::Key_9: return AndroidKeycode(16);
    case Qt::Key_Asterisk: return AndroidKeycode(17);
    case Qt::Key_NumberSign: return AndroidKeycode(18);
    case Qt::Key_Comma:
    case Qt::Key_Less: return AndroidKeycode(55);
    case Qt::Key_Period:
    case Qt::Key_Greater: return AndroidKeycode(56);
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return AndroidKeycode(68);
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return AndroidKeycode(69);
    case Qt::Key_Equal: return AndroidKeycode(70);
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return AndroidKeycode(71);
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return AndroidKeycode(72);
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return AndroidKeycode(73);
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return AndroidKeycode(74);
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return AndroidKeycode(75);
    case Qt::Key_Slash:
    case Qt::Key_Question: return AndroidKeycode(76);
    case Qt::Key_At: return AndroidKeycode(77);
    case Qt::Key_Plus: return AndroidKeycode(81);
    case Qt::Key_ParenLeft: return AndroidKeycode(162);
    case Qt::Key_ParenRight: return AndroidKeycode(163);
    default: return AKEYCODE_UNKNOWN;
    }
}

} // namespace qsc

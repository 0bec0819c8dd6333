/*
 * Fills and serializes control messages: each setter stores its type's fields, clipping texts to
 * the wire limits, and serializeData writes a type byte then that type's fields in big-endian
 * order. Pressure and scroll values become fixed point, and a position carries the point with the
 * size of the picture it refers to.
 */
#include "control/controlmsg.h"

#include "bufferutil.h"

#include <QBuffer>
#include <QDebug>

namespace qsc {

namespace {

// The first `units` UTF-16 code units, never ending inside a surrogate pair
// (half a pair would reach the phone as a replacement character).
QString leftUnits(const QString &text, int units)
{
    if (text.size() <= units)
        return text;
    // Example: "a😀" (three units) cut to 2 finds a high surrogate at unit 1, so only "a" is kept.
    if (units > 0 && text.at(units - 1).isHighSurrogate())
        --units;
    return text.left(units);
}

// The UTF-8 bytes of `text`, cut to at most `maxBytes` without splitting a character.
QByteArray utf8Cut(const QString &text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    int cut = maxBytes;
    // UTF-8 continuation bytes match 10xxxxxx; stepping back past them puts the cut before a
    // character's lead byte, e.g. "é" (C3 A9) cut to 1 byte leaves nothing.
    while (cut > 0 && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

} // namespace

ControlMsg::ControlMsg(ControlMsgType type)
    : QScrcpyEvent(kControlType)
    , m_type(type)
{
}

void ControlMsg::setInjectKeycodeMsgData(AndroidKeyeventAction action, AndroidKeycode keycode, quint32 repeat,
                                         AndroidMetastate metastate)
{
    m_action = action;
    m_keycode = keycode;
    m_repeat = repeat;
    m_metastate = metastate;
}

void ControlMsg::setInjectTextMsgData(const QString &text)
{
    // Limited in UTF-16 units before encoding, so non-ASCII text can exceed 300 bytes.
    m_text = leftUnits(text, kInjectTextMaxUnits).toUtf8();
}

void ControlMsg::setInjectTouchMsgData(quint64 id, AndroidMotioneventAction action,
                                       AndroidMotioneventButtons actionButton, AndroidMotioneventButtons buttons,
                                       const QRect &position, float pressure)
{
    m_pointerId = id;
    m_action = action;
    m_actionButton = actionButton;
    m_buttons = buttons;
    m_position = position;
    m_pressure = pressure;
}

void ControlMsg::setInjectScrollMsgData(const QRect &position, float hScroll, float vScroll,
                                        AndroidMotioneventButtons buttons)
{
    m_position = position;
    m_hScroll = hScroll;
    m_vScroll = vScroll;
    m_buttons = buttons;
}

void ControlMsg::setSetClipboardMsgData(const QString &text, bool paste)
{
    m_text = text.isEmpty() ? QByteArray() : leftUnits(text, kClipboardTextMaxUnits).toUtf8();
    m_paste = paste;
}

void ControlMsg::setDisplayPowerData(bool on)
{
    m_on = on;
}

void ControlMsg::setStartAppData(const QString &name)
{
    // Cut to 255 bytes so the length fits the single length byte that serializeData writes.
    m_text = utf8Cut(name, kAppNameMaxBytes);
}

void ControlMsg::setScanFileData(const QString &path)
{
    // Limited to 256 bytes; its length goes out as a 32-bit field.
    m_text = utf8Cut(path, kScanPathMaxBytes);
}

void ControlMsg::setRequestAppData(quint32 requestId)
{
    m_requestId = requestId;
}

void ControlMsg::setRequestAppIconData(quint32 requestId, const QString &packageName)
{
    m_requestId = requestId;
    m_text = utf8Cut(packageName, kAppNameMaxBytes);
}

quint16 ControlMsg::toFixedPointPressure(float pressure)
{
    // Pressure 0..1 maps to 0..65535: 0.5 gives 32768, 1.0 clamps to 0xFFFF, and zero, negative or
    // NaN input gives 0.
    const double scaled = double(pressure) * 65536.0;
    if (!(scaled > 0))
        return 0;
    return scaled >= 0xFFFF ? quint16(0xFFFF) : quint16(scaled);
}

qint16 ControlMsg::toFixedPointScroll(float amount)
{
    // Scaled by 1/16 and clamped to -1..1 before mapping to 16 bits: 8 gives 0.5 and 16384, 16 or
    // more gives 0x7FFF, -16 or less gives -32768.
    double v = double(amount) * 0.0625;
    if (v >= 1.0)
        return 0x7FFF;
    if (!(v >= -1.0)) // also NaN
        v = -1.0;
    return qint16(v * 32768.0);
}

void ControlMsg::writePosition(QBuffer &buffer, const QRect &position)
{
    // Coordinates go out as 32-bit values and the size as 16-bit width and height, 12 bytes in
    // all; QRect's right and bottom are inclusive, hence the +1.
    BufferUtil::write32(buffer, quint32(position.left()));
    BufferUtil::write32(buffer, quint32(position.top()));
    BufferUtil::write16(buffer, quint16(position.right() - position.left() + 1));
    BufferUtil::write16(buffer, quint16(position.bottom() - position.top() + 1));
}

QByteArray ControlMsg::serializeData() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    buffer.putChar(char(m_type));

    // Texts stop at their first NUL, as a C string would.
    const QByteArray text = m_text.left(int(qstrnlen(m_text.constData(), uint(m_text.size()))));

    switch (m_type) {
    // Keycode messages are 14 bytes: type, action, keycode, repeat and meta state.
    case CMT_INJECT_KEYCODE:
        buffer.putChar(char(m_action));
        BufferUtil::write32(buffer, m_keycode);
        BufferUtil::write32(buffer, m_repeat);
        BufferUtil::write32(buffer, m_metastate);
        break;
    // Text and scan path share one layout: a 32-bit byte count, then the UTF-8 bytes.
    case CMT_INJECT_TEXT:
    case CMT_SCAN_FILE:
        BufferUtil::write32(buffer, quint32(text.size()));
        buffer.write(text);
        break;
    // Touch messages are 32 bytes: type, action, 64-bit pointer id, position, pressure and two
    // button masks.
    case CMT_INJECT_TOUCH:
        buffer.putChar(char(m_action));
        BufferUtil::write64(buffer, m_pointerId);
        writePosition(buffer, m_position);
        BufferUtil::write16(buffer, toFixedPointPressure(m_pressure));
        BufferUtil::write32(buffer, m_actionButton);
        BufferUtil::write32(buffer, m_buttons);
        break;
    // Scroll messages are 21 bytes; both amounts are signed fixed point written as their 16-bit
    // pattern.
    case CMT_INJECT_SCROLL:
        writePosition(buffer, m_position);
        BufferUtil::write16(buffer, quint16(toFixedPointScroll(m_hScroll)));
        BufferUtil::write16(buffer, quint16(toFixedPointScroll(m_vScroll)));
        BufferUtil::write32(buffer, m_buttons);
        break;
    case CMT_EXPAND_NOTIFICATION_PANEL:
        break;
    case CMT_SET_CLIPBOARD:
        // Layout is 1+8+1+4 bytes then the text: type, the zero field, paste flag, length.
        BufferUtil::write64(buffer, 0); // no acknowledgement requested
        buffer.putChar(m_paste ? 1 : 0);
        BufferUtil::write32(buffer, quint32(text.size()));
        buffer.write(text);
        break;
    case CMT_SET_DISPLAY_POWER:
        buffer.putChar(m_on ? 1 : 0);
        break;
    case CMT_START_APP: {
        // The length is one byte, so the name is capped again at 255 bytes; a 10-byte name goes
        // out as 0x0A then its bytes.
        const QByteArray name = text.left(kAppNameMaxBytes);
        buffer.putChar(char(quint8(name.size())));
        buffer.write(name);
        break;
    }
    case CMT_REQUEST_APP_LIST:
        BufferUtil::write32(buffer, m_requestId);
        break;
    case CMT_REQUEST_APP_ICON: {
        BufferUtil::write32(buffer, m_requestId);
        const QByteArray name = text.left(kAppNameMaxBytes);
        buffer.putChar(char(quint8(name.size())));
        buffer.write(name);
        break;
    }
    // An unknown type still yields its single type byte.
    default:
        qDebug() << "Unknown event type:" << int(m_type);
        break;
    }
    buffer.close();
    return bytes;
}

} // namespace qsc

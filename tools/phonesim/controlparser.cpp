/*
 * Decodes one binary control message from the front of a buffer into a Message, filling both typed
 * members and a JSON field map used for logging. A small big-endian cursor reads fixed-width
 * integers and byte runs, and parse switches on the leading type byte to read that message's
 * layout. Cases with a payload check the remaining length before reading, so a short buffer yields
 * 0 rather than a partial message. A positive result is the byte count of the whole message, type
 * byte included.
 */
#include "controlparser.h"

#include <QtEndian>

namespace control {
namespace {

// Forward-only cursor over a referenced QByteArray, so the array must outlive it; its reads do no
// bounds checks, so has() must be called first.
class Reader
{
public:
    explicit Reader(const QByteArray &b)
        : m_b(b)
    {
    }
    // True when n more bytes remain; e.g. at position 1 in a 14-byte buffer, has(13) holds since 1
    // + 13 <= 14.
    bool has(int n) const { return m_pos + n <= m_b.size(); }
    quint8 u8() { return quint8(m_b[m_pos++]); }
    quint16 u16()
    {
        const quint16 v = qFromBigEndian<quint16>(ptr());
        m_pos += 2;
        return v;
    }
    quint32 u32()
    {
        const quint32 v = qFromBigEndian<quint32>(ptr());
        m_pos += 4;
        return v;
    }
    quint64 u64()
    {
        const quint64 v = qFromBigEndian<quint64>(ptr());
        m_pos += 8;
        return v;
    }
    QByteArray bytes(int n)
    {
        const QByteArray r = m_b.mid(m_pos, n);
        m_pos += n;
        return r;
    }
    int pos() const { return m_pos; }

private:
    const uchar *ptr() const { return reinterpret_cast<const uchar *>(m_b.constData() + m_pos); }
    const QByteArray &m_b;
    int m_pos = 0;
};

// Cap of 1 MiB on the text and clipboard length prefixes.
constexpr quint32 kMaxText = 1024 * 1024;

} // namespace

int parse(const QByteArray &buf, Message *m)
{
    if (buf.isEmpty())
        return 0;
    Reader r(buf);
    *m = Message();
    // Reading the type without has() relies on the isEmpty test above.
    m->type = r.u8();
    QJsonObject &f = m->fields;
    // Reads the 12-byte position block (two u32, two u16) shared by touch and scroll, so those
    // cases count those 12 bytes in their has() checks.
    auto position = [&] {
        m->x = r.u32();
        m->y = r.u32();
        m->width = r.u16();
        m->height = r.u16();
        f["x"] = m->x;
        f["y"] = m->y;
        f["width"] = m->width;
        f["height"] = m->height;
    };
    switch (m->type) {
    case InjectKeycode:
        // 13 = action 1 + keycode 4 + repeat 4 + metaState 4, giving a result of 14.
        if (!r.has(13))
            return 0;
        m->name = "inject_keycode";
        m->action = r.u8();
        m->keycode = r.u32();
        f["action"] = m->action;
        // QJsonValue holds numbers as double, so 32-bit values are converted explicitly.
        f["keycode"] = double(m->keycode);
        f["repeat"] = double(r.u32());
        f["metaState"] = double(r.u32());
        return r.pos();
    case InjectText: {
        if (!r.has(4))
            return 0;
        const quint32 len = r.u32();
        // The limit is tested before has(), so an oversized prefix gives -2 instead of reporting
        // the message as incomplete.
        if (len > kMaxText)
            return -2;
        if (!r.has(int(len)))
            return 0;
        m->name = "inject_text";
        m->text = QString::fromUtf8(r.bytes(int(len)));
        f["text"] = m->text;
        f["bytes"] = int(len);
        return r.pos();
    }
    case InjectTouch:
        // 31 = action 1 + pointerId 8 + position 12 + pressure 2 + actionButton 4 + buttons 4.
        if (!r.has(31))
            return 0;
        m->name = "inject_touch";
        m->action = r.u8();
        f["action"] = m->action;
        f["pointerId"] = double(qint64(r.u64()));
        position();
        {
            const quint16 p = r.u16();
            f["pressureRaw"] = p;
            // Unsigned 16-bit fixed point: 0xFFFF maps to exactly 1.0, anything else to p / 65536,
            // e.g. 0x8000 gives 0.5.
            f["pressure"] = p == 0xFFFF ? 1.0 : p / 65536.0;
        }
        f["actionButton"] = double(r.u32());
        f["buttons"] = double(r.u32());
        return r.pos();
    case InjectScroll:
        // 20 = position 12 + two signed 16-bit scroll values + buttons 4.
        if (!r.has(20))
            return 0;
        m->name = "inject_scroll";
        position();
        {
            const qint16 h = qint16(r.u16());
            const qint16 v = qint16(r.u16());
            f["hscrollRaw"] = h;
            f["vscrollRaw"] = v;
            // Signed fixed point scaled to the range -16 to 16: raw 16384 gives 0.5 * 16 = 8.0,
            // raw -32768 gives -16.
            f["hscroll"] = h / 32768.0 * 16;
            f["vscroll"] = v / 32768.0 * 16;
        }
        f["buttons"] = double(r.u32());
        return r.pos();
    case BackOrScreenOn:
        if (!r.has(1))
            return 0;
        m->name = "back_or_screen_on";
        m->action = r.u8();
        f["action"] = m->action;
        return r.pos();
    case ExpandNotificationPanel:
        m->name = "expand_notification_panel";
        // No payload, so only the type byte is consumed.
        return 1;
    case ExpandSettingsPanel:
        m->name = "expand_settings_panel";
        return 1;
    case CollapsePanels:
        m->name = "collapse_panels";
        return 1;
    case GetClipboard:
        if (!r.has(1))
            return 0;
        m->name = "get_clipboard";
        f["copyKey"] = r.u8();
        return r.pos();
    case SetClipboard: {
        // 13 = sequence 8 + paste flag 1 + length 4.
        if (!r.has(13))
            return 0;
        m->sequence = r.u64();
        m->flag = r.u8() != 0;
        const quint32 len = r.u32();
        if (len > kMaxText)
            return -2;
        if (!r.has(int(len)))
            return 0;
        m->name = "set_clipboard";
        m->text = QString::fromUtf8(r.bytes(int(len)));
        f["sequence"] = double(m->sequence);
        f["paste"] = m->flag;
        // Only the logged copy is cut to 2000 characters; m->text keeps the full string.
        f["text"] = m->text.left(2000);
        f["bytes"] = int(len);
        return r.pos();
    }
    case SetDisplayPower:
        if (!r.has(1))
            return 0;
        m->name = "set_display_power";
        m->flag = r.u8() != 0;
        f["on"] = m->flag;
        return r.pos();
    case RotateDevice:
        m->name = "rotate_device";
        return 1;
    case UhidCreate: {
        // 7 = id 2 + two u16 values read only to advance + name length 1.
        if (!r.has(7))
            return 0;
        const quint16 id = r.u16();
        r.u16();
        r.u16();
        const int nameLen = r.u8();
        // The extra 2 bytes cover the descriptor size after the name; e.g. name length 3 and size
        // 10 give 1 + 7 + 3 + 2 + 10 = 23 bytes.
        if (!r.has(nameLen + 2))
            return 0;
        r.bytes(nameLen);
        const int size = r.u16();
        if (!r.has(size))
            return 0;
        r.bytes(size);
        m->name = "uhid_create";
        f["id"] = id;
        return r.pos();
    }
    case UhidInput: {
        if (!r.has(4))
            return 0;
        const quint16 id = r.u16();
        const int size = r.u16();
        if (!r.has(size))
            return 0;
        r.bytes(size);
        m->name = "uhid_input";
        f["id"] = id;
        f["size"] = size;
        return r.pos();
    }
    case UhidDestroy:
        if (!r.has(2))
            return 0;
        m->name = "uhid_destroy";
        f["id"] = r.u16();
        return r.pos();
    case OpenHardKeyboardSettings:
        m->name = "open_hard_keyboard_settings";
        return 1;
    case StartApp: {
        if (!r.has(1))
            return 0;
        const int len = r.u8();
        if (!r.has(len))
            return 0;
        m->name = "start_app";
        m->text = QString::fromUtf8(r.bytes(len));
        f["app"] = m->text;
        return r.pos();
    }
    case ResetVideo:
        m->name = "reset_video";
        return 1;
    case ScanFile: {
        if (!r.has(4))
            return 0;
        const quint32 len = r.u32();
        // Paths have their own 4096-byte cap, well below kMaxText.
        if (len > 4096)
            return -2;
        if (!r.has(int(len)))
            return 0;
        m->name = "scan_file";
        m->text = QString::fromUtf8(r.bytes(int(len)));
        f["path"] = m->text;
        return r.pos();
    }
    case RequestAppList:
        if (!r.has(4))
            return 0;
        m->name = "request_app_list";
        m->requestId = r.u32();
        f["requestId"] = double(m->requestId);
        return r.pos();
    case RequestAppIcon: {
        // 5 = requestId 4 + package name length 1.
        if (!r.has(5))
            return 0;
        m->requestId = r.u32();
        const int len = r.u8();
        if (!r.has(len))
            return 0;
        m->name = "request_app_icon";
        m->text = QString::fromUtf8(r.bytes(len));
        f["requestId"] = double(m->requestId);
        f["package"] = m->text;
        return r.pos();
    }
    default:
        // With the layout unknown, no byte count can be returned.
        return -1;
    }
}

} // namespace control

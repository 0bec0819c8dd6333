/*
 * Parses one device message from the front of a receive buffer into DeviceMsg's fields. Byte 0
 * selects the type. Each case first checks that its fixed header is present. It then rejects an
 * announced length over its cap, checks that the rest has arrived, and only then reads the
 * payload. The returned count tells the caller how many bytes to drop.
 */
#include "control/devicemsg.h"

#include <QDebug>
#include <QtEndian>

namespace qsc {

namespace {

// Big-endian read with no bounds check: every caller first proves that offset plus width fits in
// the buffer.
quint32 read32At(const QByteArray &bytes, qint64 offset)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + offset);
}

quint16 read16At(const QByteArray &bytes, qint64 offset)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(bytes.constData()) + offset);
}

// Stops at the first NUL byte or at the buffer's end, whichever comes first, so trailing padding
// is cut off.
QString utf8UpToNul(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

qint32 oversized(int type, quint32 length, quint32 cap)
{
    qWarning("Oversized device msg type %d: length %u over %u", type, length, cap);
    return -1;
}

} // namespace

void DeviceMsg::reset()
{
    m_type = DMT_NULL;
    m_requestId = 0;
    m_count = 0;
    m_errorCode = 0;
    m_text.clear();
    m_data.clear();
}

qint32 DeviceMsg::deserialize(const QByteArray &bytes)
{
    // Cleared first so fields from an earlier message never leak into a partial or rejected one.
    reset();
    // 64-bit arithmetic: announced lengths are 32-bit and must not wrap.
    const qint64 len = bytes.size();
    if (len < 1)
        return 0;
    m_type = qint8(bytes.at(0));

    switch (m_type) {
    case DMT_GET_CLIPBOARD: {
        if (len < 5)
            return 0;
        const quint32 size = read32At(bytes, 1);
        // The cap is tested before completeness, so a lying length fails at once instead of
        // waiting forever for bytes that will not come.
        if (size > kClipboardMaxBytes)
            return oversized(m_type, size, kClipboardMaxBytes);
        if (size > len - 5)
            return 0;
        m_data = bytes.mid(5, int(size));
        // Example: a 3-byte clipboard is 1 type byte, 4 length bytes and 3 text bytes, so 8 is
        // returned.
        return qint32(5 + size);
    }
    case DMT_ACK_CLIPBOARD:
        return len >= 9 ? 9 : 0;
    case DMT_UHID_OUTPUT: {
        if (len <= 4)
            return 0;
        const quint16 size = read16At(bytes, 3);
        // Layout: type, two bytes at offset 1 not read here, a 16-bit size at offset 3, then the
        // payload. The payload is only skipped; nothing is stored.
        return size < len - 4 ? qint32(5 + size) : 0;
    }
    case DMT_APP_LIST_ITEM: {
        if (len <= 8)
            return 0;
        const quint32 size = read32At(bytes, 5);
        if (size > kAppListItemMaxBytes)
            return oversized(m_type, size, kAppListItemMaxBytes);
        if (size > len - 9)
            return 0;
        m_requestId = read32At(bytes, 1);
        m_data = bytes.mid(9, int(size));
        return qint32(9 + size);
    }
    case DMT_APP_LIST_FINISHED:
        if (len < 13)
            return 0;
        m_requestId = read32At(bytes, 1);
        m_count = qint32(read32At(bytes, 5));
        m_errorCode = qint32(read32At(bytes, 9));
        return 13;
    case DMT_APP_ICON: {
        if (len <= 8)
            return 0;
        const quint32 nameSize = read32At(bytes, 5);
        if (nameSize > kAppIconNameMaxBytes)
            return oversized(m_type, nameSize, kAppIconNameMaxBytes);
        // Layout: type, request id at 1, name size at 5, name from 9, then a 32-bit image size and
        // the image. The second test makes sure those 4 size bytes exist before they are read.
        if (nameSize > len - 9 || len - 9 - nameSize < 4)
            return 0;
        const quint32 imageSize = read32At(bytes, 9 + nameSize);
        if (imageSize > kAppIconMaxBytes)
            return oversized(m_type, imageSize, kAppIconMaxBytes);
        // Example: nameSize 10 puts the image size at offset 19 and the image at 23, so a 100-byte
        // image needs len of at least 123.
        if (imageSize > len - nameSize - 13)
            return 0;
        m_requestId = read32At(bytes, 1);
        m_text = utf8UpToNul(bytes.mid(9, int(nameSize)));
        m_data = bytes.mid(int(13 + nameSize), int(imageSize));
        return qint32(13 + nameSize + imageSize);
    }
    default:
        qWarning("Unsupported device msg type: %d", m_type);
        return -1;
    }
}

void DeviceMsg::getClipboardMsgData(QString &text) const
{
    text = utf8UpToNul(m_data);
}

} // namespace qsc

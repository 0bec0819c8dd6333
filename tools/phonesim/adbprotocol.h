#pragma once
// The adb device-protocol packet: 24-byte little-endian header plus payload.

#include <QByteArray>
#include <QtEndian>

namespace adbproto {

constexpr quint32 kCnxn = 0x4E584E43;
constexpr quint32 kAuth = 0x48545541;
constexpr quint32 kOpen = 0x4E45504F;
constexpr quint32 kOkay = 0x59414B4F;
constexpr quint32 kWrte = 0x45545257;
constexpr quint32 kClse = 0x45534C43;

constexpr quint32 kVersion = 0x01000001; // hosts then send checksum 0
constexpr quint32 kMaxData = 256 * 1024; // what the phone announces
constexpr int kHeaderSize = 24;
constexpr quint32 kAuthToken = 1;
constexpr quint32 kAuthSignature = 2;
constexpr quint32 kAuthPublicKey = 3;

struct Packet
{
    quint32 command = 0;
    quint32 arg0 = 0;
    quint32 arg1 = 0;
    QByteArray data;
};

// The device sends checksum 0: adb 29 never checks device checksums.
inline QByteArray encode(quint32 command, quint32 arg0, quint32 arg1, const QByteArray &data = QByteArray())
{
    // Allocated uninitialized because every header byte is written below and the payload is copied
    // after it; an empty payload yields exactly 24 bytes.
    QByteArray out(kHeaderSize + data.size(), Qt::Uninitialized);
    uchar *p = reinterpret_cast<uchar *>(out.data());
    qToLittleEndian<quint32>(command, p);
    qToLittleEndian<quint32>(arg0, p + 4);
    qToLittleEndian<quint32>(arg1, p + 8);
    qToLittleEndian<quint32>(quint32(data.size()), p + 12);
    qToLittleEndian<quint32>(0, p + 16);
    // The sixth header word is the command with every bit flipped, which receivers compare against
    // the first word.
    qToLittleEndian<quint32>(command ^ 0xFFFFFFFFu, p + 20);
    if (!data.isEmpty())
        memcpy(p + kHeaderSize, data.constData(), size_t(data.size()));
    return out;
}

inline const char *commandName(quint32 c)
{
    switch (c) {
    case kCnxn:
        return "CNXN";
    case kAuth:
        return "AUTH";
    case kOpen:
        return "OPEN";
    case kOkay:
        return "OKAY";
    case kWrte:
        return "WRTE";
    case kClse:
        return "CLSE";
    default:
        return "????";
    }
}

} // namespace adbproto

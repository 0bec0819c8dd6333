/*
 * Writes and reads fixed-width integers most significant byte first at the buffer's current
 * position, through two templates that all six methods share.
 */
#include "bufferutil.h"

#include <QtEndian>

namespace qsc {

namespace {
template <typename T>
void writeBigEndian(QBuffer &buffer, T value)
{
    // qToBigEndian fills the array in network order, e.g. 0x0102 becomes the bytes 01 02.
    uchar bytes[sizeof(T)];
    qToBigEndian<T>(value, bytes);
    buffer.write(reinterpret_cast<const char *>(bytes), sizeof(T));
}

template <typename T>
T readBigEndian(QBuffer &buffer)
{
    // Zeroed first, so a read that runs short leaves the missing trailing bytes as zero.
    uchar bytes[sizeof(T)] = {};
    buffer.read(reinterpret_cast<char *>(bytes), sizeof(T));
    return qFromBigEndian<T>(bytes);
}
} // namespace

void BufferUtil::write16(QBuffer &buffer, quint32 value)
{
    // Only the low 16 bits are written: 0x12345 goes out as 23 45.
    writeBigEndian<quint16>(buffer, static_cast<quint16>(value));
}

void BufferUtil::write32(QBuffer &buffer, quint32 value)
{
    writeBigEndian<quint32>(buffer, value);
}

void BufferUtil::write64(QBuffer &buffer, quint64 value)
{
    writeBigEndian<quint64>(buffer, value);
}

quint16 BufferUtil::read16(QBuffer &buffer)
{
    return readBigEndian<quint16>(buffer);
}

quint32 BufferUtil::read32(QBuffer &buffer)
{
    return readBigEndian<quint32>(buffer);
}

quint64 BufferUtil::read64(QBuffer &buffer)
{
    return readBigEndian<quint64>(buffer);
}

} // namespace qsc

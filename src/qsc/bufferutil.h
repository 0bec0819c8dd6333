// BufferUtil: big-endian 16-, 32- and 64-bit fields on a byte buffer, for the
// control and device message formats. Readers assume the caller checked that
// enough bytes remain.
#pragma once

#include <QBuffer>

namespace qsc {

class BufferUtil
{
public:
    static void write16(QBuffer &buffer, quint32 value);
    static void write32(QBuffer &buffer, quint32 value);
    static void write64(QBuffer &buffer, quint64 value);
    static quint16 read16(QBuffer &buffer);
    static quint32 read32(QBuffer &buffer);
    static quint64 read64(QBuffer &buffer);
};

} // namespace qsc

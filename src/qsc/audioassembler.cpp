/*
 * Splits the audio socket's byte stream into timed packets: feed appends bytes to one buffer,
 * drops the codec word once, then cuts whole packets off the front; reset makes the next feed
 * expect a codec word again.
 */
#include "audioassembler.h"

#include <QDebug>
#include <QtEndian>

namespace qsc {

QVector<AudioAssembler::Packet> AudioAssembler::feed(const QByteArray &bytes)
{
    QVector<Packet> packets;
    m_buffer.append(bytes);
    // The codec word comes once per stream; until four bytes have arrived nothing is parsed and
    // they stay buffered.
    if (!m_codecIdSkipped) {
        if (m_buffer.size() < kCodecIdLength)
            return packets;
        m_buffer.remove(0, kCodecIdLength);
        m_codecIdSkipped = true;
    }
    // Packets are cut by advancing offset, and the consumed bytes are removed once at the end
    // rather than shifting the buffer per packet.
    int offset = 0;
    while (m_buffer.size() - offset >= kHeaderLength) {
        const auto *head = reinterpret_cast<const uchar *>(m_buffer.constData() + offset);
        const quint64 pts = qFromBigEndian<quint64>(head);
        const quint32 length = qFromBigEndian<quint32>(head + 8);
        // The buffer is dropped while the codec word stays skipped, so the next feed parses its
        // bytes as a header.
        if (length > kMaxPacketLength) {
            qWarning() << "invalid audio packet length" << length;
            m_buffer.clear();
            return packets;
        }
        // A payload not yet complete, e.g. length 100 with 60 bytes after the header, stops the
        // loop and keeps header and partial payload for the next feed.
        if (static_cast<qint64>(m_buffer.size() - offset) < kHeaderLength + qint64(length))
            break;
        packets.append({pts, m_buffer.mid(offset + kHeaderLength, static_cast<int>(length))});
        offset += kHeaderLength + static_cast<int>(length);
    }
    m_buffer.remove(0, offset);
    return packets;
}

void AudioAssembler::reset()
{
    m_buffer.clear();
    m_codecIdSkipped = false;
}

} // namespace qsc

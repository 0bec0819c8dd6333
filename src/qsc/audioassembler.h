// AudioAssembler: rebuilds the audio packets of a session from the bytes of
// its audio socket (a 4-byte codec word, then 8-byte presentation value,
// 4-byte length and payload per packet). A length over 1 MiB drops the buffer.
#pragma once

#include <QByteArray>
#include <QVector>

namespace qsc {

class AudioAssembler
{
public:
    static constexpr quint32 kMaxPacketLength = 0x100000;
    static constexpr int kHeaderLength = 12;
    static constexpr int kCodecIdLength = 4;

    struct Packet {
        quint64 pts = 0;
        QByteArray payload;
    };

    // Appends what the socket delivered and returns the packets it completed.
    QVector<Packet> feed(const QByteArray &bytes);
    // Called when the audio socket goes away: the next stream starts with its codec word.
    void reset();

    bool codecIdSkipped() const { return m_codecIdSkipped; }
    int bufferedBytes() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    bool m_codecIdSkipped = false;
};

} // namespace qsc

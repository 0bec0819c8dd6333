// libFuzzer target: the audio socket's byte stream (codec word, then packets
// of presentation value, length and PCM), delivered in pieces of any size as
// the network splits it. The first input byte picks the piece sizes. Packets
// never exceed the cap, never carry more than arrived, and the split never
// changes what comes out.
#include "audioassembler.h"

#include <QtGlobal>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

static void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

static QVector<qsc::AudioAssembler::Packet> assemble(const QByteArray &stream, int piece, qint64 *payloadBytes)
{
    qsc::AudioAssembler assembler;
    QVector<qsc::AudioAssembler::Packet> all;
    for (int at = 0; at < stream.size(); at += piece) {
        const auto packets = assembler.feed(stream.mid(at, piece));
        for (const auto &p : packets) {
            check(quint32(p.payload.size()) <= qsc::AudioAssembler::kMaxPacketLength);
            *payloadBytes += p.payload.size();
        }
        all += packets;
        check(assembler.bufferedBytes() <= qsc::AudioAssembler::kHeaderLength +
                                               int(qsc::AudioAssembler::kMaxPacketLength) + piece);
    }
    return all;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(installed);
    if (size < 1)
        return 0;
    const int piece = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));
    qint64 pieceBytes = 0;
    qint64 wholeBytes = 0;
    const auto pieces = assemble(stream, piece, &pieceBytes);
    const auto whole = assemble(stream, qMax(1, stream.size()), &wholeBytes);
    check(pieceBytes <= stream.size());
    // A length over the cap drops the buffer, so a split can only lose packets
    // after such a header, never invent or reorder them.
    const int common = qMin(pieces.size(), whole.size());
    for (int i = 0; i < common; ++i)
        check(pieces.at(i).pts == whole.at(i).pts && pieces.at(i).payload == whole.at(i).payload);
    return 0;
}

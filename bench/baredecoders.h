// The bare decoders: the machine's own limit for decoding N phone streams, a
// libavcodec parser and decoder per stream on a paced thread of its own, fed
// the same packets as the console's sessions.
#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;

namespace bench {

struct Loop;

struct BareResult
{
    double cpuPerFrameMs = 0;
    long frames = 0;
    long late = 0;
    std::vector<double> decodeMs; // wall time of send + receive, per frame
    double decodeCpuMs = 0;       // thread CPU of send + receive, per frame
    double threadCpuMs = 0;       // whole decoding threads' CPU, per frame
    double decodeUs = 0;          // totals behind the per-frame figures
    double threadsUs = 0;

    void add(const BareResult &o);
    void updatePerFrame();
};

// One decoder per stream, each packet decoded at its tick, on a thread per
// stream. The packets arrive whole, as the console's demuxer has them: the
// configuration once before the first frame, the parser told that frames are
// complete. The decoders live across runs, so a run can be a short slice
// between the console's.
class BareDecoders
{
public:
    BareDecoders(const Loop &loop, int streams);
    ~BareDecoders();
    BareDecoders(const BareDecoders &) = delete;
    BareDecoders &operator=(const BareDecoders &) = delete;

    // Decodes every stream at its rate for `seconds`.
    BareResult run(double seconds);

private:
    struct Stream
    {
        AVCodecContext *ctx = nullptr;
        AVCodecParserContext *parser = nullptr;
        AVPacket *pkt = nullptr;
        AVFrame *frame = nullptr;
        long next = 0;
    };

    // Feeds packet i; onFrame per frame out, with the time its decode began (monotonic ns).
    void decode(Stream &st, long i, double &cpuUs, const std::function<void(qint64 startNs)> &onFrame);

    const Loop &m_loop;
    std::vector<Stream> m_streams;
};

} // namespace bench

// The bare libavcodec loop: its decoders, their warm-up and their paced threads.
#include "baredecoders.h"

#include "phonesimfiles.h"
#include "procstats.h"
#include "samples.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace bench {

// Merges another result into this one: counts and totals are summed and the decode samples
// appended, then the per-frame figures are worked out again from the summed totals. Merged slices
// are therefore weighted by their frames and are never an average of averages.
void BareResult::add(const BareResult &o)
{
    frames += o.frames;
    late += o.late;
    decodeMs.insert(decodeMs.end(), o.decodeMs.begin(), o.decodeMs.end());
    decodeUs += o.decodeUs;
    threadsUs += o.threadsUs;
    updatePerFrame();
}

void BareResult::updatePerFrame()
{
    // cpuPerFrameMs and threadCpuMs get the same figure, the decoding threads' whole CPU changed
    // from microseconds to milliseconds and taken per frame. decodeCpuMs covers only the send and
    // receive calls.
    cpuPerFrameMs = threadCpuMs = perFrame(threadsUs / 1000.0, frames);
    decodeCpuMs = perFrame(decodeUs / 1000.0, frames);
}

BareDecoders::BareDecoders(const Loop &loop, int streams)
    : m_loop(loop)
{
    // The vector is sized before any thread starts and is not resized afterwards, so the Stream
    // reference each thread captures stays valid.
    m_streams.resize(size_t(streams));
    std::vector<std::thread> threads;
    for (Stream &st : m_streams) {
        threads.emplace_back([this, &st] {
            const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
            st.ctx = avcodec_alloc_context3(codec);
            // One libavcodec thread per context keeps all of a stream's decoding on that stream's
            // own thread, where threadCpuUs measures it.
            st.ctx->thread_count = 1;
            avcodec_open2(st.ctx, codec, nullptr);
            st.parser = av_parser_init(AV_CODEC_ID_H264);
            // With complete frames set, the parser hands out each input as a whole frame at once
            // and does not wait for the start of the next frame.
            st.parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
            st.pkt = av_packet_alloc();
            st.frame = av_frame_alloc();
            // One pass of the loop unpaced first: the console's figures are
            // taken after its sessions run too, so neither side pays the
            // decoder's first allocations and its first key frame.
            double unused = 0;
            for (long i = 0; i < m_loop.frames.size(); ++i)
                decode(st, i, unused, [](qint64) {});
            // Run carries on from the index after the warm-up pass. Packet 0 is the only one with
            // the configuration prepended, so it is never fed again. Indexes wrap over the loop in
            // decode.
            st.next = m_loop.frames.size();
        });
    }
    // The constructor returns only after every stream has opened its decoder and finished its
    // warm-up pass.
    for (auto &t : threads)
        t.join();
}

BareDecoders::~BareDecoders()
{
    for (Stream &st : m_streams) {
        av_frame_free(&st.frame);
        av_packet_free(&st.pkt);
        av_parser_close(st.parser);
        avcodec_free_context(&st.ctx);
    }
}

BareResult BareDecoders::run(double seconds)
{
    std::atomic<long> frames{0}, late{0};
    std::mutex samplesMutex;
    BareResult r;
    const int streams = int(m_streams.size());
    std::vector<std::thread> threads;
    for (int s = 0; s < streams; ++s) {
        threads.emplace_back([&, s] {
            Stream &st = m_streams[size_t(s)];
            std::vector<double> samples;
            double cpuUs = 0;
            // At 30 fps the interval is 33,333,333 ns. With 4 streams, stream 2's ticks start
            // 16,666,666 ns after stream 0's.
            const qint64 intervalNs = 1000000000LL / m_loop.fps;
            const double threadStartUs = threadCpuUs();
            QElapsedTimer clock;
            clock.start();
            const qint64 offset = intervalNs * s / qMax(1, streams); // streams are not in phase
            for (long i = 0;; ++i) {
                const qint64 due = offset + i * intervalNs;
                // A tick due after the run's length ends the thread. For 2 seconds at 30 fps,
                // stream 0 decodes 61 packets, and its last tick is due at 1,999,999,980 ns.
                if (due > qint64(seconds * 1e9))
                    break;
                // A tick that has already passed, for example after a slow decode, is decoded at
                // once with no sleep. The stream catches up and drops no packets.
                const qint64 wait = due - clock.nsecsElapsed();
                if (wait > 0)
                    std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
                decode(st, st.next++, cpuUs, [&](qint64 t0) {
                    // The sample is the wall time in milliseconds from just before the send to
                    // this frame coming out.
                    samples.push_back(double(monoUs() * 1000 - t0) / 1e6);
                    ++frames;
                    // A frame is counted late when it comes out more than one whole interval after
                    // its tick.
                    if (clock.nsecsElapsed() - due > intervalNs)
                        ++late;
                });
            }
            const double threadUs = threadCpuUs() - threadStartUs;
            // Each thread merges its samples and totals only once, under the mutex, so the
            // per-frame path takes no lock.
            std::lock_guard<std::mutex> lock(samplesMutex);
            r.decodeMs.insert(r.decodeMs.end(), samples.begin(), samples.end());
            r.decodeUs += cpuUs;
            r.threadsUs += threadUs;
        });
    }
    for (auto &t : threads)
        t.join();
    r.frames = frames;
    r.late = late;
    r.updatePerFrame();
    return r;
}

void BareDecoders::decode(Stream &st, long i, double &cpuUs, const std::function<void(qint64 startNs)> &onFrame)
{
    QByteArray data = m_loop.frames.at(int(i % m_loop.frames.size()));
    if (i == 0)
        data.prepend(m_loop.config);
    // Zeroed padding is appended because libavcodec may read past the end of its input. It is kept
    // out of left, so the parser is never given it as data.
    data.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
    const uint8_t *in = reinterpret_cast<const uint8_t *>(data.constData());
    int left = data.size() - AV_INPUT_BUFFER_PADDING_SIZE;
    while (left > 0) {
        uint8_t *out = nullptr;
        int outSize = 0;
        const int used =
            av_parser_parse2(st.parser, st.ctx, &out, &outSize, in, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        in += used;
        left -= used;
        // If the parser has not produced a frame yet, the loop goes on with the input that is
        // left.
        if (outSize <= 0)
            continue;
        st.pkt->data = out;
        st.pkt->size = outSize;
        // t0 is read just before the send, so both the wall sample and the CPU delta cover send
        // and receive together.
        const qint64 t0 = monoUs() * 1000;
        const double c0 = threadCpuUs();
        if (avcodec_send_packet(st.ctx, st.pkt) == 0) {
            while (avcodec_receive_frame(st.ctx, st.frame) == 0) {
                cpuUs += threadCpuUs() - c0;
                onFrame(t0);
            }
        }
    }
}

} // namespace bench

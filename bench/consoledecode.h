// The console decode benchmark: N sessions of the console's core mirroring
// simulated phones, measured in slices between the bare decoders' slices,
// with each frame's latency from the phone's socket to a video surface.
#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

namespace bench {

struct BareResult;
struct Loop;

struct ConsoleResult
{
    double cpuPerFrameMs = 0;
    double demuxerCpuMs = 0; // demuxer threads (read, parse, decode), per frame
    double mainCpuMs = 0;    // the session (user-interface) thread, per frame
    double othersCores = 0;  // phonesim and the adb server, in cores
    double consoleCores = 0;
    long sent = 0;
    long delivered = 0;
    long skipped = 0;
    long late = 0;
    int connected = 0;
    double connectS = 0;    // first connection asked → every session connected
    long startupBehind = 0; // frames skipped or late between the first connection and the window
    double caughtUpS = 0;   // all connected → the last frame sent that was still behind
    long rssBeforeKb = 0;
    long rssAfterKb = 0;
    std::vector<double> latencyMs;                     // phone's last byte written → surface
    std::vector<double> qtBufferMs;                    // packet handed to the socket → written
    std::vector<std::pair<qint64, qint64>> windows;    // measured console slices (monotonic µs)
    std::vector<double> consoleSlicesMs, bareSlicesMs; // CPU per frame of each slice
};

// `phones` sessions of the replay loop in `loopFile`; `rounds` console slices
// over `seconds` in all, each between two bare slices of the same length,
// whose figures are added to *bareOut.
ConsoleResult consoleDecode(const QString &loopFile, const Loop &loop, int phones, double seconds, int rounds,
                            BareResult *bareOut);

} // namespace bench

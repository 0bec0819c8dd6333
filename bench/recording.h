// Recording every mirrored phone: many replay phones through the real mirror
// manager, measured in slices without and with all of them recorded (slices
// in turn, so that the machine's drift falls on both sides alike).
#pragma once

#include <QString>

namespace bench {

struct RecordResult
{
    int connected = 0;
    int recorded = 0;
    double plainCpuPerFrameMs = 0;     // the console's CPU per received frame, nothing recorded
    double recordingCpuPerFrameMs = 0; // the same while every phone is recorded
    double ratio = 0;                  // median over the recorded slices against the plain slices beside them
    long plainFrames = 0;
    long recordedFrames = 0;
    double megabytesWritten = 0;
};

RecordResult recordingGrid(const QString &loopFile, int phones, double seconds, int rounds);

} // namespace bench

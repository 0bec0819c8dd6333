// What one session's video stream did since the last look: bytes and frames
// received, frames shown and skipped, and the time from each packet's arrival
// to its picture reaching the observers.
#pragma once

#include <QVector>
#include <QtGlobal>

namespace qsc {

struct StreamTotals
{
    quint64 bytes = 0;   // video payload received, in total
    quint64 decoded = 0; // frames out of the decoder, in total
    quint64 taken = 0;   // frames handed to the observers, in total
    quint64 skipped = 0; // frames replaced before they were handed on, in total
    bool controlUp = false;
    // Microseconds from arrival to the observers, of the frames since the last look.
    QVector<qint32> latenciesUs;
};

} // namespace qsc

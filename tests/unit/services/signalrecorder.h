// Records every report of a command service as one line of text, in order,
// so a test can compare the whole sequence at once.
#pragma once

#include "services/adbcommandbridge.h"

#include <QObject>
#include <QStringList>

// Subscribes to the four reports of an AdbCommandBridge and turns each one into a line appended to
// lines, in the order the signals arrive. A test can then compare the whole list at once or count
// lines by prefix. A result line holds the tag, the serial, ok or fail, and the output in
// brackets. A progress line holds done/total.
class SignalRecorder : public QObject
{
public:
    explicit SignalRecorder(AdbCommandBridge *bridge)
    {
        connect(bridge, &AdbCommandBridge::commandResult, this,
                [this](const QString &tag, const QString &serial, const QString &output, bool ok) {
                    lines << QStringLiteral("result %1 %2 %3 [%4]").arg(tag, serial, ok ? "ok" : "fail", output);
                });
        connect(bridge, &AdbCommandBridge::commandBatchFinished, this,
                [this](const QString &tag) { lines << QStringLiteral("batch %1").arg(tag); });
        connect(bridge, &AdbCommandBridge::pushProgress, this,
                [this](const QString &tag, const QString &serial, int done, int total) {
                    lines << QStringLiteral("progress %1 %2 %3/%4").arg(tag, serial).arg(done).arg(total);
                });
        connect(bridge, &AdbCommandBridge::pushFinished, this,
                [this](const QString &tag) { lines << QStringLiteral("pushed %1").arg(tag); });
    }

    // Counts lines that begin with prefix. So "batch" counts every batch end whatever its tag,
    // while a longer prefix such as "result c A fail [before crash]" picks out one exact report.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &l : lines)
            n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }

    QStringList lines;
};

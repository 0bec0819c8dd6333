// The rules by which a text file of adb command lines becomes commands for
// every selected phone: batch-file comments, echo and variable lines are
// skipped, a leading "adb" and device options are dropped (the targets are
// always the selected phones), and a bare device command runs under "shell".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace scriptlines {

// Longer lines are refused: adb's oldest devices take 4 KiB per command.
constexpr int kMaxLineLength = 4000;

// Words of one line; quotes group words and are not kept, an unclosed quote
// runs to the end of the line.
QStringList splitScriptArgs(const QString &line);

// The adb arguments of one line, empty when the line is skipped.
QStringList commandOfLine(const QString &line);

struct Script
{
    QList<QStringList> commands; // in file order
    int tooLongLine = 0;         // 1-based number of the first line over the limit, 0: none
};

Script parseAdbScript(const QString &text);

} // namespace scriptlines

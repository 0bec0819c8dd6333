// One line of a phone's log as `logcat -v threadtime` writes it: the text as
// it came, and where its time, process, thread, level, tag and message sit.
// A line of another form (a header, a wrapped message) keeps its text with
// no level, so nothing the phone wrote is lost.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

namespace logs {

struct LogLine
{
    QString text;
    char level = 0; // 'V', 'D', 'I', 'W', 'E', 'F'; 0 when the line is no threadtime line
    int pid = 0;
    int tid = 0;
    int timeLength = 0; // the time is text.left(timeLength)
    int tagStart = 0;
    int tagLength = 0;
    int messageStart = 0;

    bool parsed() const { return level != 0; }
    QString time() const { return text.left(timeLength); }
    QString tag() const { return text.mid(tagStart, tagLength); }
    QString message() const { return parsed() ? text.mid(messageStart) : text; }
};

// Parses one line without its line end. A line with a year ("2026-12-17 …")
// is read too; "A" (assert) reads as 'F'.
LogLine parseThreadtime(const QString &line);

// 0 (verbose) … 5 (fatal); -1 for a line without a level.
int levelRank(char level);
// The level letter of a rank, 'V' … 'F'.
char levelOfRank(int rank);

using LogLines = QVector<LogLine>;

} // namespace logs

Q_DECLARE_METATYPE(logs::LogLines)

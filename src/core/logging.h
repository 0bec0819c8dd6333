// The debug log beside the executable. The message handler is entered from
// every thread that logs (demuxer threads too), so writes are serialised and
// lines never interleave.
#pragma once

#include <QString>
#include <QtGlobal>

namespace logging {

constexpr int kMaxMessageLength = 4096;
constexpr quint32 kDebugFlushEvery = 32;

// Opens (truncating) the log file and installs varelMsgHandler. Returns false
// when the file cannot be opened; Qt's default output then stays in force.
bool open(const QString &path);

// Flushes and closes the log; later messages are dropped.
void close();

// The log line for one message, without the time prefix's dependence on the
// clock: `time` is inserted as given.
QString formatLine(const QString &time, QtMsgType type, const QString &message, const char *file, int line);

} // namespace logging

void varelMsgHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

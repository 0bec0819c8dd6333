/*
 * Routes Qt's messages into one log file. open() truncates the file and installs the handler. The
 * handler formats each message with its time, level, text and source position. close() flushes and
 * closes the file. All three share the file, its debug line counter and the mutex that guards
 * both. Debug messages are dropped unless the verbose variable is set, and they are flushed only
 * every few lines, while every other level is flushed at once.
 */
#include "logging.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

namespace {
QFile g_logFile;
// Counts debug lines written since the last open, and is used only to space out their flushes.
quint32 g_logLines = 0;
QMutex g_logMutex;

// Read once, on the first message; later changes to the environment are ignored.
bool verboseLogging()
{
    static const bool verbose = !qEnvironmentVariableIsEmpty("VAREL_VERBOSE_LOG");
    return verbose;
}

QLatin1String levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QLatin1String("DEBUG");
    case QtWarningMsg: return QLatin1String("WARN");
    case QtCriticalMsg: return QLatin1String("CRITICAL");
    case QtFatalMsg: return QLatin1String("FATAL");
    case QtInfoMsg:
    default: return QLatin1String("INFO");
    }
}
} // namespace

namespace logging {

bool open(const QString &path)
{
    QMutexLocker lock(&g_logMutex);
    if (g_logFile.isOpen())
        g_logFile.close();
    g_logFile.setFileName(path);
    if (!g_logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    g_logLines = 0;
    // The handler locks this same non-recursive mutex, so it is released before the handler is
    // installed.
    lock.unlock();
    qInstallMessageHandler(varelMsgHandler);
    return true;
}

void close()
{
    QMutexLocker lock(&g_logMutex);
    if (g_logFile.isOpen()) {
        g_logFile.flush();
        g_logFile.close();
    }
}

QString formatLine(const QString &time, QtMsgType type, const QString &message, const char *file, int line)
{
    QString text = message;
    // A message longer than kMaxMessageLength keeps exactly that many characters and then gains
    // the marker, so the text can exceed the limit by the marker's length.
    if (text.size() > kMaxMessageLength) {
        text.truncate(kMaxMessageLength);
        text += QLatin1String("...[truncated]");
    }
    // Concatenation, not QString::arg: placeholders inside the message stay as they are.
    return QLatin1Char('[') + time + QLatin1String("][") + levelWord(type) + QLatin1String("] ") + text
           + QLatin1String(" (") + QString::fromUtf8(file ? file : "") + QLatin1Char(':')
           + QString::number(line) + QLatin1String(")\n");
}

} // namespace logging

void varelMsgHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Checked before any formatting, so a suppressed debug message costs no string work.
    if (type == QtDebugMsg && !verboseLogging())
        return;
    const QString line = logging::formatLine(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")), type,
                                             message, context.file, context.line);
    const QByteArray bytes = line.toUtf8();

    // Formatting happens outside the lock, and only the write and the counter are serialized; a
    // message that arrives while no file is open is dropped.
    QMutexLocker lock(&g_logMutex);
    if (!g_logFile.isOpen())
        return;
    g_logFile.write(bytes);
    if (type == QtDebugMsg) {
        // With kDebugFlushEvery set to N, debug lines N, 2N, 3N and so on trigger a flush, so up
        // to N-1 debug lines can sit unflushed in the buffer.
        if (++g_logLines % logging::kDebugFlushEvery == 0)
            g_logFile.flush();
    } else {
        g_logFile.flush();
    }
}

#include "logging.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {
QFile g_logFile;
quint32 g_logLines = 0;
QMutex g_logMutex;

// Read once, on the first message; later changes to the environment are ignored.
bool verboseLogging()
{
    static const bool verbose = !qEnvironmentVariableIsEmpty("VAREL_VERBOSE_LOG");
    return verbose;
}

// The local time as hh:mm:ss.zzz. Made here rather than with QTime::toString,
// which goes through the system locale: a line from a thread's first message
// came out with an empty time while another thread set that locale up.
QString timestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
#ifdef Q_OS_WIN
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, millis);
    return QString::fromLatin1(text);
}

QLatin1String levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QLatin1String("DEBUG");
    case QtWarningMsg:
        return QLatin1String("WARN");
    case QtCriticalMsg:
        return QLatin1String("CRITICAL");
    case QtFatalMsg:
        return QLatin1String("FATAL");
    case QtInfoMsg:
    default:
        return QLatin1String("INFO");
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
    if (text.size() > kMaxMessageLength) {
        text.truncate(kMaxMessageLength);
        text += QLatin1String("...[truncated]");
    }
    // Concatenation, not QString::arg: placeholders inside the message stay as they are.
    return QLatin1Char('[') + time + QLatin1String("][") + levelWord(type) + QLatin1String("] ") + text +
           QLatin1String(" (") + QString::fromUtf8(file ? file : "") + QLatin1Char(':') + QString::number(line) +
           QLatin1String(")\n");
}

} // namespace logging

void varelMsgHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && !verboseLogging())
        return;
    const QString line = logging::formatLine(timestamp(), type, message, context.file, context.line);
    const QByteArray bytes = line.toUtf8();

    QMutexLocker lock(&g_logMutex);
    if (!g_logFile.isOpen())
        return;
    g_logFile.write(bytes);
    if (type == QtDebugMsg) {
        if (++g_logLines % logging::kDebugFlushEvery == 0)
            g_logFile.flush();
    } else {
        g_logFile.flush();
    }
}

/*
 * Gives the platform's adb executable name and the folder that holds a given adb program, whether
 * it is named by a path or by a bare name.
 */
#include "platform.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString adbExecutableName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("adb.exe");
#else
    return QStringLiteral("adb");
#endif
}

QString adbFolder(const QString &adbProgram)
{
    // Either separator marks a path, so no PATH search is made.
    if (adbProgram.contains(QLatin1Char('/')) || adbProgram.contains(QLatin1Char('\\')))
        return QFileInfo(adbProgram).absolutePath();
    const QString found = QStandardPaths::findExecutable(adbProgram);
    return found.isEmpty() ? QString() : QFileInfo(found).absolutePath();
}

} // namespace platform

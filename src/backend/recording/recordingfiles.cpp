/*
 * Decides where recordings go and what each file is called. A configured path wins; otherwise a
 * default is built from the movies folder, the home folder or the program folder, in that order.
 * File names reuse the device's timestamped screenshot naming, with '@' and '/' replaced and later
 * parts numbered.
 */
#include "recording/recordingfiles.h"

#include "configtable.h"
#include "session/device.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace recording {

// Separators are normalised to '/'. Example: a movies folder "D:\Videos" gives
// "D:/Videos/VarelGroupControl"; with neither a movies nor a home folder the result is "<program
// folder>/recordings", without the program's folder name.
QString defaultFolderFor(const QString &moviesLocation, const QString &home, const QString &programFolder)
{
    const QString sub = QLatin1Char('/') + QLatin1String(kFolderName);
    if (!moviesLocation.isEmpty())
        return QDir::fromNativeSeparators(moviesLocation) + sub;
    if (!home.isEmpty())
        return QDir::fromNativeSeparators(home) + QStringLiteral("/Videos") + sub;
    return QDir::fromNativeSeparators(programFolder) + QStringLiteral("/recordings");
}

QString folder()
{
    // A setting holding only whitespace counts as unset.
    const QString chosen = config::read(config::Key::RecordPath).toString().trimmed();
    if (!chosen.isEmpty())
        return QDir::fromNativeSeparators(chosen);
    return defaultFolderFor(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation), QDir::homePath(),
                            QCoreApplication::applicationDirPath());
}

QString fileName(const QString &serial, const QDateTime &started, int part, const QString &suffix)
{
    // The serial of a network phone holds ':' and '.', which the screenshot
    // name makes '_'; a remote phone's "@host:port" as well.
    QString name = qsc::Device::timestampedName(serial, started);
    name.replace(QLatin1Char('@'), QLatin1Char('_'));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    // Part 1 keeps the bare name; part 3 adds "_3" before the suffix.
    if (part > 1)
        name += QLatin1Char('_') + QString::number(part);
    return name + suffix;
}

} // namespace recording

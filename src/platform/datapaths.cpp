/*
 * Resolves where the program's files live from explicit inputs: the program folder, the XDG
 * variables and the home folder. Thin wrappers read these inputs from the running process. Program
 * files are searched in a fixed order and the first existing one wins. Operator files and the
 * debug log go beside the executable only when that folder is not an installed bin/ and a test
 * write there succeeds; otherwise they go into the user's XDG folders.
 */
#include "datapaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

const QString kLogName = QStringLiteral("varel_debug.log");

bool folderWritable(const QString &folder)
{
    // QFileInfo::isWritable looks at permission bits only; a read-only mount
    // or a folder owned by root passes it for some users. Trying is exact.
    QFile probe(folder + QStringLiteral("/.varel-write-probe"));
    // Opening for writing creates the probe file, and it is removed again so the check leaves
    // nothing behind. A failed open returns false, which sends files to the user folders.
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

// XDG base directories given as relative paths are ignored.
QString xdgFolder(const QString &value, const QString &home, const QString &homeDefault)
{
    // An empty or relative value falls back to home plus the default. For example, value "data",
    // home /home/u and default /.local/share give /home/u/.local/share/varelgroupcontrol after
    // cleanPath.
    const QString base = !value.isEmpty() && QDir::isAbsolutePath(value) ? value : home + homeDefault;
    return QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(kDataFolderName));
}

} // namespace

QString installedDataFolder(const QString &appDir)
{
    return QDir::cleanPath(appDir + QStringLiteral("/../share/") + QLatin1String(kDataFolderName));
}

bool runsFromInstalledLayout(const QString &appDir)
{
    // Both tests must pass: a folder named bin, such as one in a build tree, counts only when
    // ../share/<data folder> exists as a directory.
    return QDir(appDir).dirName() == QLatin1String("bin") && QFileInfo(installedDataFolder(appDir)).isDir();
}

namespace {
// An installed program's bin/ takes no logs or operator files, even when it
// can be written (root, a prefix in the home folder).
bool keepsOwnFiles(const QString &appDir)
{
    return !runsFromInstalledLayout(appDir) && folderWritable(appDir);
}
} // namespace

QString userDataFolder(const QString &xdgDataHome, const QString &home)
{
    return xdgFolder(xdgDataHome, home, QStringLiteral("/.local/share"));
}

QString userDataFolder()
{
    return userDataFolder(qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
}

QStringList programFileCandidates(const QString &appDir, const QString &userData, const QString &fileName)
{
    // The program's own folder comes first, and an empty userData skips the user folder, so the
    // list has two or three entries.
    QStringList candidates{QDir::cleanPath(appDir + QLatin1Char('/') + fileName)};
    if (!userData.isEmpty())
        candidates << QDir::cleanPath(userData + QLatin1Char('/') + fileName);
    candidates << installedDataFolder(appDir) + QLatin1Char('/') + fileName;
    return candidates;
}

QString findProgramFile(const QString &appDir, const QString &userData, const QString &fileName)
{
    for (const QString &candidate : programFileCandidates(appDir, userData, fileName)) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

QString findProgramFile(const QString &fileName)
{
    return findProgramFile(QCoreApplication::applicationDirPath(), userDataFolder(), fileName);
}

QString programFilePath(const QString &fileName)
{
    const QString found = findProgramFile(fileName);
    return found.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName : found;
}

QString operatorFileFolder(const QString &appDir, const QString &userData)
{
    return keepsOwnFiles(appDir) ? QDir::cleanPath(appDir) : QDir::cleanPath(userData);
}

QString userStateFolder(const QString &xdgStateHome, const QString &home)
{
    return xdgFolder(xdgStateHome, home, QStringLiteral("/.local/state"));
}

QString debugLogPath(const QString &appDir, const QString &xdgStateHome, const QString &home)
{
    if (keepsOwnFiles(appDir))
        return QDir::cleanPath(appDir + QLatin1Char('/') + kLogName);
    const QString state = userStateFolder(xdgStateHome, home);
    // The state folder is created here because, unlike appDir, it may not exist yet.
    QDir().mkpath(state);
    return state + QLatin1Char('/') + kLogName;
}

} // namespace platform

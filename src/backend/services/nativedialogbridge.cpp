/*
 * Resolves the program's folders from environment and platform inputs and creates each one before
 * returning it with native separators. The static rules userDataFolderFor, screenshotFolderFor and
 * normalizePath work on explicit inputs; the instance methods feed them the live environment and
 * then create the folder. Picking, opening and showing go through the platform helpers, with paths
 * converted to "/" separators first.
 */
#include "services/nativedialogbridge.h"

#include "appidentity.h"
#include "datapaths.h"
#include "desktopservices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString kDataFolderName = QStringLiteral("VarelMirror");

// Lexical parent: the per-application folder need not exist yet on a first run.
bool stepUp(QString &path)
{
    // Returns false and leaves `path` unchanged at a root or with no slash; "/a" becomes "/",
    // "C:/Users/u" becomes "C:/Users".
    const QString clean = QDir::cleanPath(path);
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || QDir(clean).isRoot())
        return false;
    path = slash == 0 ? QStringLiteral("/") : clean.left(slash);
    return true;
}

QString makeFolder(const QString &path)
{
    // The cleaned path comes back whatever mkpath reports.
    QDir().mkpath(path);
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

} // namespace

NativeDialogBridge::NativeDialogBridge(QObject *parent)
    : QObject(parent)
{
}

QString NativeDialogBridge::appTitle() const
{
    return appidentity::displayName();
}

QString NativeDialogBridge::normalizePath(const QString &path)
{
    QString text = path.trimmed();
    if (text.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        text = QUrl(text).toLocalFile();
    return QDir::toNativeSeparators(text);
}

QString NativeDialogBridge::userDataFolderFor(const QString &appData, const QString &appDataLocation,
                                              const QString &programFolder)
{
    if (!appData.isEmpty())
        return QDir::fromNativeSeparators(appData) + QLatin1Char('/') + kDataFolderName;
    QString roaming = QDir::fromNativeSeparators(appDataLocation);
    // Both steps must succeed: "/home/u/.local/share/Org/App" goes up twice to
    // "/home/u/.local/share", giving "/home/u/.local/share/VarelMirror"; "/a/b" reaches "/", which
    // already ends in a slash, giving "/VarelMirror"; "/a" cannot step twice and falls through to
    // the program folder.
    if (!roaming.isEmpty() && stepUp(roaming) && stepUp(roaming))
        return (roaming.endsWith(QLatin1Char('/')) ? roaming : roaming + QLatin1Char('/')) + kDataFolderName;
    return QDir::fromNativeSeparators(programFolder) + QStringLiteral("/userdata");
}

QString NativeDialogBridge::screenshotFolderFor(const QString &picturesLocation, const QString &home,
                                                const QString &programFolder)
{
    if (!picturesLocation.isEmpty())
        return QDir::fromNativeSeparators(picturesLocation);
    if (!home.isEmpty())
        return QDir::fromNativeSeparators(home) + QStringLiteral("/Pictures");
    return QDir::fromNativeSeparators(programFolder) + QStringLiteral("/screenshots");
}

QString NativeDialogBridge::localDataPath() const
{
    const QString root = userDataFolderFor(qEnvironmentVariable("APPDATA"),
                                           QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                           QCoreApplication::applicationDirPath());
    // The three subfolders are made on every call; mkpath also creates the root, which makeFolder
    // then cleans and converts.
    for (const char *sub : {"db", "logs", "remotekeys"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    return makeFolder(root);
}

QString NativeDialogBridge::scriptsPath() const
{
    // Created on every call, like the other folders.
    return makeFolder(platform::operatorFileFolder(QCoreApplication::applicationDirPath(), platform::userDataFolder()) +
                      QStringLiteral("/scripts"));
}

QString NativeDialogBridge::scriptsFolderUrl() const
{
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(scriptsPath())).toString(QUrl::FullyEncoded);
}

QString NativeDialogBridge::screenshotPath() const
{
    return makeFolder(screenshotFolderFor(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                          QDir::homePath(), QCoreApplication::applicationDirPath()));
}

QString NativeDialogBridge::getExistingDirectory(const QString &title, const QString &startPath) const
{
    // normalizePath gives native separators, converted back to "/" here; an empty start means the
    // home folder.
    QString start = QDir::fromNativeSeparators(normalizePath(startPath));
    if (start.isEmpty())
        start = QDir::homePath();
    // An unusable start folder leaves the picker at its own default.
    if (!QFileInfo(start).isDir())
        start.clear();
    return QDir::fromNativeSeparators(platform::pickFolder(title, start));
}

bool NativeDialogBridge::hasFolderPicker() const
{
    return platform::folderPickerAvailable();
}

QString NativeDialogBridge::localPathOf(const QString &url) const
{
    return QDir::fromNativeSeparators(normalizePath(url));
}

void NativeDialogBridge::openPath(const QString &path) const
{
    QString target = QDir::fromNativeSeparators(normalizePath(path));
    // An empty path opens the user-data folder, which localDataPath has just created.
    if (target.isEmpty())
        target = QDir::fromNativeSeparators(normalizePath(localDataPath()));
    // A missing target is created as a folder even when it names a file; if creation fails, the
    // exists check below returns without opening anything.
    if (!QFileInfo::exists(target))
        QDir().mkpath(target);
    const QFileInfo info(target);
    if (!info.exists())
        return;
    if (info.isDir())
        platform::openFolder(info.absoluteFilePath());
    else
        platform::showFileSelected(info.absoluteFilePath());
}

/*
 * Drives the update flow in two asynchronous stages that share the parsed manifest. checkForUpdate
 * fetches and parses the manifest, then signals an offer, no update or a failure. startDownload
 * streams the offered package into a file, and onDownloadFinished checks that it stayed on HTTPS
 * and matches the manifest's SHA-256. m_manifestSecure is set only by an accepted manifest and
 * gates canInstallInApp and startDownload, so a check must succeed before any download is
 * accepted. A new request of either kind aborts the one before it, and each finish handler ignores
 * replies that are no longer current.
 */
#include "online/updatebridge.h"

#include "appidentity.h"
#include "configtable.h"
#include "datapaths.h"
#include "online/jsonbody.h"
#include "online/linkconfig.h"
#include "online/onlinebuiltins.h"
#include "online/onlinenetwork.h"
#include "settingsstore.h"
#include "updateinstaller.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

UpdateBridge::UpdateBridge(QObject *parent)
    : UpdateBridge(online::manifestUrl(), parent)
{
}

UpdateBridge::UpdateBridge(const QString &manifestUrl, QObject *parent)
    : QObject(parent)
    , m_manifestUrl(manifestUrl)
{
    // This runs in the constructor so the extra test authority is already in the default SSL
    // configuration before the first request goes out.
    online::trustTestAuthority();
    // These default to the running program; setInstallTarget may replace them before startInstall.
    m_appDir = QCoreApplication::applicationDirPath();
    m_exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    m_pid = QCoreApplication::applicationPid();
}

UpdateBridge::~UpdateBridge()
{
    // Cancelling aborts the reply and also removes the partial file, so nothing is left on disk.
    if (m_downloadReply)
        cancelDownload();
}

void UpdateBridge::setInstallTarget(const QString &appDir, const QString &exe, qint64 pid)
{
    m_appDir = appDir;
    m_exe = exe;
    m_pid = pid;
}

QString UpdateBridge::currentVersion() const
{
    const QString version = QCoreApplication::applicationVersion();
    // Falls back to the built-in version when the application sets none.
    return version.isEmpty() ? QString::fromLatin1(appidentity::kVersion) : version;
}

QString UpdateBridge::skipVersion() const
{
    return config::value<QString>(config::Key::SkipUpgradeVersion);
}

void UpdateBridge::setSkipVersion(const QString &version)
{
    config::write(config::Key::SkipUpgradeVersion, version);
    varelSettings()->sync();
}

int UpdateBridge::compareVersions(const QString &a, const QString &b) const
{
    return online::compareVersions(a, b);
}

bool UpdateBridge::comesSecurely(const QUrl &url) const
{
    // m_manifestSecure stays false until a manifest that came over HTTPS has been accepted, so
    // before any successful check every address is refused.
    return m_manifestSecure && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool UpdateBridge::canInstallInApp(const QString &url) const
{
    // This is also false when the program runs from an installed layout, which startInstall
    // refuses to replace.
    return online::isPackageUrl(url) && comesSecurely(QUrl(url.trimmed())) &&
           !platform::runsFromInstalledLayout(m_appDir);
}

void UpdateBridge::checkForUpdate()
{
    // The pointer is cleared before abort, which emits finished at once; the old reply's handler
    // then sees it is no longer current and returns without signalling.
    if (m_manifestReply) {
        QNetworkReply *old = m_manifestReply;
        m_manifestReply = nullptr;
        old->abort();
    }
    // An empty address makes the check do nothing, and no signal is emitted.
    if (m_manifestUrl.isEmpty())
        return;
    const QUrl url(m_manifestUrl);
    qInfo().noquote() << "[Update] check" << m_manifestUrl;
    QNetworkReply *reply = online::managerFor(m_network, this)->get(online::makeRequest(url));
    m_manifestReply = reply;
    // A manifest is small; a body past the limit is refused, not buffered.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > online::kMaxBodyBytes) {
            // The property marks the abort, so the finish handler reports an invalid manifest
            // rather than the cancellation error that abort leaves.
            reply->setProperty("varelTooLarge", true);
            reply->abort();
        }
    });
    // The requested address is captured so the handler can compare it with where the reply ended
    // after redirects.
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { onManifestFinished(reply, url); });
}

void UpdateBridge::onManifestFinished(QNetworkReply *reply, const QUrl &requested)
{
    // deleteLater is scheduled first, so every return path below still frees the reply, stale ones
    // included.
    reply->deleteLater();
    if (reply != m_manifestReply)
        return;
    m_manifestReply = nullptr;
    if (reply->property("varelTooLarge").toBool()) {
        qWarning() << "[Update] manifest failed: larger than" << online::kMaxBodyBytes << "bytes";
        emit updateCheckFailed(QStringLiteral("Invalid update manifest"));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "[Update] manifest failed:" << reply->errorString();
        emit updateCheckFailed(reply->errorString());
        return;
    }
    const bool secure = online::cameOverHttps(requested, reply);
    online::UpdateManifest manifest = online::parseUpdateManifest(reply->readAll());
    // The offer's text is shown as rich text: formatting and web links only.
    manifest.notes = online::sanitizeRichText(manifest.notes);
    // A manifest is valid with a version and an address; a missing SHA-256 is only caught when a
    // download is verified.
    if (!manifest.isValid()) {
        qWarning() << "[Update] manifest failed: Invalid update manifest";
        emit updateCheckFailed(QStringLiteral("Invalid update manifest"));
        return;
    }
    // The manifest is stored only when valid, so a bad manifest leaves the previous offer and its
    // security flag in place.
    m_manifest = manifest;
    m_manifestSecure = secure;
    const QString skipped = skipVersion().isEmpty() ? QStringLiteral("0.0.0.0") : skipVersion();
    if (!manifest.must && online::compareVersions(skipped, manifest.version) >= 0) {
        emit noUpdate();
        return;
    }
    // Even a must manifest needs a version above the current one: offered 6.1.1 against current
    // 6.1.1 gives noUpdate.
    if (online::compareVersions(currentVersion(), manifest.version) < 0)
        emit updateAvailable(manifest.version, manifest.must, manifest.notes, manifest.url, manifest.downcode);
    else
        emit noUpdate();
}

QString UpdateBridge::downloadFolder() const
{
    // A folder set through setDownloadFolder wins over the default.
    if (!m_downloadFolder.isEmpty())
        return m_downloadFolder;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::tempPath() : downloads;
}

void UpdateBridge::dropDownload()
{
    if (m_downloadReply) {
        // The pointer is cleared before abort, so the finished and readyRead handlers that abort
        // triggers treat the reply as stale and report nothing.
        QNetworkReply *old = m_downloadReply;
        m_downloadReply = nullptr;
        old->abort();
    }
    if (m_downloadFile.isOpen())
        m_downloadFile.close();
}

void UpdateBridge::deleteDownloadedFile()
{
    // The file is removed from disk, and m_downloadSecure is cleared so startInstall refuses until
    // a new download succeeds.
    if (!m_downloadedPath.isEmpty())
        QFile::remove(m_downloadedPath);
    m_downloadedPath.clear();
    m_downloadSecure = false;
}

void UpdateBridge::failDownload(const QString &error)
{
    dropDownload();
    deleteDownloadedFile();
    emit downloadFinished(false, error);
}

void UpdateBridge::startDownload(const QString &urlText)
{
    // Any earlier download, finished or not, is aborted and its file removed, so at most one
    // package file is kept.
    dropDownload();
    deleteDownloadedFile();
    const QUrl url(urlText.trimmed());
    // The download is refused unless both this address and the accepted manifest used HTTPS.
    if (!comesSecurely(url)) {
        qWarning().noquote() << "[Update] download refused, not an HTTPS package from an HTTPS manifest:" << urlText;
        emit downloadFinished(false, tr("The program installs only packages that came over HTTPS"));
        return;
    }
    const QString folder = downloadFolder();
    if (!QDir().mkpath(folder)) {
        emit downloadFinished(false, tr("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // The process id in the name keeps two running copies from sharing one file, and
    // packageFileName keeps the name free of path parts. Example: pid 4242 and ".../setup.exe"
    // give "varel_update_4242_setup.exe".
    const QString path = QDir(folder).filePath(
        QStringLiteral("varel_update_%1_%2").arg(QCoreApplication::applicationPid()).arg(online::packageFileName(url)));
    m_downloadFile.setFileName(path);
    if (!m_downloadFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit downloadFinished(false, m_downloadFile.errorString());
        return;
    }
    // The path is recorded before the request, so any failure from here on removes the partial
    // file.
    m_downloadedPath = path;
    QNetworkReply *reply = online::managerFor(m_network, this)->get(online::makeRequest(url));
    m_downloadReply = reply;
    qInfo().noquote() << "[Update] download" << url.toString() << "->" << path;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (reply == m_downloadReply)
            emit downloadProgress(received, total);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply != m_downloadReply)
            return;
        // Each chunk is written as it arrives, so the package is never held whole in memory; a
        // short write ends the download and removes the file.
        const QByteArray data = reply->readAll();
        if (m_downloadFile.write(data) != data.size()) {
            const QString error = m_downloadFile.errorString();
            qWarning().noquote() << "[Update] download failed:" << error;
            failDownload(error);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { onDownloadFinished(reply, url); });
}

void UpdateBridge::onDownloadFinished(QNetworkReply *reply, const QUrl &requested)
{
    reply->deleteLater();
    if (reply != m_downloadReply)
        return;
    m_downloadReply = nullptr;
    if (reply->error() == QNetworkReply::NoError)
        m_downloadFile.write(reply->readAll());
    m_downloadFile.flush();
    m_downloadFile.close();
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "[Update] download failed:" << reply->errorString();
        failDownload(reply->errorString());
        return;
    }
    // A redirect that left HTTPS makes the file unusable, so it is deleted even though its bytes
    // arrived.
    m_downloadSecure = online::cameOverHttps(requested, reply);
    if (!m_downloadSecure) {
        failDownload(tr("The program installs only packages that came over HTTPS"));
        return;
    }
    const QString error = verifyDownloadedFile();
    if (!error.isEmpty()) {
        qWarning().noquote() << "[Update] verification failed:" << error;
        // The signal is emitted directly: verifyDownloadedFile has already deleted the file on a
        // bad or missing checksum, and no reply is left to drop.
        emit downloadFinished(false, error);
        return;
    }
    emit downloadFinished(true, QString());
}

QString UpdateBridge::verifyDownloadedFile()
{
    if (m_downloadedPath.isEmpty() || !QFileInfo::exists(m_downloadedPath))
        return QStringLiteral("Downloaded file not found");
    const QString expected = m_manifest.sha256.trimmed();
    // Without a well-formed checksum nothing can be verified, so the file is removed rather than
    // kept unchecked.
    if (!online::isSha256Hex(expected)) {
        deleteDownloadedFile();
        return tr("The update manifest carries no valid SHA-256, so the download was not kept");
    }
    QFile file(m_downloadedPath);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    file.close();
    // The hex digest is compared case-insensitively, so an upper-case manifest checksum still
    // matches.
    if (QString::fromLatin1(hash.result().toHex()).compare(expected, Qt::CaseInsensitive) != 0) {
        deleteDownloadedFile();
        return QStringLiteral("SHA256 mismatch");
    }
    return {};
}

void UpdateBridge::cancelDownload()
{
    dropDownload();
    deleteDownloadedFile();
    qInfo() << "[Update] download cancelled";
}

bool UpdateBridge::startInstall()
{
    // m_downloadSecure is set only after a download that stayed on HTTPS, and the file must also
    // still exist on disk.
    if (m_downloadedPath.isEmpty() || !QFileInfo::exists(m_downloadedPath) || !m_downloadSecure)
        return false;
    // A program installed by a package is not overwritten; the caller gets false, just as for a
    // missing file.
    if (platform::runsFromInstalledLayout(m_appDir)) {
        qWarning().noquote() << "[Update] installed by a package; not replaced in place:" << m_appDir;
        return false;
    }
    platform::InstallerParams params;
    params.pid = m_pid;
    params.package = QFileInfo(m_downloadedPath).absoluteFilePath();
    params.appDir = m_appDir;
    params.exe = m_exe;
    params.tempDir = QDir::tempPath();
    qInfo().noquote() << "[Update] install via" << platform::installerShellName() << "| pkg:" << params.package;
    return platform::startUpdateInstaller(params);
}

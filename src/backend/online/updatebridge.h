// The update checker and installer the documents see as "UpdateBridge": it
// fetches the manifest, offers newer versions, downloads a package with
// progress, verifies its SHA-256 and hands over to the platform's installer
// script. Only a package that came over HTTPS, named by a manifest that came
// over HTTPS, is installed by the program; anything else is a download page.
// User-interface thread only; every request is asynchronous.
#pragma once

#include "online/updatemanifest.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class UpdateBridge : public QObject
{
    Q_OBJECT
public:
    // The built-in manifest address.
    explicit UpdateBridge(QObject *parent = nullptr);
    UpdateBridge(const QString &manifestUrl, QObject *parent = nullptr);
    ~UpdateBridge() override;

    Q_INVOKABLE void checkForUpdate();
    Q_INVOKABLE QString currentVersion() const;
    Q_INVOKABLE QString skipVersion() const;
    Q_INVOKABLE void setSkipVersion(const QString &version);
    Q_INVOKABLE int compareVersions(const QString &a, const QString &b) const;
    Q_INVOKABLE void startDownload(const QString &url);
    Q_INVOKABLE void cancelDownload();
    Q_INVOKABLE bool startInstall();
    // Whether "Ok" may download and install `url` here: an .exe or .zip
    // package over HTTPS, offered by a manifest that came over HTTPS.
    Q_INVOKABLE bool canInstallInApp(const QString &url) const;
    Q_INVOKABLE QString manifestUrl() const { return m_manifestUrl; }

    QString downloadedFile() const { return m_downloadedPath; }
    online::UpdateManifest manifest() const { return m_manifest; }

    // Where downloads go (the user's download folder, else the temporary one).
    void setDownloadFolder(const QString &folder) { m_downloadFolder = folder; }
    // What the installer replaces and waits for (the running program by default).
    void setInstallTarget(const QString &appDir, const QString &exe, qint64 pid);

signals:
    void updateAvailable(const QString &version, bool must, const QString &notes, const QString &url,
                         const QString &downcode);
    void noUpdate();
    void updateCheckFailed(const QString &error);
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished(bool success, const QString &error);

private:
    void onManifestFinished(QNetworkReply *reply, const QUrl &requested);
    void onDownloadFinished(QNetworkReply *reply, const QUrl &requested);
    // Over HTTPS, named by a manifest that came over HTTPS.
    bool comesSecurely(const QUrl &url) const;
    void dropDownload();
    void deleteDownloadedFile();
    void failDownload(const QString &error);
    // An empty text when the downloaded file matches the manifest's checksum.
    QString verifyDownloadedFile();
    QString downloadFolder() const;

    QNetworkAccessManager *m_network = nullptr;
    QString m_manifestUrl;
    QPointer<QNetworkReply> m_manifestReply;
    QPointer<QNetworkReply> m_downloadReply;
    QFile m_downloadFile;
    QString m_downloadedPath;
    bool m_downloadSecure = false;
    online::UpdateManifest m_manifest;
    bool m_manifestSecure = false;
    QString m_downloadFolder;
    QString m_appDir;
    QString m_exe;
    qint64 m_pid = 0;
};

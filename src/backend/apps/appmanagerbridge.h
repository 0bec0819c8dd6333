// The application manager of one phone's apps: the list and icons come over
// the mirroring session's control channel (remembered in memory, so a phone
// that is no longer mirrored still shows its last list); settings pages,
// launch, force-stop, clear, uninstall and APK extraction run as jobs of adb
// commands on the selected phones. User-interface thread only.
#pragma once

#include "apps/appiconcache.h"
#include "apps/operationtally.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class AdbCommandBridge;
class MirrorManager;
class QTimer;

namespace qsc {
class IDeviceManage;
}

class AppManagerBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString extractFolder READ extractFolder WRITE setExtractFolder NOTIFY extractFolderChanged)

public:
    static constexpr int kQueryTimeoutMs = 8000;

    struct QueryContext
    {
        QString serial;
        unsigned int requestId = 0;
        QList<QVariantMap> apps;
        QTimer *timer = nullptr; // owned, single-shot
    };

    // The registry's form: the process-wide mirror manager, sessions and backend command service.
    explicit AppManagerBridge(QObject *parent = nullptr);
    // Any may be null: lists then find no phone mirrored and operations run nothing.
    AppManagerBridge(MirrorManager *mirror, qsc::IDeviceManage *sessions, AdbCommandBridge *commands,
                     QObject *parent = nullptr);
    ~AppManagerBridge() override;

    Q_INVOKABLE QString appIconDataUrl(const QString &serial, const QString &packageName) const;
    Q_INVOKABLE bool isListQueryInProgress(const QString &serial) const;
    Q_INVOKABLE void queryApps(const QString &serial, bool forceRefresh = false);
    // The size does not travel to the phone; icons come at the size it sends.
    Q_INVOKABLE void queryAppIcon(const QString &serial, const QString &packageName, int maxSize = 64);

    Q_INVOKABLE void openSystemSettings(const QStringList &serials, const QString &destination);
    Q_INVOKABLE void launchApp(const QStringList &serials, const QString &packageName);
    Q_INVOKABLE void stopApp(const QStringList &serials, const QString &packageName);
    Q_INVOKABLE void clearData(const QStringList &serials, const QString &packageName);
    Q_INVOKABLE void uninstallApp(const QStringList &serials, const QString &packageName);
    // Pulls the phone's installed package to extractFolder() + "/<package>.apk".
    Q_INVOKABLE void extractApk(const QString &serial, const QString &packageName);

    // Where extracted packages land: the user's downloads folder (else home) + "/VarelApks".
    QString extractFolder() const;
    void setExtractFolder(const QString &folder);

    static QString settingsAction(const QString &destination);
    // A package name as Android allows it: dot-separated Java identifiers.
    static bool isValidPackageName(const QString &name);
    static constexpr int kIconCacheLimit = apps::AppIconCache::kMaxKeys;

signals:
    void appQueryStarted(const QString &serial);
    void cachedAppReady(const QString &serial, const QVariantMap &app);
    void appReady(const QString &serial, const QVariantMap &app);
    void appQueryFinished(const QString &serial, bool success, const QString &message, bool fromServer);
    void appIconReady(const QString &serial, const QString &packageName, const QString &pngData, bool success,
                      const QString &message);
    // Per phone: "uninstall" and "extract" (the latter with "path", the file on this computer).
    void operationResult(const QVariantMap &result);
    void operationFinished(const QString &operation, const QString &packageName, int successCount, int skippedCount,
                           int failedCount);
    void extractFolderChanged();

public slots:
    void onAppListItem(unsigned int requestId, const QByteArray &payload);
    void onAppListFinished(unsigned int requestId, int count, int errorCode);
    void onAppIcon(unsigned int requestId, const QString &packageName, const QByteArray &pngData);
    void onQueryTimeout();

private:
    bool mirroring(const QString &serial) const;
    void emitCached(const QString &serial);
    void requestIcon(unsigned int requestId, const QString &serial, const QString &packageName);
    QueryContext *takeQuery(unsigned int requestId);
    // Judges a phone's answer (and may start what follows from it): whether it counts as done.
    using Answer = std::function<bool(const QString &serial, const QString &output, bool success)>;
    // A job of `args` on the phones, reported when it ends; with `handOn` an
    // outcome with a success is left to the job its answer started.
    void runOperation(const QString &tag, const QString &operation, const QString &packageName, QStringList serials,
                      const QStringList &args, const Answer &answer = nullptr, bool handOn = false);
    bool onExtractPath(const QString &serial, const QString &packageName, const QString &output, bool success);
    bool onPulled(const QString &serial, const QString &packageName, const QString &partPath, const QString &finalPath,
                  bool success);
    void emitFinished(const apps::OperationOutcome &outcome);

    QPointer<MirrorManager> m_mirror;
    QPointer<qsc::IDeviceManage> m_sessions;
    QPointer<AdbCommandBridge> m_commands;
    QMap<unsigned int, QueryContext *> m_queries;
    QHash<unsigned int, QString> m_iconRequests;
    QSet<QString> m_queriesInProgress;
    QMap<QString, QList<QVariantMap>> m_appCache;
    apps::AppIconCache m_iconCache;
    unsigned int m_nextRequestId = 1;
    QString m_extractFolder;
};

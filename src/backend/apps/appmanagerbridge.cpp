/*
 * Serves the app manager for phones that are being mirrored. queryApps asks a phone's session for
 * its app list, keeps the items in a per-phone cache and requests each item's icon, emitting
 * records and icons as they arrive and a finished signal when the list ends or times out. Running
 * queries are held in m_queries by request id, and m_queriesInProgress allows one query per phone.
 * Package operations go through runOperation, which runs one adb job over the phones and reports
 * per-phone outcomes. An extract chains a path lookup to a pull into a part file, which is renamed
 * on success.
 */
#include "apps/appmanagerbridge.h"

#include "apps/applistitem.h"
#include "mirror/mirrormanager.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "services.h"
#include "services/adbcommandbridge.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

// The prefixes are joined with the serial, so each phone's lookup and pull jobs get their own tag.
const QString kExtractPrefix = QStringLiteral("app-extract-");
const QString kPullPrefix = QStringLiteral("app-pull-");
const QString kExtract = QStringLiteral("extract");

} // namespace

AppManagerBridge::AppManagerBridge(QObject *parent)
    : AppManagerBridge(backend::mirrorManager(), &qsc::IDeviceManage::getInstance(), backend::adbCommandBridge(),
                       parent)
{
}

AppManagerBridge::AppManagerBridge(MirrorManager *mirror, qsc::IDeviceManage *sessions, AdbCommandBridge *commands,
                                   QObject *parent)
    : QObject(parent)
    , m_mirror(mirror)
    , m_sessions(sessions)
    , m_commands(commands)
{
}

AppManagerBridge::~AppManagerBridge()
{
    // Queries still running at destruction are freed here; their timers are children of this
    // object.
    qDeleteAll(m_queries);
}

QString AppManagerBridge::appIconDataUrl(const QString &serial, const QString &packageName) const
{
    const QByteArray png = m_iconCache.value(apps::AppIconCache::key(serial, packageName));
    if (png.isEmpty())
        return QString();
    // Returns a data URL that can serve directly as an image source; an uncached icon gives an
    // empty string.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

bool AppManagerBridge::isListQueryInProgress(const QString &serial) const
{
    return m_queriesInProgress.contains(serial);
}

bool AppManagerBridge::mirroring(const QString &serial) const
{
    return m_mirror && m_mirror->isMirroring(serial);
}

void AppManagerBridge::emitCached(const QString &serial)
{
    const QList<QVariantMap> cached = m_appCache.value(serial);
    for (const QVariantMap &app : cached)
        emit cachedAppReady(serial, app);
}

void AppManagerBridge::queryApps(const QString &serial, bool forceRefresh)
{
    qInfo() << "[AppManager] queryApps" << serial << "force" << forceRefresh;
    if (serial.isEmpty())
        return;
    // Every non-empty request announces a start, including one that joins a query already running
    // for the same phone.
    emit appQueryStarted(serial);
    if (m_queriesInProgress.contains(serial))
        return; // the running query's results will arrive
    const bool cached = !m_appCache.value(serial).isEmpty();
    // A forced refresh skips this branch and goes to the phone even when a cache exists.
    if (!forceRefresh && cached) {
        emitCached(serial);
        emit appQueryFinished(serial, true, QStringLiteral("CACHE_HIT"), false);
        return;
    }
    QPointer<qsc::IDevice> device = m_sessions ? m_sessions->getDevice(serial) : nullptr;
    // Without a mirroring session, the cache is served if there is one; the last argument is false
    // on these answers and true on every answer that follows a request to the phone.
    if (!mirroring(serial) || !device) {
        if (cached) {
            emitCached(serial);
            emit appQueryFinished(serial, true, QStringLiteral("SERVER_NOT_CONNECTED_CACHE"), false);
        } else {
            emit appQueryFinished(serial, false, QStringLiteral("SERVER_NOT_CONNECTED_NO_CACHE"), false);
        }
        return;
    }
    auto *context = new QueryContext;
    context->serial = serial;
    // List and icon requests draw from one id counter, and the timer carries its id as a property
    // so that onQueryTimeout can find the query through the sender.
    context->requestId = m_nextRequestId++;
    context->timer = new QTimer(this);
    context->timer->setSingleShot(true);
    context->timer->setProperty("requestId", context->requestId);
    connect(context->timer, &QTimer::timeout, this, &AppManagerBridge::onQueryTimeout);
    context->timer->start(kQueryTimeoutMs);
    m_queries.insert(context->requestId, context);
    m_queriesInProgress.insert(serial);
    // UniqueConnection stops repeated queries to the same phone from connecting the slots twice,
    // which would double every item.
    connect(device, &qsc::IDevice::signalAppListItem, this, &AppManagerBridge::onAppListItem, Qt::UniqueConnection);
    connect(device, &qsc::IDevice::signalAppListFinished, this, &AppManagerBridge::onAppListFinished,
            Qt::UniqueConnection);
    connect(device, &qsc::IDevice::signalAppIcon, this, &AppManagerBridge::onAppIcon, Qt::UniqueConnection);
    // Sent only after the query is registered, so an item that arrives at once finds its context.
    device->requestAppList(context->requestId);
}

void AppManagerBridge::queryAppIcon(const QString &serial, const QString &packageName, int)
{
    // The third parameter is accepted and ignored.
    requestIcon(m_nextRequestId++, serial, packageName);
}

void AppManagerBridge::requestIcon(unsigned int requestId, const QString &serial, const QString &packageName)
{
    if (serial.isEmpty() || packageName.isEmpty() || !m_sessions)
        return;
    QPointer<qsc::IDevice> device = m_sessions->getDevice(serial);
    if (!device)
        return;
    // The serial is stored by request id so that onAppIcon can key the cache by phone.
    m_iconRequests.insert(requestId, serial);
    connect(device, &qsc::IDevice::signalAppIcon, this, &AppManagerBridge::onAppIcon, Qt::UniqueConnection);
    device->requestAppIcon(requestId, packageName);
}

AppManagerBridge::QueryContext *AppManagerBridge::takeQuery(unsigned int requestId)
{
    // Taking a query frees its phone for a new query and stops its timer; the caller then owns the
    // returned context.
    QueryContext *context = m_queries.take(requestId);
    if (context) {
        m_queriesInProgress.remove(context->serial);
        context->timer->stop();
        // deleteLater is used because takeQuery may run inside this timer's own timeout.
        context->timer->deleteLater();
    }
    return context;
}

void AppManagerBridge::onAppListItem(unsigned int requestId, const QByteArray &payload)
{
    qInfo() << "[AppManager] app item" << requestId << payload.size();
    // Items for a request that has finished or timed out are dropped.
    QueryContext *context = m_queries.value(requestId);
    if (!context)
        return;
    const QVariantMap app = apps::parseAppListItem(payload);
    const QString packageName = app.value(QStringLiteral("packageName")).toString();
    // Items without a package or display name are skipped and never reach the cache.
    if (packageName.isEmpty())
        return;
    context->apps.append(app);
    emit appReady(context->serial, app);
    // The icon request reuses the list's request id, which maps to this query until the query
    // ends.
    requestIcon(requestId, context->serial, packageName);
}

void AppManagerBridge::onAppListFinished(unsigned int requestId, int count, int errorCode)
{
    qInfo() << "[AppManager] list finished" << requestId << count << errorCode;
    // The unique_ptr frees the context on every return path.
    std::unique_ptr<QueryContext> context(takeQuery(requestId));
    if (!context)
        return;
    if (errorCode != 0) {
        // Error 3, for example, gives "SERVER_LIST_ERROR_3", and the cache stays as it was.
        emit appQueryFinished(context->serial, false, QStringLiteral("SERVER_LIST_ERROR_%1").arg(errorCode), true);
        return;
    }
    // An empty answer keeps the older list.
    if (count >= 1 && !context->apps.isEmpty())
        m_appCache.insert(context->serial, context->apps);
    emit appQueryFinished(context->serial, true, QString(), true);
}

void AppManagerBridge::onQueryTimeout()
{
    // The query is found through the sender, so this slot only acts when a query timer calls it.
    auto *timer = qobject_cast<QTimer *>(sender());
    if (!timer)
        return;
    const unsigned int requestId = timer->property("requestId").toUInt();
    std::unique_ptr<QueryContext> context(takeQuery(requestId));
    if (!context)
        return; // the list finished meanwhile
    qWarning() << "[AppManager] list timed out" << context->serial << requestId;
    emit appQueryFinished(context->serial, false, QStringLiteral("SERVER_LIST_TIMEOUT"), true);
}

void AppManagerBridge::onAppIcon(unsigned int requestId, const QString &packageName, const QByteArray &pngData)
{
    // The serial comes from the icon request map first, then from a running list query with the
    // same id; an icon matching neither is dropped.
    QString serial = m_iconRequests.value(requestId);
    if (serial.isEmpty() && m_queries.contains(requestId))
        serial = m_queries.value(requestId)->serial;
    if (serial.isEmpty())
        return;
    // An empty PNG reports a failure with the package name in the reason and leaves the cache
    // untouched.
    if (pngData.isEmpty()) {
        emit appIconReady(serial, packageName, QString(), false,
                          QStringLiteral("SERVER_ICON_ERROR_%1").arg(packageName));
        return;
    }
    m_iconCache.insert(apps::AppIconCache::key(serial, packageName), pngData);
    emit appIconReady(serial, packageName, QString::fromLatin1(pngData.toBase64()), true, QString());
}

QString AppManagerBridge::settingsAction(const QString &destination)
{
    // Short names map to system settings intents; an unknown destination is passed through as the
    // action itself, and an empty one opens the main settings.
    static const QMap<QString, QString> actions = {
        {QStringLiteral("settings"), QStringLiteral("android.settings.SETTINGS")},
        {QStringLiteral("network"), QStringLiteral("android.settings.WIRELESS_SETTINGS")},
        {QStringLiteral("wifi"), QStringLiteral("android.settings.WIFI_SETTINGS")},
        {QStringLiteral("input"), QStringLiteral("android.settings.INPUT_METHOD_SETTINGS")},
        {QStringLiteral("accessibility"), QStringLiteral("android.settings.ACCESSIBILITY_SETTINGS")},
    };
    if (destination.isEmpty())
        return actions.value(QStringLiteral("settings"));
    return actions.value(destination, destination);
}

bool AppManagerBridge::isValidPackageName(const QString &name)
{
    // Each segment starts with a letter and holds letters, digits or underscores, with segments
    // joined by single dots: com.example.app passes, but com..app and ../x do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)*$"));
    return name.size() <= 255 && re.match(name).hasMatch();
}

void AppManagerBridge::runOperation(const QString &tag, const QString &operation, const QString &packageName,
                                    QStringList serials, const QStringList &args, const Answer &answer, bool handOn)
{
    // Duplicate and empty serials are removed first; with no phones left or no command service,
    // every remaining phone is reported as skipped.
    serials.removeDuplicates();
    serials.removeAll(QString());
    if (!m_commands || serials.isEmpty()) {
        emitFinished({operation, packageName, 0, int(serials.size()), 0});
        return;
    }
    auto tally = std::make_shared<apps::OperationTally>();
    tally->start(operation, packageName, serials);
    operations::Job *job =
        m_commands->createJob(QStringLiteral("app-") + operation, tag, operations::commandUnits(serials, args));
    connect(job, &operations::Job::stepFinished, this,
            [job, tally, answer](int unit, const operations::Step &, const QString &output, bool success) {
                const QString serial = job->unit(unit).serial;
                // An answer callback may replace a step's success with its own verdict; without
                // one, the step's success counts.
                tally->record(serial, answer ? answer(serial, output, success) : success);
            });
    connect(job, &operations::Job::finished, this, [this, tally, handOn] {
        for (const apps::OperationOutcome &outcome : tally->finish()) {
            // With handOn, a stage that succeeded on some phone stays silent and leaves the report
            // to the next stage; only a stage with no successes reports here.
            if (!handOn || outcome.successCount == 0)
                emitFinished(outcome);
        }
    });
    job->start();
}

void AppManagerBridge::openSystemSettings(const QStringList &serials, const QString &destination)
{
    runOperation(QStringLiteral("app-settings"), QStringLiteral("settings"), QString(), serials,
                 {QStringLiteral("shell"), QStringLiteral("am"), QStringLiteral("start"), QStringLiteral("-a"),
                  settingsAction(destination)});
}

void AppManagerBridge::launchApp(const QStringList &serials, const QString &packageName)
{
    // A single monkey event in the launcher category starts the package's launcher activity.
    runOperation(QStringLiteral("app-launch"), QStringLiteral("launch"), packageName, serials,
                 {QStringLiteral("shell"), QStringLiteral("monkey"), QStringLiteral("-p"), packageName,
                  QStringLiteral("-c"), QStringLiteral("android.intent.category.LAUNCHER"), QStringLiteral("1")});
}

void AppManagerBridge::stopApp(const QStringList &serials, const QString &packageName)
{
    runOperation(QStringLiteral("app-stop"), QStringLiteral("stop"), packageName, serials,
                 {QStringLiteral("shell"), QStringLiteral("am"), QStringLiteral("force-stop"), packageName});
}

void AppManagerBridge::clearData(const QStringList &serials, const QString &packageName)
{
    runOperation(QStringLiteral("app-clear"), QStringLiteral("clear"), packageName, serials,
                 {QStringLiteral("shell"), QStringLiteral("pm"), QStringLiteral("clear"), packageName});
}

void AppManagerBridge::uninstallApp(const QStringList &serials, const QString &packageName)
{
    runOperation(QStringLiteral("app-uninstall"), QStringLiteral("uninstall"), packageName, serials,
                 {QStringLiteral("shell"), QStringLiteral("pm"), QStringLiteral("uninstall"), packageName},
                 [this, packageName](const QString &serial, const QString &, bool success) {
                     emit operationResult({{QStringLiteral("operation"), QStringLiteral("uninstall")},
                                           {QStringLiteral("serial"), serial},
                                           {QStringLiteral("packageName"), packageName},
                                           {QStringLiteral("success"), success}});
                     return success;
                 });
}

void AppManagerBridge::extractApk(const QString &serial, const QString &packageName)
{
    // The package names the file on this computer, so it must be a plain package name.
    if (serial.isEmpty() || !isValidPackageName(packageName)) {
        // A refused extract reports one failure without running any command.
        qWarning() << "[AppManager] extract refused" << serial << packageName;
        emit operationResult({{QStringLiteral("operation"), kExtract},
                              {QStringLiteral("serial"), serial},
                              {QStringLiteral("packageName"), packageName},
                              {QStringLiteral("success"), false}});
        emitFinished({kExtract, packageName, 0, 0, 1});
        return;
    }
    // A path found hands the extract on to its pull, which reports it.
    runOperation(
        kExtractPrefix + serial, kExtract, packageName, {serial},
        {QStringLiteral("shell"), QStringLiteral("pm"), QStringLiteral("path"), packageName},
        [this, packageName](const QString &phone, const QString &output, bool success) {
            // Returning false lets this stage report the failure itself, while true hands the
            // report on to the pull.
            return onExtractPath(phone, packageName, output, success);
        },
        true);
}

QString AppManagerBridge::extractFolder() const
{
    // An explicitly set folder wins; otherwise it is VarelApks under Downloads, or under the home
    // folder when Downloads is unknown.
    if (!m_extractFolder.isEmpty())
        return m_extractFolder;
    QString base = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir::fromNativeSeparators(base) + QStringLiteral("/VarelApks");
}

void AppManagerBridge::setExtractFolder(const QString &folder)
{
    if (m_extractFolder == folder)
        return;
    m_extractFolder = folder;
    emit extractFolderChanged();
}

bool AppManagerBridge::onExtractPath(const QString &serial, const QString &packageName, const QString &output,
                                     bool success)
{
    // A split package prints one line per file; the base file comes first.
    QString remote;
    // Example: output "package:/data/app/x/base.apk\npackage:/data/app/x/split.apk" gives
    // /data/app/x/base.apk.
    for (const QString &line : output.split('\n')) {
        if (line.startsWith(QLatin1String("package:"))) {
            remote = line.mid(8).trimmed();
            break;
        }
    }
    const QString folder = extractFolder();
    // The path must be absolute and end in .apk, and the folder must exist or be creatable; any
    // failure is reported for the phone and returns false.
    bool usable = success && remote.startsWith('/') && remote.endsWith(QLatin1String(".apk"));
    if (usable && !QDir().mkpath(folder)) {
        qWarning() << "[AppManager] cannot create" << folder;
        usable = false;
    }
    if (!usable) {
        qWarning() << "[AppManager] no package file" << serial << packageName << output.left(200);
        emit operationResult({{QStringLiteral("operation"), kExtract},
                              {QStringLiteral("serial"), serial},
                              {QStringLiteral("packageName"), packageName},
                              {QStringLiteral("success"), false}});
        return false;
    }
    const QString finalPath = folder + '/' + packageName + QStringLiteral(".apk");
    const QString partPath = finalPath + QStringLiteral(".part");
    // A partial file left by an earlier pull is removed first so that adb writes a fresh one.
    QFile::remove(partPath);
    // The pull is a second job, and onPulled's verdict on it becomes the extract's outcome.
    runOperation(kPullPrefix + serial, kExtract, packageName, {serial}, {QStringLiteral("pull"), remote, partPath},
                 [this, packageName, partPath, finalPath](const QString &phone, const QString &, bool pulled) {
                     return onPulled(phone, packageName, partPath, finalPath, pulled);
                 });
    return true;
}

bool AppManagerBridge::onPulled(const QString &serial, const QString &packageName, const QString &partPath,
                                const QString &finalPath, bool success)
{
    // Only a complete copy replaces an earlier extract of the same package.
    bool ok = success && QFileInfo::exists(partPath);
    if (ok) {
        // The older extract is removed before the rename, because QFile::rename does not overwrite
        // an existing file.
        QFile::remove(finalPath);
        ok = QFile::rename(partPath, finalPath);
    } else {
        QFile::remove(partPath);
    }
    QVariantMap result{{QStringLiteral("operation"), kExtract},
                       {QStringLiteral("serial"), serial},
                       {QStringLiteral("packageName"), packageName},
                       {QStringLiteral("success"), ok}};
    // Only a successful extract carries the file's path, written with native separators.
    if (ok)
        result.insert(QStringLiteral("path"), QDir::toNativeSeparators(finalPath));
    qInfo() << "[AppManager] extract" << serial << packageName << ok << finalPath;
    emit operationResult(result);
    return ok;
}

void AppManagerBridge::emitFinished(const apps::OperationOutcome &outcome)
{
    emit operationFinished(outcome.operation, outcome.packageName, outcome.successCount, outcome.skippedCount,
                           outcome.failedCount);
}

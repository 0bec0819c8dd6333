/*
 * Handles desktop shell requests, and each request first calls a replaceable process-wide
 * function, falling back to the desktop only when that function is empty. Folder picking uses the
 * portal's FileChooser over the session bus, exists only in D-Bus builds and otherwise returns
 * empty. The portal call blocks the caller in a nested event loop until the answer arrives.
 * Showing a file selected tries the FileManager1 ShowItems call, then opens the containing folder
 * through QDesktopServices.
 */
#include "desktopservices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#ifdef VAREL_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QRandomGenerator>
#endif

namespace platform {

namespace {

// Function-local statics hold the replacements, so each is created on first use and shared by all
// callers. An empty std::function means no replacement is set.
FolderPicker &folderPickerOverride()
{
    static FolderPicker picker;
    return picker;
}

PathOpener &folderOpenerOverride()
{
    static PathOpener opener;
    return opener;
}

PathOpener &fileSelectorOverride()
{
    static PathOpener selector;
    return selector;
}

#ifdef VAREL_HAVE_DBUS

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");

bool serviceAvailable(const QDBusConnection &bus, const QString &service)
{
    QDBusConnectionInterface *iface = bus.interface();
    if (!iface)
        return false;
    // A service counts as available when it runs now or the bus can start it on demand, which
    // ListActivatableNames reports. An invalid reply counts as unavailable.
    if (iface->isServiceRegistered(service))
        return true;
    const QDBusReply<QStringList> activatable = iface->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(service);
}

// Receives the portal's Response signal for one request.
class PortalResponse : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    // This starts non-zero, so anything short of a received success code 0 reads as no choice.
    uint code = 2;
    QVariantMap results;
    QEventLoop loop;

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap &values)
    {
        done = true;
        code = response;
        results = values;
        loop.quit();
    }
};

// The desktop portal's FileChooser, which works in and outside sandboxes and
// on every desktop that ships a portal back end.
QString portalPickFolder(const QString &title, const QString &startFolder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !serviceAvailable(bus, kPortalService))
        return QString();

    // The portal builds the request object path from the caller's unique bus name, without the
    // leading ':' and with '.' turned into '_', plus handle_token. Building the same path here
    // lets Response be subscribed before the call. For example, :1.42 with token varel7 gives
    // .../request/1_42/varel7.
    const QString token = QStringLiteral("varel%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;

    // Subscribed before the call so a quick answer cannot be missed. D-Bus
    // signals can only be connected by signature.
    PortalResponse response;
    bus.connect(kPortalService, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"), &response, SLOT(onResponse(uint, QVariantMap)));

    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("directory"), true);
    options.insert(QStringLiteral("modal"), true);
    if (!startFolder.isEmpty() && QFileInfo(startFolder).isDir())
        options.insert(QStringLiteral("current_folder"), QFile::encodeName(startFolder).append('\0'));

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.FileChooser"), QStringLiteral("OpenFile"));
    // The empty first argument is the parent window identifier.
    call << QString() << title << options;
    const QDBusMessage reply = bus.call(call);
    // An error reply means no request object exists, so no Response will come; the subscription is
    // dropped and the result is empty.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        bus.disconnect(kPortalService, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), &response, SLOT(onResponse(uint, QVariantMap)));
        return QString();
    }
    // The dialog is modal for the caller, as a native folder dialog is.
    if (!response.done)
        response.loop.exec();
    bus.disconnect(kPortalService, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                   QStringLiteral("Response"), &response, SLOT(onResponse(uint, QVariantMap)));
    // Non-zero codes (cancelled or ended otherwise) give empty.
    if (response.code != 0)
        return QString();
    const QStringList uris = response.results.value(QStringLiteral("uris")).toStringList();
    if (uris.isEmpty())
        return QString();
    const QUrl url(uris.first());
    // Only file URIs are accepted; any other scheme yields empty.
    return url.isLocalFile() ? QDir::fromNativeSeparators(url.toLocalFile()) : QString();
}

bool fileManagerShowItem(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !serviceAvailable(bus, kFileManagerService))
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kFileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

#endif // VAREL_HAVE_DBUS

bool desktopOpenFolder(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

QString pickFolder(const QString &title, const QString &startFolder)
{
    if (folderPickerOverride())
        return folderPickerOverride()(title, startFolder);
#ifdef VAREL_HAVE_DBUS
    return portalPickFolder(title, startFolder);
#else
    return QString();
#endif
}

bool folderPickerAvailable()
{
    if (folderPickerOverride())
        return true;
#ifdef VAREL_HAVE_DBUS
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && serviceAvailable(bus, kPortalService);
#else
    return false;
#endif
}

bool openFolder(const QString &path)
{
    if (folderOpenerOverride())
        return folderOpenerOverride()(path);
    return desktopOpenFolder(path);
}

bool showFileSelected(const QString &path)
{
    if (fileSelectorOverride())
        return fileSelectorOverride()(path);
#ifdef VAREL_HAVE_DBUS
    // When the service is missing or the call fails, the parent folder is opened instead, so the
    // file is not selected.
    if (fileManagerShowItem(path))
        return true;
#endif
    return desktopOpenFolder(QFileInfo(path).absolutePath());
}

void setFolderPicker(FolderPicker picker)
{
    folderPickerOverride() = std::move(picker);
}

void setFolderOpener(PathOpener opener)
{
    folderOpenerOverride() = std::move(opener);
}

void setFileSelector(PathOpener selector)
{
    fileSelectorOverride() = std::move(selector);
}

} // namespace platform

#ifdef VAREL_HAVE_DBUS
#include "desktopservices.moc"
#endif

/*
 * Turns the manager's remote server list and the device model into the rows the settings list
 * shows, and turns edits of those rows back into a new list. servers() counts phones per server
 * key, then puts a fixed local row with an empty key ahead of one row per remote server. Adding,
 * editing and removing validate through checked(), rebuild the full key list from the manager's
 * current servers and pass it to apply(). The manager's list, reachability and scan signals all
 * re-emit serversChanged, so views reread the rows.
 */
#include "discovery/adbserversbridge.h"

#include "adbprocesstarget.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"

#include <QVariantMap>

using qsc::adbtarget::Server;

AdbServersBridge::AdbServersBridge(DeviceManager *manager, DeviceListModel *model, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_model(model)
{
    // Without a manager at construction, no manager change is ever forwarded, and only apply()
    // emits serversChanged.
    if (m_manager) {
        connect(m_manager, &DeviceManager::serversChanged, this, &AdbServersBridge::serversChanged);
        connect(m_manager, &DeviceManager::reachabilityChanged, this, &AdbServersBridge::serversChanged);
        connect(m_manager, &DeviceManager::scanFinished, this, &AdbServersBridge::serversChanged);
    }
}

QVariantList AdbServersBridge::servers() const
{
    // Counts are keyed by each device's adbServer(); value() later gives 0 for a server with no
    // phones.
    QMap<QString, int> phones;
    if (m_model) {
        for (const QmlDevice *device : m_model->devices())
            ++phones[device->adbServer()];
    }
    const auto row = [this, &phones](const QString &host, quint16 port, const QString &key, bool local) {
        QVariantMap map;
        map.insert(QStringLiteral("key"), key);
        map.insert(QStringLiteral("host"), host);
        map.insert(QStringLiteral("port"), port);
        map.insert(QStringLiteral("local"), local);
        map.insert(QStringLiteral("reachability"),
                   m_manager ? int(m_manager->reachability(key)) : int(DeviceManager::ReachUnknown));
        map.insert(QStringLiteral("phones"), phones.value(key));
        return map;
    };
    QVariantList rows;
    // The empty key matches the key the manager keeps the local listing's reachability under; the
    // port follows ANDROID_ADB_SERVER_PORT.
    rows << row(QStringLiteral("127.0.0.1"), DeviceManager::localServerPort(), QString(), true);
    if (m_manager) {
        for (const Server &server : m_manager->servers())
            rows << row(server.host, server.port, server.key(), false);
    }
    return rows;
}

// Returns the first failure: host form, then host:port parse, then the local-server clash, then
// duplicates. skipRow is the 1-based row being edited, compared with i + 1, so editing row 2 to
// its own value passes; -1 skips nothing.
QString AdbServersBridge::checked(const QString &host, const QString &port, int skipRow, QString *key) const
{
    // adb starts a server of its own for "localhost" when none answers there,
    // on every listing; the address never does that.
    QString h = host.trimmed();
    if (h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        h = QStringLiteral("127.0.0.1");
    const QString p = port.trimmed();
    Server server;
    if (!qsc::adbtarget::isValidHost(h))
        return tr("Enter a host name or an IPv4 address");
    if (!qsc::adbtarget::parseServerKey(QStringLiteral("%1:%2").arg(h, p), &server))
        return tr("The port is a number from 1 to 65535");
    // Any 127.x address on the local port is the local server; the same address on another port is
    // accepted as a remote one.
    const bool loopback = h.startsWith(QLatin1String("127."));
    if (loopback && server.port == DeviceManager::localServerPort())
        return tr("This is the local adb server, which is always listed");
    const QList<Server> current = m_manager ? m_manager->servers() : QList<Server>();
    for (int i = 0; i < current.size(); ++i) {
        if (i + 1 != skipRow && current.at(i) == server)
            return tr("This server is already in the list");
    }
    *key = server.key();
    return QString();
}

// Keys that fail to parse are dropped silently. The list is stored even without a manager, then
// installed and scanned at once instead of waiting for the next tick.
void AdbServersBridge::apply(const QStringList &keys)
{
    QList<Server> servers;
    for (const QString &key : keys) {
        Server server;
        if (qsc::adbtarget::parseServerKey(key, &server))
            servers << server;
    }
    DeviceManager::storeServers(servers);
    if (m_manager) {
        m_manager->setServers(servers);
        m_manager->scanNow();
    }
    emit serversChanged();
}

QString AdbServersBridge::addServer(const QString &host, const QString &port)
{
    QString key;
    const QString error = checked(host, port, -1, &key);
    if (!error.isEmpty())
        return error;
    QStringList keys;
    if (m_manager) {
        for (const Server &server : m_manager->servers())
            keys << server.key();
    }
    // A new server goes to the end, so rows keep the order they were added in.
    keys << key;
    apply(keys);
    return QString();
}

QString AdbServersBridge::editServer(int row, const QString &host, const QString &port)
{
    const QList<Server> current = m_manager ? m_manager->servers() : QList<Server>();
    // Row 0 and any row past the end get the same answer.
    if (row < 1 || row > current.size())
        return tr("The local adb server cannot be changed");
    QString key;
    const QString error = checked(host, port, row, &key);
    if (!error.isEmpty())
        return error;
    QStringList keys;
    for (const Server &server : current)
        keys << server.key();
    keys[row - 1] = key;
    apply(keys);
    return QString();
}

QString AdbServersBridge::removeServer(int row)
{
    const QList<Server> current = m_manager ? m_manager->servers() : QList<Server>();
    if (row < 1 || row > current.size())
        return tr("The local adb server cannot be removed");
    QStringList keys;
    for (int i = 0; i < current.size(); ++i) {
        if (i != row - 1)
            keys << current.at(i).key();
    }
    apply(keys);
    return QString();
}

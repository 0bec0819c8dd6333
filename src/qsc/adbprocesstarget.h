// Which adb server a device lives on, carried in its device id. A phone of the
// local server keeps its plain adb serial as id (stored settings are keyed by
// it); a phone of another server is "serial@host:port". A local serial that
// would read as another server's phone ("x@10.0.0.7:5037": a serial is what
// the device says it is) gets "@local" after it, so its commands never go to
// that server. Ids are made and read only here, and every adb command line for
// a device starts with argsFor(id).
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace qsc {
namespace adbtarget {

struct Server
{
    QString host; // empty: the local server (adb's own default or ANDROID_ADB_SERVER_PORT)
    quint16 port = 0;

    bool isLocal() const { return host.isEmpty(); }
    // "host:port", or empty for the local server.
    QString key() const { return isLocal() ? QString() : host + QLatin1Char(':') + QString::number(port); }
    bool operator==(const Server &other) const { return host == other.host && port == other.port; }
    bool operator!=(const Server &other) const { return !(*this == other); }
};

// A host name or IPv4 address as adb's -H takes it: letters, digits, dots and
// inner hyphens, so it can never read as an option of its own.
inline bool isValidHost(const QString &host)
{
    static const QRegularExpression kHost(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"));
    return kHost.match(host).hasMatch();
}

// "host:port" (port 1..65535) into `server`; false and `server` untouched otherwise.
inline bool parseServerKey(const QString &key, Server *server)
{
    const int colon = key.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString host = key.left(colon);
    const QString portText = key.mid(colon + 1);
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || portText.startsWith(QLatin1Char('+')) || !isValidHost(host))
        return false;
    server->host = host;
    server->port = static_cast<quint16>(port);
    return true;
}

// Marks the id of a local phone whose serial would not read as its own.
inline QString localMark()
{
    return QStringLiteral("@local");
}

// The server part of an id; the local server for a plain serial.
inline Server serverOf(const QString &id)
{
    Server server;
    const int at = id.lastIndexOf(QLatin1Char('@'));
    if (at > 0)
        parseServerKey(id.mid(at + 1), &server);
    return server;
}

// The serial adb itself knows the device by.
inline QString serialOf(const QString &id)
{
    if (id.size() > localMark().size() && id.endsWith(localMark()))
        return id.chopped(localMark().size());
    const int at = id.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || serverOf(id).isLocal())
        return id;
    return id.left(at);
}

inline QString deviceId(const QString &serial, const Server &server)
{
    if (!server.isLocal())
        return serial + QLatin1Char('@') + server.key();
    return serialOf(serial) == serial && serverOf(serial).isLocal() ? serial : serial + localMark();
}

// "-H host -P port" for a device of another server, nothing for the local one.
inline QStringList serverArgs(const Server &server)
{
    if (server.isLocal())
        return {};
    return {QStringLiteral("-H"), server.host, QStringLiteral("-P"), QString::number(server.port)};
}

// The start of every adb command line for the device `id`: its server, then
// "-s serial". An empty id addresses adb's only device of the local server.
inline QStringList argsFor(const QString &id)
{
    if (id.isEmpty())
        return {};
    QStringList args = serverArgs(serverOf(id));
    args << QStringLiteral("-s") << serialOf(id);
    return args;
}

} // namespace adbtarget
} // namespace qsc

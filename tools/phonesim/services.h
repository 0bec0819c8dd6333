#pragma once
// The device services a host OPEN can reach: shell (v1 and v2), exec, abb_exec,
// sync, reverse, tcpip, reboot, root and localabstract (forward tunnels).

#include <QString>

class AdbConnection;
class AdbStream;
class Phone;

namespace services {
// A new stream for `service`, or null to refuse the OPEN (CLSE(0, H)).
AdbStream *create(Phone *phone, AdbConnection *conn, const QString &service);
} // namespace services

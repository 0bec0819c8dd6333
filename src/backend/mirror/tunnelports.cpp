/*
 * Hands out loopback tunnel ports from two ranges through one process-wide instance, each range
 * with a counter that wraps and skips ports that cannot be listened on.
 */
#include "mirror/tunnelports.h"

#include <QTcpServer>

namespace {
quint16 takePort(quint16 &counter, quint16 first, quint16 last)
{
    // A 0 result is passed on to the caller; only the warning is added here.
    const quint16 port = TunnelPorts::nextFreePort(counter, first, last, &TunnelPorts::isPortFree);
    if (port == 0)
        qWarning("[mirror] no free tunnel port between %u and %u", first, last);
    return port;
}
} // namespace

TunnelPorts &TunnelPorts::process()
{
    // The lambda runs once, on the first call, so the slot offset is read only then.
    static TunnelPorts ports = [] {
        TunnelPorts p;
        // Consoles started side by side (test runs) each count from a slot of
        // their own, so none checks a port free that another is about to take.
        bool ok = false;
        const int slot = qEnvironmentVariableIntValue("VAREL_TUNNEL_PORT_SLOT", &ok);
        if (ok && slot > 0)
            p.setNextPorts(quint16(kFirstGridPort + (slot * kSlotGridPorts) % (kLastGridPort - kFirstGridPort)),
                           quint16(kFirstSinglePort + (slot * kSlotSinglePorts) % (kLastPort - kFirstSinglePort)));
        return p;
    }();
    return ports;
}

quint16 TunnelPorts::takeGridPort()
{
    return takePort(m_grid, kFirstGridPort, kLastGridPort);
}

quint16 TunnelPorts::takeSinglePort()
{
    return takePort(m_single, kFirstSinglePort, kLastPort);
}

void TunnelPorts::setNextPorts(quint16 grid, quint16 single)
{
    m_grid = grid >= kFirstGridPort && grid <= kLastGridPort ? grid : kFirstGridPort;
    m_single = single >= kFirstSinglePort && single <= kLastPort ? single : kFirstSinglePort;
}

quint16 TunnelPorts::nextFreePort(quint16 &counter, quint16 first, quint16 last,
                                  const std::function<bool(quint16)> &isFree)
{
    // A counter outside the range, as from a caller's own value, restarts at its first port.
    if (counter < first || counter > last)
        counter = first;
    // Each port of the range is tried at most once per call.
    for (int tried = 0; tried <= last - first; ++tried) {
        const quint16 port = counter;
        // The counter moves past every tried port, busy or not, and wraps from last to first.
        counter = port == last ? first : quint16(port + 1);
        if (isFree(port))
            return port;
    }
    return 0;
}

bool TunnelPorts::isPortFree(quint16 port)
{
    QTcpServer probe;
    // The probe closes when it goes out of scope, so a port found free here can still be taken
    // before the tunnel binds it.
    return probe.listen(QHostAddress::LocalHost, port);
}

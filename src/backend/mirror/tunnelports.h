// The loopback ports of the sessions' tunnels. Grid and stand-alone sessions
// take theirs from ranges of their own, each from a counter that goes round
// its range and skips ports something on this machine already listens on.
// User-interface thread.
#pragma once

#include <QtGlobal>
#include <functional>

class TunnelPorts
{
public:
    // In forward mode a shared port let one phone's `adb forward` rebind another phone's.
    static constexpr quint16 kFirstGridPort = 27183;
    static constexpr quint16 kLastGridPort = 29082;
    static constexpr quint16 kFirstSinglePort = 29083;
    static constexpr quint16 kLastPort = 40000;
    // A slot's share of each range (VAREL_TUNNEL_PORT_SLOT).
    static constexpr int kSlotGridPorts = 64;
    static constexpr int kSlotSinglePorts = 256;

    // The process's counters: a manager made after another goes on where that
    // one stopped, and a run can be moved off other runs' ports before any
    // manager exists. VAREL_TUNNEL_PORT_SLOT=N (N ≥ 1) starts them N slots in.
    static TunnelPorts &process();

    // The next free port of its range, 0 (with a warning) when none is.
    quint16 takeGridPort();
    quint16 takeSinglePort();
    // Ports handed out next, for tests and diagnostics.
    quint16 nextGridPort() const { return m_grid; }
    quint16 nextSinglePort() const { return m_single; }
    // Where the counters go on (kept inside their ranges): a long run beside
    // other test runs on the machine starts far from the ports they take.
    void setNextPorts(quint16 grid, quint16 single);

    // The next port of [first, last] from `counter` on that `isFree` accepts,
    // advancing the counter past it (wrapping); 0 when none is free.
    static quint16 nextFreePort(quint16 &counter, quint16 first, quint16 last,
                                const std::function<bool(quint16)> &isFree);
    // Nothing on this machine listens on the loopback port.
    static bool isPortFree(quint16 port);

private:
    quint16 m_grid = kFirstGridPort;
    quint16 m_single = kFirstSinglePort;
};

// The fan-out benchmark: one host's input copied to N target phones, timed to
// the last target's socket and to the last phone's arrival, beside the same
// writes with none of the console's code and bare loopback writes.
#pragma once

#include "samples.h"

namespace bench {

struct FanOutResult
{
    Percentiles socket;   // host event → written on the last target's socket
    Percentiles cpu;      // the user-interface thread's own CPU time in that span
    Percentiles bare;     // the same number of bare socket writes, between the presses
    Percentiles bareIdle; // and once the phones and adb are stopped
    Percentiles viaAdb;   // a touch-sized message written straight to the targets' own control sockets
    Percentiles arrival;  // host event → decoded by the last simulated phone
    int lost = 0;         // presses some target never logged; -1: the world did not start
};

// Host input to N targets: one host press/release pair through the host's
// controller, which writes the copies to every target's control socket before
// it returns (no random delay); the phones' event logs tell when each copy
// arrived. `loaded` more phones mirror a rich stream meanwhile. With
// `servers` above 1 the targets are split over that many adb servers (the
// local one and more in network mode on loopback, as other PCs' servers would
// be); 0 takes VAREL_FANOUT_SERVERS, else 1.
FanOutResult fanOut(int targets, int loaded, int servers = 0);

} // namespace bench

/*
 * Maps one session's device parameters to its server's.
 */
#include "session/deviceparams.h"

namespace qsc {

ServerParams serverParamsFor(const DeviceParams &params)
{
    ServerParams server;
    // Assigns only the LaunchParams part; other ServerParams fields keep their defaults.
    static_cast<LaunchParams &>(server) = params;
    if (params.videoSource == 1)
        server.stayAwake = false;
    server.control = true;
    return server;
}

} // namespace qsc

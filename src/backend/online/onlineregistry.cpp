// The online services' singletons for the documents: one of each per process,
// made on first use (the link configuration's fetch starts then).
#include "bridge.h"
#include "online/linkconfigbridge.h"
#include "online/updatebridge.h"

namespace backend {

void registerOnlineTypes(const char *module)
{
    registerShared<LinkConfigBridge>(module, "LinkConfig", [] {
        static LinkConfigBridge *bridge = new LinkConfigBridge();
        return bridge;
    });
    registerShared<UpdateBridge>(module, "UpdateBridge", [] {
        static UpdateBridge *bridge = new UpdateBridge();
        return bridge;
    });
}

} // namespace backend

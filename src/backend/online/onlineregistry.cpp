// The online services' singletons for the documents: one of each per process,
// created on first use (the link configuration's fetch starts then).
#include "bridge.h"
#include "online/linkconfigbridge.h"
#include "online/updatebridge.h"

#include <QQmlEngine>

namespace backend {

void registerOnlineTypes(const char *module)
{
    qmlRegisterSingletonType<LinkConfigBridge>(module, 1, 0, "LinkConfig", [](QQmlEngine *, QJSEngine *) -> QObject * {
        static LinkConfigBridge *bridge = new LinkConfigBridge();
        return sharedWithEngine(bridge);
    });
    qmlRegisterSingletonType<UpdateBridge>(module, 1, 0, "UpdateBridge", [](QQmlEngine *, QJSEngine *) -> QObject * {
        static UpdateBridge *bridge = new UpdateBridge();
        return sharedWithEngine(bridge);
    });
}

} // namespace backend

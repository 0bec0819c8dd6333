// Registration of the quick actions, the rubber-band controller and the
// automatic mirroring with the Qt Quick engine.
#include "actions/frameselectcontroller.h"
#include "actions/varelactions.h"
#include "bridge.h"
#include "devicelist/automirror.h"

#include <QQmlEngine>

namespace backend {

void registerActionTypes(const char *module)
{
    qmlRegisterSingletonType<VarelActions>(module, 1, 0, "VarelActions", [](QQmlEngine *, QJSEngine *) -> QObject * {
        static VarelActions *actions = new VarelActions();
        return sharedWithEngine(actions);
    });
    qmlRegisterType<FrameSelectController>(module, 1, 0, "FrameSelectController");
    qmlRegisterSingletonType<AutoMirror>(module, 1, 0, "AutoMirror", [](QQmlEngine *, QJSEngine *) -> QObject * {
        return sharedWithEngine(AutoMirror::instance());
    });
}

} // namespace backend

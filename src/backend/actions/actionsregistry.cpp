// The quick actions, the rubber-band controller and automatic mirroring for the documents.
#include "actions/frameselectcontroller.h"
#include "actions/varelactions.h"
#include "bridge.h"
#include "devicelist/automirror.h"

namespace backend {

void registerActionTypes(const char *module)
{
    registerShared<VarelActions>(module, "VarelActions", [] {
        static VarelActions *actions = new VarelActions(documentAdbCommandBridge(), deviceManager());
        return actions;
    });
    qmlRegisterType<FrameSelectController>(module, 1, 0, "FrameSelectController");
    registerShared<AutoMirror>(module, "AutoMirror", autoMirror);
}

} // namespace backend

// Mirroring for the documents: each device's controller, and the streams'
// thumbnails and health.
#include "bridge.h"
#include "mirror/mirrormanager.h"
#include "mirror/qmldevicecontroller.h"

namespace backend {

void registerMirrorTypes(const char *module)
{
    qmlRegisterUncreatableType<QmlDeviceController>(
        module, 1, 0, "DeviceControllerViewModel",
        QStringLiteral("DeviceControllerViewModel is created by DeviceViewModel"));
    registerShared<MirrorManager>(module, "MirrorStreams", mirrorManager);
}

} // namespace backend

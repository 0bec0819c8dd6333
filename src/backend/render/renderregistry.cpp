// The item that draws a device's frames.
#include "bridge.h"
#include "render/videoframeitem.h"

namespace backend {

void registerRenderTypes(const char *module)
{
    qmlRegisterType<VideoFrameItem>(module, 1, 0, "VideoFrameItem");
}

} // namespace backend

// Device windows' geometry and tiling, and the unlock pattern editor's geometry.
#include "bridge.h"
#include "windows/passwordgeometry.h"
#include "windows/windowlayout.h"

namespace backend {

void registerWindowTypes(const char *module)
{
    registerPerEngine<WindowLayout>(module, "WindowLayout");
    registerPerEngine<PasswordGeometry>(module, "PasswordGeometry");
}

} // namespace backend

// The automation interface's settings section: the "Automation" singleton.
#include "automation/automationcontrol.h"
#include "bridge.h"

namespace backend {

void registerAutomationTypes(const char *module)
{
    registerShared<automation::AutomationControl>(module, "Automation", automationControl);
}

} // namespace backend

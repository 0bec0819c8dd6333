// The documents' command service, language, dialogs and settings defaults.
#include "bridge.h"
#include "services/adbcommandbridge.h"
#include "services/configtablebridge.h"
#include "services/languagemanagebridge.h"
#include "services/nativedialogbridge.h"

namespace backend {

void registerServiceTypes(const char *module)
{
    registerShared<AdbCommandBridge>(module, "AdbCommandBridge", documentAdbCommandBridge);
    registerShared<LanguageManageBridge>(module, "LanguageManage", languageManage);
    registerShared<NativeDialogBridge>(module, "NativeDialog", nativeDialog);
    // Every "VarelConfig" key's default, for ConfigViewModel.
    registerPerEngine<ConfigTableBridge>(module, "ConfigTable");
}

} // namespace backend

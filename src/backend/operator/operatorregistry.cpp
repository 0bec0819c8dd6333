// The operator windows' view models: one per window, and the process's timed tasks.
#include "bridge.h"
#include "operator/shellviewmodel.h"
#include "operator/textdistributeviewmodel.h"
#include "operator/timedtaskviewmodel.h"
#include "operator/varelchatviewmodel.h"

namespace backend {

void registerOperatorTypes(const char *module)
{
    qmlRegisterType<ShellViewModel>(module, 1, 0, "ShellViewModel");
    registerShared<TimedTaskViewModel>(module, "TimedTaskViewModel", timedTasks);
    qmlRegisterType<TextDistributeViewModel>(module, 1, 0, "TextDistributeViewModel");
    qmlRegisterType<VarelChatViewModel>(module, 1, 0, "VarelChatViewModel");
}

} // namespace backend

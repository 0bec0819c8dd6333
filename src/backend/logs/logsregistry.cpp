// The phone logs' windows: the live log's model and the collect-logs view model.
#include "bridge.h"
#include "logs/collectlogsviewmodel.h"
#include "logs/logviewmodel.h"

namespace backend {

void registerLogTypes(const char *module)
{
    qmlRegisterType<logs::LogViewModel>(module, 1, 0, "LogViewModel");
    qmlRegisterType<logs::CollectLogsViewModel>(module, 1, 0, "CollectLogsViewModel");
}

} // namespace backend

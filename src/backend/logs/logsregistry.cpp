#include "logs/logsregistry.h"

#include "logs/collectlogsviewmodel.h"
#include "logs/logviewmodel.h"

#include <QQmlEngine>

namespace backend {

void registerLogTypes(const char *module)
{
    qmlRegisterType<logs::LogViewModel>(module, 1, 0, "LogViewModel");
    qmlRegisterType<logs::CollectLogsViewModel>(module, 1, 0, "CollectLogsViewModel");
}

} // namespace backend

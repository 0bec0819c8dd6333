// Jobs as documents see them: held, never made, by a window.
#include "bridge.h"
#include "operations/job.h"

namespace backend {

void registerOperationTypes(const char *module)
{
    qmlRegisterUncreatableType<operations::Job>(module, 1, 0, "Job",
                                                QStringLiteral("Jobs are made by the operations core"));
}

} // namespace backend

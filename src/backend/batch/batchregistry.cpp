// The batch windows' types: one view model per window, and BatchResultModel for its state names.
#include "batch/batchresultmodel.h"
#include "batch/faultdetectviewmodel.h"
#include "batch/pushfileviewmodel.h"
#include "bridge.h"

namespace backend {

void registerBatchTypes(const char *module)
{
    qmlRegisterType<PushFileViewModel>(module, 1, 0, "PushFileViewModel");
    qmlRegisterType<FaultDetectViewModel>(module, 1, 0, "FaultDetectViewModel");
    qmlRegisterUncreatableType<BatchResultModel>(module, 1, 0, "BatchResultModel",
                                                 QStringLiteral("BatchResultModel belongs to a PushFileViewModel"));
}

} // namespace backend

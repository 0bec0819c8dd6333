// Registration of the batch windows' types with the Qt Quick engine.
#pragma once

namespace backend {

// PushFileViewModel and FaultDetectViewModel (one per window), and
// BatchResultModel for its state names.
void registerBatchTypes(const char *module);

} // namespace backend

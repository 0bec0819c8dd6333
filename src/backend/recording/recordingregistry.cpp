// The recordings' singleton for the documents ("Recording"): the same
// process-wide manager the backend's callers use.
#include "bridge.h"
#include "recording/recordingmanager.h"

namespace backend {

void registerRecordingTypes(const char *module)
{
    registerShared<recording::RecordingManager>(module, "Recording", recordings);
}

} // namespace backend

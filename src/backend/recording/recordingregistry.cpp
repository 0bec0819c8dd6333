// The recordings' singleton for the documents ("Recording"): the same
// process-wide manager the backend's callers use.
#include "bridge.h"
#include "recording/recordingmanager.h"

#include <QQmlEngine>

namespace backend {

void registerRecordingTypes(const char *module)
{
    qmlRegisterSingletonType<recording::RecordingManager>(
        module, 1, 0, "Recording",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return sharedWithEngine(recording::recordings()); });
}

} // namespace backend

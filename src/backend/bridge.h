// The registry's side for the Qt Quick engine: module "VarelGroupControl" 1.0,
// whose types and singletons each feature folder registers in its own
// *registry.cpp. The services themselves are in services.h; only main() and
// the registration files include this header. User-interface thread only.
#pragma once

#include "services.h"

#include <QQmlEngine>

#include <functional>

namespace backend {

inline constexpr char kModule[] = "VarelGroupControl";

// Registers every folder's types; main() and test worlds call it once, before a document loads.
void registerTypes();

// Singletons handed to the engine would belong to it from then on; keep the
// engine from deleting objects the backend still uses.
QObject *sharedWithEngine(QObject *object);

// A document singleton that is one object per process: `instance` gives it (a service of
// services.h, or an object the registration file makes once with its services handed in).
template <typename T> void registerShared(const char *module, const char *name, std::function<T *()> instance)
{
    qmlRegisterSingletonType<T>(module, 1, 0, name, [instance](QQmlEngine *, QJSEngine *) -> QObject * {
        return sharedWithEngine(instance());
    });
}

// A document singleton of which every engine makes its own, plain object (no state to share).
template <typename T> void registerPerEngine(const char *module, const char *name)
{
    qmlRegisterSingletonType<T>(module, 1, 0, name, [](QQmlEngine *, QJSEngine *) -> QObject * { return new T(); });
}

// The feature folders' registration functions (their *registry.cpp).
void registerActionTypes(const char *module);
void registerAppTypes(const char *module);
void registerAutomationTypes(const char *module);
void registerBatchTypes(const char *module);
void registerDeviceListTypes(const char *module);
void registerDiscoveryTypes(const char *module);
void registerFilesTypes(const char *module);
void registerFleetTypes(const char *module);
void registerLogTypes(const char *module);
void registerMirrorTypes(const char *module);
void registerOnlineTypes(const char *module);
void registerOperationTypes(const char *module);
void registerOperatorTypes(const char *module);
void registerRecordingTypes(const char *module);
void registerRenderTypes(const char *module);
void registerServiceTypes(const char *module);
void registerWindowTypes(const char *module);

} // namespace backend

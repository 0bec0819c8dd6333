// The process-wide backend objects, created on first use, and their
// registration with the Qt Quick engine as module "VarelGroupControl" 1.0.
#pragma once

#include <QString>

class QJSEngine;
class QObject;
class QQmlEngine;
class DeviceListModel;
class DeviceManager;
class MirrorManager;

namespace backend {

DeviceListModel *sharedModel();
DeviceManager *deviceManager();
// Creates the shared model first, then the mirror manager (and with it the session manager).
MirrorManager *mirrorManager();

QObject *createAdbBridge(QQmlEngine *, QJSEngine *);

void registerTypes();

} // namespace backend

// The process-wide backend objects, created on first use, and their
// registration with the Qt Quick engine as module "VarelGroupControl" 1.0.
#pragma once

#include <QString>

class QJSEngine;
class QObject;
class QQmlEngine;
class DeviceListModel;
class DeviceManager;

namespace backend {

DeviceListModel *sharedModel();
DeviceManager *deviceManager();
// Creates the shared model and, once it exists, the mirror manager.
QObject *mirrorManager();
// Asks the mirror manager to start a phone's grid session; inert until the
// mirror manager exists.
void startMirror(const QString &serial, bool userRequested);

QObject *createAdbBridge(QQmlEngine *, QJSEngine *);

void registerTypes();

} // namespace backend

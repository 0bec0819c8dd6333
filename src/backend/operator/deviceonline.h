// Whether a phone of the device list can take an adb command now: listed by
// adb as a device (connected, or its mirroring starting or running).
#pragma once

#include "devicelist/qmldevice.h"

inline bool deviceOnline(const QmlDevice *device)
{
    if (!device)
        return false;
    const int state = device->deviceState();
    return state == QmlDevice::Connected || state == QmlDevice::Starting || state == QmlDevice::Mirroring;
}

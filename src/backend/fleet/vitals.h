// One phone's vitals as last read: battery, heat, storage, uptime, Android
// version and the USB port it hangs on. A figure never read (or that the
// phone's answer did not carry) keeps its "unknown" value.
#pragma once

#include <QString>
#include <QtGlobal>

namespace fleet {

struct Vitals
{
    qint64 readAtMs = 0; // 0: never read
    int level = -1;      // battery percent
    bool hasTemperature = false;
    double temperatureC = 0;
    bool plugged = false;  // on a charger of any kind
    bool charging = false; // charging or full on a charger
    QString source;        // "ac", "usb", "wireless", "dock" or empty
    QString health;        // "good", "overheat", "dead", "over-voltage", "failure", "cold" or empty
    qint64 dataFreeBytes = -1;
    qint64 sdcardFreeBytes = -1;
    qint64 uptimeS = -1;
    QString androidVersion;
    int apiLevel = -1;
    QString usbPath; // "1-1.4.2"; empty for network phones

    bool read() const { return readAtMs > 0; }
    // The smaller of the two free figures, or -1.
    qint64 freeBytes() const
    {
        if (dataFreeBytes < 0)
            return sdcardFreeBytes;
        if (sdcardFreeBytes < 0)
            return dataFreeBytes;
        return qMin(dataFreeBytes, sdcardFreeBytes);
    }
};

} // namespace fleet

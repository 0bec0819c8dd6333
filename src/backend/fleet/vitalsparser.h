// Reads the answers of the cheap shell commands the vitals come from
// (dumpsys battery, df, uptime, getprop) as Android versions and makers print
// them. Outside input: anything unreadable leaves that figure unknown.
#pragma once

#include "fleet/vitals.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace fleet {

struct BatteryReading
{
    bool ok = false; // a level was found
    int level = -1;
    bool hasTemperature = false;
    double temperatureC = 0;
    bool plugged = false;
    bool charging = false;
    QString source;
    QString health;
};

struct DfRow
{
    QString mount; // as printed: "Mounted on" column, else the first column
    qint64 freeBytes = -1;
};

BatteryReading parseDumpsysBattery(const QString &text);
// Rows in the order printed; rows whose free figure cannot be read are left out.
QVector<DfRow> parseDf(const QString &text);
// Free bytes of /data and of the shared storage (/sdcard and its mount names).
qint64 dataFree(const QVector<DfRow> &rows);
qint64 sdcardFree(const QVector<DfRow> &rows);
// `uptime` ("up 5 days,  3:12", "up 40 min", "up time: 5 days, 03:12:44") or
// /proc/uptime ("12345.67 2345.6"); -1 when unreadable.
qint64 parseUptime(const QString &text);
// USB port path from one `adb devices -l` line ("usb:1-1.4.2"); empty for none.
QString usbPathOf(const QString &devicesLine);
// The hub of a port path: the path without its last element ("1-1.4" of
// "1-1.4.2", "1-1" of "1-1.4", "1" of "1-1"); empty when it has none.
QString hubOf(const QString &usbPath);

// The shell line that reads everything at once, and its answer split back
// into the vitals (battery, storage, uptime, version); `readAtMs` stamps it.
QString vitalsCommand();
Vitals parseVitalsAnswer(const QString &answer, qint64 readAtMs);

} // namespace fleet

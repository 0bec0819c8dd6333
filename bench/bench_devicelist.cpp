// The scanner's listing applied to the device list with 100, 500 and 1000
// devices: the first listing (rows created) and the steady state (nothing
// new), time per call. Prints one table row per size.
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "discovery/devicemanager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QCoreApplication app(argc, argv);
    appidentity::apply();
    std::printf("| devices | first listing (ms) | steady listing (ms) | steady per device (us) |\n|---|---|---|---|\n");
    for (int count : {100, 500, 1000}) {
        QSettings().clear();
        QString listing = QStringLiteral("List of devices attached\n");
        for (int i = 0; i < count; ++i)
            listing += QStringLiteral("127.0.%1.%2:5555 device product:p model:Model_%3 device:d transport_id:%3\n")
                           .arg(i / 250).arg(i % 250 + 1).arg(i);
        DeviceListModel model;
        DeviceManager scanner(&model);
        QElapsedTimer t;
        t.start();
        scanner.parseDevicesOutput(listing);
        const double first = t.nsecsElapsed() / 1e6;
        const int rounds = 20;
        t.restart();
        for (int r = 0; r < rounds; ++r)
            scanner.parseDevicesOutput(listing);
        const double steady = t.nsecsElapsed() / 1e6 / rounds;
        std::printf("| %d | %.2f | %.3f | %.2f |\n", count, first, steady, steady * 1000.0 / count);
    }
    return 0;
}

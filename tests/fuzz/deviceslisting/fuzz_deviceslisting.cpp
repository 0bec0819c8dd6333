// libFuzzer target: the `adb devices -l` listing applied to the device list,
// as each scan does, with history rows off. Whatever adb prints, every row
// has a serial without blanks, no serial shows twice, and applying the same
// listing again changes nothing (a scan that repeats must not move, add or
// drop phones, nor change their numbers or states).
#include "devicelist/devicelistmodel.h"
#include "appidentity.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "settingsstore.h"

#include <QGuiApplication>
#include <QSet>
#include <QSettings>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

static void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

namespace {

struct Row {
    QString serial;
    int state;
    int number;
    bool operator==(const Row &o) const { return serial == o.serial && state == o.state && number == o.number; }
};

QList<Row> rowsOf(const DeviceListModel &model)
{
    QList<Row> rows;
    for (const QmlDevice *d : model.devices())
        rows.append({d->serial(), d->deviceState(), d->number()});
    return rows;
}

DeviceListModel *g_model = nullptr;
DeviceManager *g_manager = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    appidentity::apply();
    varelSettings()->clear();
    varelSettings()->setValue(QStringLiteral("VarelConfig/showHistoryDevices"), false);
    g_model = new DeviceListModel;
    g_manager = new DeviceManager(g_model);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString listing = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    g_manager->parseDevicesOutput(listing);
    const QList<Row> first = rowsOf(*g_model);
    QSet<QString> serials;
    for (const Row &row : first) {
        check(!row.serial.isEmpty());
        for (const QChar c : row.serial)
            check(!c.isSpace());
        check(!serials.contains(row.serial));
        serials.insert(row.serial);
        check(g_model->getBySerial(row.serial) != nullptr);
    }
    check(first.size() <= listing.count(QLatin1Char('\n')) + 1);
    g_manager->parseDevicesOutput(listing);
    check(rowsOf(*g_model) == first);
    // An empty listing (adb lost every phone) leaves no row behind, so inputs
    // never depend on each other.
    g_manager->parseDevicesOutput(QString());
    check(g_model->rowCount() == 0);
    // Removed rows are deleted later, as in the program's event loop; without
    // one they would pile up over the run (1.8 GB in three minutes).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

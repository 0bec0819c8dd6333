// libFuzzer target: the phone's answer to "ip addr show wlan0" in the Wi-Fi
// switch-over of a USB phone, read by the real device manager from a real adb
// process (a stand-in beside the binary prints the input as the answer).
// Whatever the phone prints, the switch-over finishes with one result, and it
// connects only to an address that stood in the answer as an IPv4 address.
#include "devicelist/devicelistmodel.h"
#include "discovery/devicemanager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QSettings>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

static void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

namespace {

DeviceListModel *g_model = nullptr;
DeviceManager *g_manager = nullptr;
QString g_answer;
QString g_connects;

// The stand-in adb: the port query says the phone already listens on 5555,
// the address query prints the input, a connect records its target.
const char kFakeAdb[] = "#!/bin/sh\n"
                        "case \"$*\" in\n"
                        "  *getprop*) echo 5555 ;;\n"
                        "  *wlan0*) cat \"$VAREL_FUZZ_ANSWER\" ;;\n"
                        "  connect*) printf '%s\\n' \"$2\" >>\"$VAREL_FUZZ_CONNECTS\"; echo \"connected to $2\" ;;\n"
                        "esac\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    QSettings().clear();
    const QString adb = QCoreApplication::applicationDirPath() + QStringLiteral("/adb");
    QFile script(adb);
    if (!script.open(QIODevice::WriteOnly) || script.write(kFakeAdb) < 0)
        __builtin_trap();
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    g_answer = QDir::current().absoluteFilePath(QStringLiteral("wifi-answer.txt"));
    g_connects = QDir::current().absoluteFilePath(QStringLiteral("wifi-connects.txt"));
    qputenv("VAREL_FUZZ_ANSWER", g_answer.toLocal8Bit());
    qputenv("VAREL_FUZZ_CONNECTS", g_connects.toLocal8Bit());
    g_model = new DeviceListModel;
    g_manager = new DeviceManager(g_model);
    check(g_manager->adbPath() == adb);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char *>(data), int(size));
    QFile file(g_answer);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(answer) == answer.size());
    file.close();
    QFile::remove(g_connects);

    int results = 0;
    const auto connection = QObject::connect(g_manager, &DeviceManager::wifiAdbResult, g_manager,
                                             [&results](bool, const QString &, int, const QString &) { ++results; });
    g_manager->openWifiAdb(QStringLiteral("USB0001"));
    // A switch-over that never finishes shows as a result count of 0.
    const QDeadlineTimer deadline(15000);
    while (results == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QObject::disconnect(connection);
    check(results == 1);

    QFile connects(g_connects);
    if (connects.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> targets = connects.readAll().split('\n');
        for (const QByteArray &target : targets) {
            if (target.isEmpty())
                continue;
            check(target.endsWith(":5555"));
            const QByteArray address = target.left(target.size() - 5);
            check(answer.contains(address));
            QHostAddress parsed;
            check(parsed.setAddress(QString::fromLatin1(address)) &&
                  parsed.protocol() == QAbstractSocket::IPv4Protocol);
        }
    }
    return 0;
}

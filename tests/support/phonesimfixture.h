#pragma once
// PhoneSimFixture: one test's private world of simulated phones and adb.
//
// It starts a `phonesim` process (the simulated phones), a private adb server on a
// free port (ANDROID_ADB_SERVER_PORT; ADB_MDNS=0, ADB_USB=0 and ADB_EMU=0 unless
// emulator discovery is asked), connects the connect-style phones with
// `adb connect`, and waits until `adb devices` lists them as "device". Its
// destructor kills the adb server and stops phonesim, also when a QVERIFY failed.
//
// Use in a QtTest (link the target varel_testsupport; the phonesim path comes
// with it as the compile definition VAREL_PHONESIM_PATH):
//
//     #include "phonesimfixture.h"
//     using testsupport::PhoneSimFixture;
//
//     void MyTest::mirrorsTwoPhones() {
//         PhoneSimFixture::Options opt;
//         opt.phones = 2;
//         opt.size = QSize(720, 1280);
//         opt.perPhone[1].faults << "refuse-reverse";   // phone 1 only
//         PhoneSimFixture sim(opt);
//         QVERIFY2(sim.start(), qPrintable(sim.errorString()));
//         // Child adb processes of the code under test must use sim.adbEnvironment()
//         // (or pass "-P" sim.adbPort()).
//         const QString serial = sim.serial(0);            // "127.0.0.1:40123"
//         auto r = sim.adb({"-s", serial, "shell", "getprop", "ro.product.model"});
//         QCOMPARE(r.exitCode, 0);
//         // ... run the code under test against serial ...
//         QVERIFY(sim.waitForEvent(0, "control", [](const QJsonObject &e) {
//             return e.value("msg").toString() == "inject_touch";
//         }, 5000));
//         QVERIFY(sim.setFault(0, "video-cut", true));     // flip a fault at run time
//     }
//
// Events are the JSON Lines that phonesim writes: {"t": microseconds since
// phonesim started, "phone": index (-1: the process itself), "kind": "...",
// ...fields}. The kinds and fields are listed in tools/phonesim/README.md. Waiting functions keep the caller's event loop
// running (the code under test keeps working while a test waits).
//
// Emulator-port phones (Options::emulator) are found by the adb server's start-up
// scan; the ports 5555..5585 are shared by the whole machine, so such a test must
// take the ctest RESOURCE_LOCK "emulator_ports".

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDeadlineTimer;
class QProcess;
class QTemporaryDir;

namespace testsupport {

// Outcome of one adb client run.
struct AdbResult {
    bool started = false;   // the process could be started
    bool timedOut = false;  // killed after the time-out
    int exitCode = -1;      // -1 when it crashed, timed out or did not start
    QByteArray out;         // standard output bytes
    QByteArray err;         // standard error bytes
    QString outText() const { return QString::fromUtf8(out).trimmed(); }
    QString errText() const { return QString::fromUtf8(err).trimmed(); }
    bool ok() const { return started && !timedOut && exitCode == 0; }
};

class PhoneSimFixture {
public:
    // Per-phone overrides; empty fields take the fixture-wide value.
    struct PhoneOptions {
        QString name;        // device name in the mirroring handshake
        QString model;       // ro.product.model (alphanumerics show unchanged in adb devices -l)
        QSize size;          // physical screen size in pixels
        QStringList faults;  // "name" or "name=value", see tools/phonesim/README.md
    };

    struct Options {
        int phones = 1;
        QSize size = QSize(1080, 2340);   // every phone's screen unless overridden
        QString name;                      // empty: phonesim's default "SimPhone-<n>" (n = index + 1)
        QString model;                     // empty: phonesim's default "SimPhone"
        QStringList faults;                // faults for every phone at start
        QMap<int, PhoneOptions> perPhone;  // by phone index (0-based)
        // Phones on the emulator ports (5555, 5557, ...), found by the adb server's
        // scan; serials "emulator-5554", ... Needs RESOURCE_LOCK "emulator_ports".
        bool emulator = false;
        // Replay mode: pre-encoded packets shared by all phones ("auto": phonesim
        // encodes once per size; otherwise a file recorded with --record).
        QString replay;
        int fps = 0;                       // screen frame rate cap (0: phonesim default)
        QStringList extraArgs;             // appended to phonesim's command line
        bool startAdbServer = true;        // false: phonesim only (serials still known)
        bool connectPhones = true;         // run `adb connect` for connect-style phones
        // Wait until every phone without a state fault (unauthorized, authorizing,
        // offline, drop-adb) is listed as "device".
        bool waitForDevices = true;
        int startTimeoutMs = 30000;
    };

    PhoneSimFixture();
    explicit PhoneSimFixture(const Options &options);
    ~PhoneSimFixture();  // stop()
    PhoneSimFixture(const PhoneSimFixture &) = delete;
    PhoneSimFixture &operator=(const PhoneSimFixture &) = delete;

    // Starts everything; false on any failure (see errorString()).
    bool start();
    // Kills the adb server (and `adb kill-server` on its port), stops phonesim.
    void stop();
    QString errorString() const;

    // --- phones
    int phoneCount() const;
    QString serial(int phone) const;   // adb serial: "127.0.0.1:PORT" or "emulator-NNNN"
    QStringList serials() const;
    int phonePort(int phone) const;    // the phone's adb listening port
    int phoneIndex(const QString &serial) const;  // -1 when unknown
    QString phoneName(int phone) const;
    QString wlanAddress(int phone) const;  // the phone's "Wi-Fi" address (a loopback address)

    // --- adb
    int adbPort() const;
    static QString adbProgram();       // "adb" found on PATH
    // Environment for every adb child process of the code under test.
    QProcessEnvironment adbEnvironment() const;
    // Points this process's own environment at the private adb server: the
    // adb children of the code under test inherit it.
    void useAdbEnvironmentHere() const;
    // Runs adb with the private server port; keeps the event loop running.
    AdbResult adb(const QStringList &args, int timeoutMs = 15000) const;
    AdbResult adbShell(int phone, const QString &command, int timeoutMs = 15000) const;
    // State word of `serial` in `adb devices` ("device", "offline", ...); empty when not listed.
    QString deviceState(const QString &serial) const;
    bool waitForDeviceState(const QString &serial, const QString &state, int timeoutMs = 15000) const;
    // True while the adb server started by start() is alive (Debian's adb aborts on
    // a disallowed reverse connect: tests assert it survived).
    bool adbServerRunning() const;
    QString adbServerLog() const;      // the server's stderr so far

    // --- events
    // All events so far, optionally of one phone (-1: all) and one kind (empty: all).
    QList<QJsonObject> events(int phone = -1, const QString &kind = QString()) const;
    // Waits until an event of `phone` (-1: any) and `kind` (empty: any) satisfies
    // `pred` (null: any). Looks at past events too. Returns the event in *found.
    bool waitForEvent(int phone, const QString &kind,
                      const std::function<bool(const QJsonObject &)> &pred,
                      int timeoutMs, QJsonObject *found = nullptr) const;
    // Number of events of that phone and kind so far.
    int eventCount(int phone, const QString &kind) const;
    QString eventLogPath() const;

    // --- run-time control of phonesim (acknowledged through its event log)
    // phone -1: every phone. Value for faults that take one ("video-cut=20").
    bool setFault(int phone, const QString &fault, bool on, const QString &value = QString());
    // Sets the phone's clipboard; a running mirroring server sends it as a device message.
    bool setClipboard(int phone, const QString &text);
    // Sends one raw command line to phonesim's control input (see its --help).
    bool sendCommand(const QString &line, int ackTimeoutMs = 5000);

    // Folder private to this fixture (removed at the end): logs, pulls, temp files.
    QString workDir() const;
    static QString phonesimProgram();  // $VAREL_PHONESIM, else VAREL_PHONESIM_PATH
    static int freeTcpPort();

private:
    bool waitForOwnServer(const QDeadlineTimer &deadline);
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace testsupport
